// One game per data dir: a second copy started on a dir in use exits at once, non-zero, with one line
// naming the dir, and the first keeps running; once the first has ended (even by a kill) the dir is free.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/ChildProcess.h"
#include "e2e/E2eKit.h"

using e2e::RunGame;
using e2e::TempDir;

TEST(E2eDataDirLock, ASecondCopyOnADataDirInUseExitsAtOnceAndTheFirstRunsOn) {
  TempDir tmp;
  const std::string data = tmp / "data";
  // The first copy: real-time paced, long enough to outlive the checks.
  e2e::ChildProcess first("first", {e2e::BinPath("vostrel"), "--headless", "--null-render", "--data-dir", data,
                                    "--seconds", "600"},
                          e2e::GameEnv(tmp.path()), tmp.path());
  ASSERT_TRUE(first.Started());
  // It holds the lock once its store is open.
  for (int i = 0; i < 900 && first.Running() &&
                  e2e::ReadText(data + "/vostrel.log").find("first frame") == std::string::npos;
       ++i)
    (void)first.Wait(0.1);
  ASSERT_TRUE(first.Running()) << first.Describe();

  auto second = RunGame({"--headless", "--null-render", "--data-dir", data, "--frames", "5"}, tmp.path(), 60);
  ASSERT_TRUE(second.exitCode) << second.described;
  EXPECT_NE(*second.exitCode, 0);
  std::vector<std::string> lines;
  for (auto& l : e2e::Lines(second.err))
    if (l.rfind("vostrel: ", 0) == 0) lines.push_back(l);
  ASSERT_EQ(lines.size(), 1u) << second.err;
  EXPECT_NE(lines[0].find(data), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("in use"), std::string::npos) << lines[0];
  EXPECT_TRUE(first.Running()) << "the first copy was disturbed: " << first.Describe();
  std::printf("second copy refused after %.2f s\n", second.wallSeconds);

  // A killed holder leaves no stale lock behind.
  first.Kill();
  auto third = RunGame({"--headless", "--null-render", "--data-dir", data, "--frames", "5", "--fast"}, tmp.path(), 90);
  ASSERT_TRUE(third.exitCode) << third.described;
  EXPECT_EQ(*third.exitCode, 0) << third.described;
}
