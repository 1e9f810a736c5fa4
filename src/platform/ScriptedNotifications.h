// ScriptedNotifications: the tests' local-notification service. Records every call in order.
#pragma once
#include <algorithm>
#include <vector>

#include "platform/LocalNotifications.h"

// Keeps two views of the same calls: a text log of their order and the state they leave behind.
// Nothing is delivered on its own; a test invokes the stored handler itself.
class ScriptedNotifications : public LocalNotificationService {
 public:
  void CancelAll() override {
    calls.push_back("cancel_all");
    scheduled.clear();
  }
  void RegisterChannel(const NotificationChannel& c) override {
    calls.push_back("channel:" + c.id);
    channels.push_back(c);
  }
  void Schedule(const LocalNotification& n) override {
    calls.push_back("schedule:" + std::to_string(n.id));
    // A repeated id replaces the earlier entry and moves to the end: ids 1, 2, 1 leave 2, 1
    // scheduled.
    scheduled.erase(std::remove_if(scheduled.begin(), scheduled.end(), [&](auto& s) { return s.id == n.id; }),
                    scheduled.end());
    scheduled.push_back(n);
  }
  void SetReceivedHandler(std::function<void(const LocalNotification&)> h) override {
    calls.push_back(h ? "handler" : "handler:none");
    handler = std::move(h);
  }
  // The pointer leads into the vector, so do not keep it across a Schedule or CancelAll.
  const LocalNotification* Find(int id) const {
    for (auto& s : scheduled)
      if (s.id == id) return &s;
    return nullptr;
  }

  std::vector<std::string> calls;
  std::vector<NotificationChannel> channels;
  std::vector<LocalNotification> scheduled;
  std::function<void(const LocalNotification&)> handler;
};
