// The desktop display of local notifications: freedesktop notifications over D-Bus through libnotify.
#include <libnotify/notify.h>

#include <cstdlib>

#include "engine/core/Log.h"
#include "platform/LocalNotifications.h"

namespace {
// libnotify is started once per process; without a session bus nothing can be shown, said once.
bool Ready() {
  static const bool ready = [] {
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!bus || !*bus) {
      engine::Log::Info("notifications: no session bus; the schedule is kept but nothing is shown");
      return false;
    }
    if (!notify_init("Vostrel")) {
      engine::Log::Info("notifications: the desktop notification service cannot start; nothing is shown");
      return false;
    }
    return true;
  }();
  return ready;
}
}  // namespace

NotificationDisplay DesktopNotificationDisplay() {
  return [](const LocalNotification& n) {
    if (!Ready()) return false;
    NotifyNotification* shown = notify_notification_new(n.title.c_str(), n.text.c_str(), nullptr);
    if (!n.group.empty()) notify_notification_set_category(shown, n.group.c_str());
    notify_notification_set_urgency(shown, NOTIFY_URGENCY_NORMAL);
    GError* err = nullptr;
    const bool ok = notify_notification_show(shown, &err);
    if (!ok) {
      // static: the failure is said once per process; not game state
      static bool said = false;
      if (!said) engine::Log::Info(std::string("notifications: not shown: ") + (err ? err->message : "unknown error"));
      said = true;
    }
    if (err) g_error_free(err);
    g_object_unref(G_OBJECT(shown));
    return ok;
  };
}
