// The desktop display of local notifications: freedesktop notifications over D-Bus through libnotify.
#include <libnotify/notify.h>

#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/core/SharedLibrary.h"
#include "platform/LocalNotifications.h"

namespace {
// libnotify, opened when the first notification is due (most starts show none): its functions keep the
// header's types, and it hands back glib's objects and errors.
struct Notify {
  decltype(&::notify_init) init;
  decltype(&::notify_notification_new) notificationNew;
  decltype(&::notify_notification_set_category) setCategory;
  decltype(&::notify_notification_set_urgency) setUrgency;
  decltype(&::notify_notification_show) show;
  decltype(&::g_error_free) errorFree;
  decltype(&::g_object_unref) objectUnref;
};

const Notify& Lib() {
  // static: the library's functions, resolved once per process; no game state
  static const Notify n = [] {
    // static: the library is opened once per process
    static engine::SharedLibrary lib("libnotify.so.4", "desktop notifications are shown with it");
    return Notify{lib.Function<decltype(&::notify_init)>("notify_init"),
                  lib.Function<decltype(&::notify_notification_new)>("notify_notification_new"),
                  lib.Function<decltype(&::notify_notification_set_category)>("notify_notification_set_category"),
                  lib.Function<decltype(&::notify_notification_set_urgency)>("notify_notification_set_urgency"),
                  lib.Function<decltype(&::notify_notification_show)>("notify_notification_show"),
                  lib.Function<decltype(&::g_error_free)>("g_error_free"),
                  lib.Function<decltype(&::g_object_unref)>("g_object_unref")};
  }();
  return n;
}

// libnotify is started once per process; without a session bus nothing can be shown, said once.
bool Ready() {
  static const bool ready = [] {
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!bus || !*bus) {
      engine::Log::Info("notifications: no session bus; the schedule is kept but nothing is shown");
      return false;
    }
    if (!Lib().init("Vostrel")) {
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
    NotifyNotification* shown = Lib().notificationNew(n.title.c_str(), n.text.c_str(), nullptr);
    if (!n.group.empty()) Lib().setCategory(shown, n.group.c_str());
    Lib().setUrgency(shown, NOTIFY_URGENCY_NORMAL);
    GError* err = nullptr;
    const bool ok = Lib().show(shown, &err);
    if (!ok) {
      // static: the failure is said once per process; not game state
      static bool said = false;
      if (!said) engine::Log::Info(std::string("notifications: not shown: ") + (err ? err->message : "unknown error"));
      said = true;
    }
    if (err) Lib().errorFree(err);
    Lib().objectUnref(shown);
    return ok;
  };
}
