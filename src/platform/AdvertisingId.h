// AdvertisingId: the platform's advertising-id request, behind a small interface.
//
// On a phone the OS answers some time after the request. The desktop stand-in does the same: it answers
// on a later frame (after `standins.advertising_id.delay_seconds` of real time, 0.2 by default) with an
// id derived from this installation's device id, formatted like the phone's (a lower-case UUID). Tests
// install the scripted service and answer when they choose. Main thread only.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The answer's tracking flag and error text are passed on; the game ignores both.
using AdvertisingIdCallback =
    std::function<void(const std::string& advertisingId, bool trackingEnabled, const std::string& error)>;

class AdvertisingIdService {
 public:
  virtual ~AdvertisingIdService() = default;
  // Asks for the id; `done` runs once, on the main thread, on a later frame.
  virtual void Request(AdvertisingIdCallback done) = 0;
};

class AdvertisingId {
 public:
  // Start-up (SDKManager) and GameDeviceInfo::InitIDFA: asks the installed service.
  static void Request(AdvertisingIdCallback done);
  // Start-up or tests: replaces the service (nullptr restores the desktop stand-in).
  static void Install(std::shared_ptr<AdvertisingIdService> service);
};

// The desktop stand-in.
class DesktopAdvertisingId : public AdvertisingIdService {
 public:
  void Request(AdvertisingIdCallback done) override;
  // The id this machine answers with (stable for the installation).
  static std::string IdForThisDevice();
};

// Tests: requests wait until Answer or Fail is called.
class ScriptedAdvertisingId : public AdvertisingIdService {
 public:
  void Request(AdvertisingIdCallback done) override { pending_.push_back(std::move(done)); }
  // Delivers to every waiting request, in order.
  void Answer(const std::string& id, bool trackingEnabled = true, const std::string& error = "") {
    auto waiting = std::move(pending_);
    pending_.clear();
    for (auto& cb : waiting) cb(id, trackingEnabled, error);
  }
  size_t Waiting() const { return pending_.size(); }

 private:
  std::vector<AdvertisingIdCallback> pending_;
};
