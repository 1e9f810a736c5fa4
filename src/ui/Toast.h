// Toast: short messages over everything, queued and shown one at a time. Main thread only.
#pragma once
#include <string>

class Toast {
 public:
  // Queues `text` to be shown for `seconds` (after the ones before it).
  static void ShowMessage(const std::string& text, float seconds);
};
