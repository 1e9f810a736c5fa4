// Clocks: the only source of "now" in the program.
//
// WallClock answers the Unix time and the local zone offset. The real one reads the OS; tests and
// `--seed` runs install a VirtualWallClock they can set and advance. Frame time (deltaTime, time scale,
// unscaled time) lives in engine::Time (core/Time.h), fed by the engine loop.
#pragma once
#include <cstdint>
#include <memory>

namespace engine {

class WallClock {
 public:
  virtual ~WallClock() = default;
  // Milliseconds since 1970-01-01 UTC.
  virtual int64_t NowUnixMillis() const = 0;
  // Offset of the local zone from UTC in seconds at the current instant (e.g. +25200 for UTC+7).
  virtual int32_t LocalOffsetSeconds() const = 0;
};

// A settable clock for tests and reproducible runs. Time only moves when told to.
class VirtualWallClock : public WallClock {
 public:
  explicit VirtualWallClock(int64_t unixMillis = 0, int32_t localOffsetSeconds = 0)
      : now_(unixMillis), offset_(localOffsetSeconds) {}
  int64_t NowUnixMillis() const override { return now_; }
  int32_t LocalOffsetSeconds() const override { return offset_; }
  void SetUnixMillis(int64_t ms) { now_ = ms; }
  void SetUnixSeconds(int64_t s) { now_ = s * 1000; }
  void AdvanceMillis(int64_t ms) { now_ += ms; }
  void AdvanceSeconds(double s) { now_ += static_cast<int64_t>(s * 1000.0); }
  void SetLocalOffsetSeconds(int32_t o) { offset_ = o; }

 private:
  int64_t now_;
  int32_t offset_;
};

// The OS clock and zone (localtime_r). Only this class reads the OS time.
class SystemWallClock : public WallClock {
 public:
  int64_t NowUnixMillis() const override;
  int32_t LocalOffsetSeconds() const override;
};

// The process-wide wall clock. Defaults to SystemWallClock. Install from the main thread at start-up
// or in a test fixture; the previous clock is returned so fixtures can restore it. Install(nullptr)
// restores the SystemWallClock. Installing is thread-safe, and a clock once installed stays alive until
// exit, so the reference Wall() returns never dangles.
class Clock {
 public:
  static const WallClock& Wall();
  static std::shared_ptr<WallClock> Install(std::shared_ptr<WallClock> clock);
  // Convenience: whole Unix seconds (floor) and milliseconds of the installed clock.
  static int64_t UnixSeconds();
  static int64_t UnixMillis();
  static int32_t LocalOffsetSeconds();
};

}  // namespace engine
