#include "platform/LocalNotifications.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/PrivateFiles.h"
#include "engine/time/Clock.h"
#include "platform/StandinHost.h"

namespace {

std::shared_ptr<LocalNotificationService>& Installed() {
  // static: the service installed for the process (by the app or a test); Install replaces it
  static std::shared_ptr<LocalNotificationService> s;
  return s;
}

// A notification whose slot passed more than this long ago was missed while the game was not running.
constexpr int64_t kLateMillis = 5000;
constexpr double kCheckSeconds = 1.0;

// The first_fire and next_fire values are whole seconds; Load restores both times from their "_ms"
// twins, which keep the exact slot.
nlohmann::json ToJson(const LocalNotification& n, int64_t next) {
  return {{"id", n.id},
          {"channel", n.channel},
          {"title", n.title},
          {"text", n.text},
          {"small_icon", n.smallIcon},
          {"large_icon", n.largeIcon},
          {"group", n.group},
          {"first_fire", n.fireTimeMillis / 1000},
          {"first_fire_ms", n.fireTimeMillis},
          {"repeat_seconds", n.repeatMillis / 1000},
          {"next_fire", next / 1000},
          {"next_fire_ms", next}};
}

// The first fire time at or after `now` of a notification, moving a repeating one on by whole periods.
int64_t NextAtOrAfter(const LocalNotification& n, int64_t from, int64_t now) {
  if (n.repeatMillis <= 0 || from >= now) return from;
  // Rounds the number of periods up. From 1000 with period 500, now 2100 gives 3 periods and 2500,
  // while now 2000 gives 2 periods and exactly 2000.
  const int64_t periods = (now - from + n.repeatMillis - 1) / n.repeatMillis;
  return from + periods * n.repeatMillis;
}

}  // namespace

LocalNotificationService& LocalNotifications::Get() {
  // Nothing installed (a test world, a tool): a schedule kept in memory only, never shown.
  if (!Installed()) Installed() = std::make_shared<DesktopNotifications>("", nullptr);
  return *Installed();
}

void LocalNotifications::Install(std::shared_ptr<LocalNotificationService> service) {
  Installed() = std::move(service);
}

DesktopNotifications::DesktopNotifications(const std::string& dataDir, NotificationDisplay display)
    : path_(dataDir.empty() ? std::string() : dataDir + "/notifications.json"), display_(std::move(display)) {
  // An empty path switches off both loading and saving.
  if (!path_.empty()) Load();
}

void DesktopNotifications::Load() {
  std::ifstream in(path_);
  if (!in) return;
  // With exceptions turned off, broken JSON comes back as a discarded value, which fails the
  // is_object test below.
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (!j.is_object() || !j.contains("notifications") || !j["notifications"].is_array()) {
    engine::Log::Warn("notifications: " + path_ + " is not a schedule; starting with an empty one");
    return;
  }
  for (const auto& e : j["notifications"]) {
    if (!e.is_object() || !e.value("id", nlohmann::json()).is_number_integer()) continue;
    LocalNotification n;
    n.id = e.value("id", 0);
    n.channel = e.value("channel", "");
    n.title = e.value("title", "");
    n.text = e.value("text", "");
    n.smallIcon = e.value("small_icon", "");
    n.largeIcon = e.value("large_icon", "");
    n.group = e.value("group", "");
    n.fireTimeMillis = e.value("first_fire_ms", int64_t{0});
    n.repeatMillis = e.value("repeat_seconds", int64_t{0}) * 1000;
    scheduled_.push_back(n);
    // Pushed together with the entry to keep the indexes equal. Without a saved next time, the
    // first fire time is used.
    next_.push_back(e.value("next_fire_ms", n.fireTimeMillis));
  }
}

