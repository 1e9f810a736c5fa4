#include "engine/time/Clock.h"

#include <time.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace engine {

int64_t SystemWallClock::NowUnixMillis() const {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

int32_t SystemWallClock::LocalOffsetSeconds() const {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  time_t t = ts.tv_sec;
  tm local;
  if (!localtime_r(&t, &local)) return 0;
  return static_cast<int32_t>(local.tm_gmtoff);
}

namespace {
// Wall() hands out a reference, so a clock once installed is kept alive for the rest of the process:
// a reader on another thread may still hold the previous one while a fixture installs the next.
// Readers go through one atomic pointer and take no lock.
struct ClockState {
  std::mutex mu;
  std::shared_ptr<WallClock> system = std::make_shared<SystemWallClock>();
  std::shared_ptr<WallClock> current = system;
  std::vector<std::shared_ptr<WallClock>> kept;
  std::atomic<const WallClock*> active{current.get()};
};
ClockState& S() {
  static ClockState s;
  return s;
}
}  // namespace

const WallClock& Clock::Wall() { return *S().active.load(std::memory_order_acquire); }

std::shared_ptr<WallClock> Clock::Install(std::shared_ptr<WallClock> clock) {
  ClockState& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  if (!clock) clock = s.system;
  if (clock != s.system && std::find(s.kept.begin(), s.kept.end(), clock) == s.kept.end()) s.kept.push_back(clock);
  std::shared_ptr<WallClock> previous = std::move(s.current);
  s.current = std::move(clock);
  s.active.store(s.current.get(), std::memory_order_release);
  return previous;
}

int64_t Clock::UnixMillis() { return Wall().NowUnixMillis(); }

int64_t Clock::UnixSeconds() {
  int64_t ms = UnixMillis();
  int64_t s = ms / 1000;
  if (ms % 1000 < 0) --s;  // floor, also before 1970
  return s;
}

int32_t Clock::LocalOffsetSeconds() { return Wall().LocalOffsetSeconds(); }

}  // namespace engine
