// LocalNotifications: the phone's local-notification service (channels, scheduled repeating
// notifications), behind a small interface.
//
// The start-up (SDKManager::InitNotification) cancels everything, registers the game's channel and
// schedules its reminders on every launch; the debug panel sends a test notification. The desktop
// stand-in keeps the schedule in DATA_DIR/notifications.json and shows due notifications through the
// desktop's notification service while the game runs; tests install ScriptedNotifications. Main thread.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct NotificationChannel {
  std::string id;
  std::string name;
  std::string description;
  std::string importance = "high";
  bool canBypassDnd = false;
  bool canShowBadge = false;
  bool enableLights = false;
  bool enableVibration = false;
  std::string lockScreenVisibility = "private";
};

struct LocalNotification {
  int id = 0;                  // scheduling the same id again replaces the earlier one
  std::string channel;
  std::string title;
  std::string text;
  std::string smallIcon;
  std::string largeIcon;
  std::string group;
  int64_t fireTimeMillis = 0;  // first fire time, Unix milliseconds
  int64_t repeatMillis = 0;    // 0: fires once
};

class LocalNotificationService {
 public:
  virtual ~LocalNotificationService() = default;
  // Cancels every scheduled or shown notification of the game.
  virtual void CancelAll() = 0;
  virtual void RegisterChannel(const NotificationChannel& channel) = 0;
  // Adds `n`, replacing a scheduled one with the same id.
  virtual void Schedule(const LocalNotification& n) = 0;
  // Runs for each notification shown while the game runs (nullptr: none).
  virtual void SetReceivedHandler(std::function<void(const LocalNotification&)> handler) = 0;
};

class LocalNotifications {
 public:
  // The installed service; without one, an in-memory schedule that shows nothing.
  static LocalNotificationService& Get();
  // Start-up or tests: replaces the service (nullptr: the next Get makes the desktop stand-in).
  static void Install(std::shared_ptr<LocalNotificationService> service);
};

// Shows one notification on the desktop. The libnotify display is the default; tests replace it.
// Returns false (after one log line per process) when there is no notification service to show it on.
using NotificationDisplay = std::function<bool(const LocalNotification&)>;
NotificationDisplay DesktopNotificationDisplay();

// The desktop stand-in. The schedule file holds the channels and, per notification, its fields, its
// first fire time and its next fire time (`next_fire`, Unix seconds; a repeating one is moved on past
// now each time it fires). Due notifications are checked once a second on unscaled time; one missed
// while the game was not running is not shown late, only moved on to its next slot.
class DesktopNotifications : public LocalNotificationService,
                             public std::enable_shared_from_this<DesktopNotifications> {
 public:
  // An empty `dataDir` keeps the schedule in memory only.
  explicit DesktopNotifications(const std::string& dataDir, NotificationDisplay display = DesktopNotificationDisplay());
  void CancelAll() override;
  void RegisterChannel(const NotificationChannel& channel) override;
  void Schedule(const LocalNotification& n) override;
  void SetReceivedHandler(std::function<void(const LocalNotification&)> handler) override;

  // Shows what is due at `nowMillis` and writes the moved-on schedule. Called by the once-a-second
  // check; tests call it directly.
  void Tick(int64_t nowMillis);
  // The schedule as kept (tests).
  const std::vector<LocalNotification>& Scheduled() const { return scheduled_; }

 private:
  void Load();
  void Save() const;
  void Arm();
  std::string path_;
  NotificationDisplay display_;
  std::vector<NotificationChannel> channels_;
  std::vector<LocalNotification> scheduled_;
  std::vector<int64_t> next_;  // next fire time per scheduled_ entry, Unix ms
  std::function<void(const LocalNotification&)> handler_;
  bool armed_ = false;
};