void DesktopNotifications::Save() const {
  if (path_.empty()) return;
  nlohmann::json channels = nlohmann::json::array();
  for (const auto& c : channels_)
    channels.push_back({{"id", c.id},
                        {"name", c.name},
                        {"description", c.description},
                        {"importance", c.importance},
                        {"bypass_dnd", c.canBypassDnd},
                        {"badge", c.canShowBadge},
                        {"lights", c.enableLights},
                        {"vibration", c.enableVibration},
                        {"lock_screen", c.lockScreenVisibility}});
  nlohmann::json list = nlohmann::json::array();
  for (size_t i = 0; i < scheduled_.size(); ++i) list.push_back(ToJson(scheduled_[i], next_[i]));
  const nlohmann::json j = {{"channels", channels}, {"notifications", list}};
  // Written next to the old file and renamed over it, so a crash mid-write keeps the previous schedule.
  std::string why;
  if (!engine::PrivateFiles::WriteWhole(path_, j.dump(2) + "\n", false, &why))
    engine::Log::Warn("notifications: cannot replace " + path_ + ": " + why);
}

void DesktopNotifications::CancelAll() {
  // armed_ stays as it is: a check still pending finds nothing due and does not arm another.
  scheduled_.clear();
  next_.clear();
  Save();
}

void DesktopNotifications::RegisterChannel(const NotificationChannel& channel) {
  for (auto& c : channels_)
    if (c.id == channel.id) {
      c = channel;
      Save();
      return;
    }
  channels_.push_back(channel);
  Save();
}

void DesktopNotifications::Schedule(const LocalNotification& n) {
  const int64_t now = engine::Clock::UnixMillis();
  bool replaced = false;
  for (size_t i = 0; i < scheduled_.size(); ++i)
    if (scheduled_[i].id == n.id) {
      scheduled_[i] = n;
      // A repeating entry whose first time has passed starts at its next slot. A one-time entry
      // keeps its past time, and the next Tick shows or drops it by its age.
      next_[i] = NextAtOrAfter(n, n.fireTimeMillis, now);
      replaced = true;
    }
  if (!replaced) {
    scheduled_.push_back(n);
    next_.push_back(NextAtOrAfter(n, n.fireTimeMillis, now));
  }
  Save();
  Arm();
}

void DesktopNotifications::SetReceivedHandler(std::function<void(const LocalNotification&)> handler) {
  handler_ = std::move(handler);
}

void DesktopNotifications::Tick(int64_t now) {
  bool changed = false;
  for (size_t i = 0; i < scheduled_.size();) {
    if (next_[i] > now) {
      ++i;
      continue;
    }
    const LocalNotification n = scheduled_[i];
    // The limit is inclusive: a slot at 10000 is still shown at 15000 but not at 15001. A later
    // one skips both the display and the handler, yet is moved on or removed below.
    if (now - next_[i] <= kLateMillis) {
      if (display_) display_(n);
      if (handler_) handler_(n);
    }
    changed = true;
    if (n.repeatMillis > 0) {
      // Asking for now + 1 forces a strictly later slot; a slot equal to now would otherwise be
      // returned unchanged and fire again. A slot at 10000 with period 60000, fired at 10400,
      // moves to 70000.
      next_[i] = NextAtOrAfter(n, next_[i], now + 1);
      ++i;
    } else {
      // The index is not advanced, because the next entry slides into this place.
      scheduled_.erase(scheduled_.begin() + static_cast<long>(i));
      next_.erase(next_.begin() + static_cast<long>(i));
    }
  }
  if (changed) Save();
}

void DesktopNotifications::Arm() {
  // At most one timed check is pending, however many entries are scheduled.
  if (armed_) return;
  armed_ = true;
  std::weak_ptr<DesktopNotifications> weak;
  try {
    weak = weak_from_this();
  } catch (...) {
  }
  // Made outside a shared_ptr (a test's local): no timed check, Tick is called by hand.
  if (weak.expired()) {
    armed_ = false;
    return;
  }
  // The weak pointer keeps the timer from prolonging the service's life; once the service is gone,
  // the check does nothing.
  StandinHost::After(kCheckSeconds, [weak] {
    auto self = weak.lock();
    if (!self) return;
    // Cleared before Tick so that a handler which schedules something can arm the next check. The
    // Arm below then returns at once, so there is still a single timer.
    self->armed_ = false;
    self->Tick(engine::Clock::UnixMillis());
    if (!self->scheduled_.empty()) self->Arm();
  });
}
