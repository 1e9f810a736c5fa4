// AttributionStandin: the desktop install-attribution SDK.
//
// Keeps a device id per installation (made on first start as "<Unix ms>-<19 digits>", the phone SDK's
// form, and kept in the preference store under "af_device_id") and appends every event to
// DATA_DIR/analytics.jsonl, one JSON object per line: {"name", "time" (Unix seconds), "device_id"} and,
// for a purchase, "currency" and "amount" (with "quantity"). The studio inspects runs with it. Once
// started it reports the conversion data after `standins.attribution.conversion_delay_seconds` (1 s):
// af_status from `standins.attribution.af_status` ("Organic" unless set to "Non-organic"),
// media_source from `...media_source`. Without a data dir events are only kept in memory (one log line).
// Main thread only.
#pragma once
#include <deque>
#include <string>

#include "platform/AttributionSdk.h"

class AttributionStandin : public AttributionSdk, public std::enable_shared_from_this<AttributionStandin> {
 public:
  // Start-up: the app's data dir, where analytics.jsonl is written ("" stops writing).
  static void SetDataDir(const std::string& dir);
  // The file events go to ("" when no data dir is set).
  static std::string EventsFile();

  void Init(const std::string& devKey, const std::string& appId, AttributionListener listener) override;
  void SetIsDebug(bool on) override { debug_ = on; }
  void StartSDK() override;
  void SendEvent(const std::string& name, const std::map<std::string, std::string>& values) override;
  std::string GetAppsFlyerId() override;
  void GetConversionData() override;

  // The last kRecentLines lines written this run, newest last (also when no file is set); the file has
  // them all, so a long run's memory stays flat.
  static constexpr size_t kRecentLines = 256;
  const std::deque<std::string>& Lines() const { return lines_; }
  bool Started() const { return started_; }

 private:
  std::string ConversionJson() const;
  AttributionListener listener_;
  std::string devKey_;
  std::string deviceId_;
  bool firstLaunch_ = false;
  bool debug_ = false;
  bool started_ = false;
  bool warnedNoDir_ = false;
  bool warnedWrite_ = false;
  int64_t installMillis_ = 0;
  std::deque<std::string> lines_;
};
