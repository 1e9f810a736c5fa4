/*
 * Checks that the engine's process-wide clock answers from whichever wall clock is installed, the
 * system one by default. Clock::Install swaps the source and hands back the previous one, and the
 * static readers then follow the new source. Virtual clocks supply fixed times, so results can be
 * compared exactly, including times before 1970. The last test swaps clocks while a second thread
 * reads.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <atomic>
#include <string>
#include <thread>

#include "engine/time/Clock.h"

using engine::Clock;
using engine::SystemWallClock;
using engine::VirtualWallClock;

namespace {

class ClockTest : public ::testing::Test {
 protected:
  // The installed clock is shared by the whole process. Installing null brings back the system
  // clock, so a virtual time set by one test does not leak into the next.
  void TearDown() override { Clock::Install(nullptr); }
};

TEST_F(ClockTest, DefaultsToTheSystemClock) {
  EXPECT_NE(dynamic_cast<const SystemWallClock*>(&Clock::Wall()), nullptr);
  int64_t before = static_cast<int64_t>(time(nullptr));
  int64_t now = Clock::UnixSeconds();
  int64_t after = static_cast<int64_t>(time(nullptr));
  EXPECT_GE(now, before);
  EXPECT_LE(now, after);
  EXPECT_LE(std::llabs(Clock::UnixMillis() / 1000 - now), 1);
}

TEST_F(ClockTest, VirtualClockInstallsAndRestores) {
  auto virt = std::make_shared<VirtualWallClock>(1700000000500, 25200);
  auto previous = Clock::Install(virt);
  ASSERT_NE(previous, nullptr);
  EXPECT_NE(dynamic_cast<SystemWallClock*>(previous.get()), nullptr);
  EXPECT_EQ(&Clock::Wall(), virt.get());
  EXPECT_EQ(Clock::UnixMillis(), 1700000000500);
  EXPECT_EQ(Clock::UnixSeconds(), 1700000000);
  EXPECT_EQ(Clock::LocalOffsetSeconds(), 25200);

  // 1700000000500 plus 1500 ms is exactly 1700000002000, so dropping the half second would show up
  // as ...001.
  virt->AdvanceSeconds(1.5);
  EXPECT_EQ(Clock::UnixSeconds(), 1700000002);
  virt->AdvanceMillis(86400000);
  EXPECT_EQ(Clock::UnixSeconds(), 1700086402);
  virt->SetUnixSeconds(42);
  EXPECT_EQ(Clock::UnixMillis(), 42000);
  virt->SetLocalOffsetSeconds(-18000);
  EXPECT_EQ(Clock::LocalOffsetSeconds(), -18000);

  auto back = Clock::Install(previous);
  EXPECT_EQ(back, virt);
  EXPECT_EQ(&Clock::Wall(), previous.get());

  Clock::Install(virt);
  EXPECT_EQ(Clock::Install(nullptr), virt);
  EXPECT_NE(dynamic_cast<const SystemWallClock*>(&Clock::Wall()), nullptr);
}

TEST_F(ClockTest, UnixSecondsRoundsDownAlsoBefore1970) {
  auto virt = std::make_shared<VirtualWallClock>();
  Clock::Install(virt);
  // Negative times tell flooring from truncation: -1001 / 1000 truncates to -1, but the expected
  // second is -2.
  const std::pair<int64_t, int64_t> cases[] = {{0, 0},        {1, 0},        {999, 0},     {1000, 1},
                                               {1001, 1},     {-1, -1},      {-999, -1},   {-1000, -1},
                                               {-1001, -2},   {-2000, -2},   {-86400001, -86401}};
  for (auto [ms, s] : cases) {
    virt->SetUnixMillis(ms);
    EXPECT_EQ(Clock::UnixSeconds(), s) << ms;
    EXPECT_EQ(Clock::UnixMillis(), ms);
  }
}

TEST_F(ClockTest, SystemOffsetFollowsTheZone) {
  const char* old = getenv("TZ");
  // Copied, because setenv may invalidate the pointer getenv returned.
  std::string saved = old ? old : "";
  setenv("TZ", "XXX-7", 1);  // POSIX form: seven hours east of UTC
  tzset();
  EXPECT_EQ(SystemWallClock().LocalOffsetSeconds(), 7 * 3600);
  setenv("TZ", "YYY+5:30", 1);
  tzset();
  EXPECT_EQ(SystemWallClock().LocalOffsetSeconds(), -(5 * 3600 + 30 * 60));
  if (old) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");
  tzset();
}

TEST_F(ClockTest, InstallWhileAnotherThreadReads) {
  auto a = std::make_shared<VirtualWallClock>(1000);
  auto b = std::make_shared<VirtualWallClock>(2000);
  Clock::Install(a);
  std::atomic<bool> done{false};
  std::atomic<int> bad{0};
  std::thread reader([&] {
    while (!done) {
      int64_t ms = Clock::UnixMillis();
      if (ms != 1000 && ms != 2000) ++bad;
    }
  });
  // The two clocks stand still, so a reader may see 1000 or 2000 and nothing else.
  for (int i = 0; i < 20000; ++i) Clock::Install(i % 2 ? a : b);
  done = true;
  reader.join();
  EXPECT_EQ(bad.load(), 0);
}

}  // namespace
