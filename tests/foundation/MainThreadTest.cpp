// The main-thread queue (one task per frame, in order, posted from any thread, dropped without an
// instance) and MainThreadManager's synchronous run (at once on the main thread, blocking a worker until
// a frame has run it).
#include "foundation/MainThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/core/GameObject.h"
#include "harness/Harness.h"
#include "state/StateFixture.h"
#include "foundation/MainThreadManager.h"

using statetest::LogCapture;

namespace {

class MainThreadTest : public ::testing::Test {
 protected:
  MainThreadTest() { engine::Log::EnableStderr(false); }
  ~MainThreadTest() override { engine::Log::EnableStderr(true); }
  MainThread* Make() { return engine::GameObject::Create("MainThread")->AddComponent<MainThread>(); }
  engine::test::Harness h;
};

TEST_F(MainThreadTest, ThreeTasksRunOnTheNextThreeFramesInOrder) {
  MainThread* mt = Make();
  EXPECT_EQ(MainThread::instance_.Get(), mt);
  std::vector<int> ran;
  for (int i = 1; i <= 3; ++i)
    MainThread::PostTask(i, [&](const std::any& a) { ran.push_back(std::any_cast<int>(a)); });
  h.Step();
  EXPECT_EQ(ran, std::vector<int>{1});
  h.Step();
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  h.Step();
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
  h.Step();
  EXPECT_EQ(ran.size(), 3u);
}

TEST_F(MainThreadTest, AHandlerPostingMoreRunsItOnALaterFrame) {
  Make();
  std::vector<std::string> ran;
  MainThread::PostTask(std::any(), [&](const std::any&) {
    ran.push_back("first");
    MainThread::PostTask(std::any(), [&](const std::any&) { ran.push_back("posted by first"); });
  });
  MainThread::PostTask(std::any(), [&](const std::any&) { ran.push_back("second"); });
  h.Step(3);
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "posted by first"}));
}

TEST_F(MainThreadTest, WithoutAnInstanceTheTaskIsDroppedAndLogged) {
  LogCapture logs;
  int ran = 0;
  MainThread::PostTask(std::any(), [&](const std::any&) { ++ran; });
  EXPECT_TRUE(logs.Has("PostTask failed because instance_ is null"));
  Make();
  h.Step(3);
  EXPECT_EQ(ran, 0);
}

TEST_F(MainThreadTest, TasksQueuedAtDestructionNeverRun) {
  MainThread* mt = Make();
  int ran = 0;
  for (int i = 0; i < 3; ++i) MainThread::PostTask(std::any(), [&](const std::any&) { ++ran; });
  h.Step();
  EXPECT_EQ(ran, 1);
  engine::Destroy(mt->gameObject());
  h.Step();  // destruction waits for the end of this frame, whose Update still runs one task
  EXPECT_EQ(ran, 2);
  EXPECT_FALSE(MainThread::instance_);
  EXPECT_EQ(MainThread::Pending(), 0u);
  Make();
  h.Step(3);
  EXPECT_EQ(ran, 2);
}

TEST_F(MainThreadTest, PostsFromWorkerThreadsAllRunInEachThreadsOrder) {
  Make();
  constexpr int kThreads = 4, kEach = 40;
  std::vector<std::pair<int, int>> ran;  // main thread only
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t) {
    workers.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i)
        MainThread::PostTask(std::make_pair(t, i), [&](const std::any& a) { ran.push_back(std::any_cast<std::pair<int, int>>(a)); });
    });
  }
  for (int frame = 0; frame < 50; ++frame) h.Step();  // frames run while the workers post
  for (auto& w : workers) w.join();
  h.Step(kThreads * kEach);
  ASSERT_EQ(ran.size(), static_cast<size_t>(kThreads * kEach));
  std::vector<int> next(kThreads, 0);
  for (auto [t, i] : ran) EXPECT_EQ(i, next[t]++) << "thread " << t;
}

TEST_F(MainThreadTest, RunOnMainThreadRunsAtOnceOnTheMainThread) {
  MainThreadManager::Instance().Init();
  int ran = 0;
  EXPECT_TRUE(MainThreadManager::Instance().RunOnMainThread([&] { ++ran; }));
  EXPECT_EQ(ran, 1);  // no frame needed
  EXPECT_FALSE(MainThreadManager::Instance().RunOnMainThread(nullptr));
}

TEST_F(MainThreadTest, RunOnMainThreadBlocksAWorkerUntilAFrameRanIt) {
  MainThreadManager::Instance().Init();
  const std::thread::id mainId = std::this_thread::get_id();
  std::atomic<bool> returned{false};
  bool result = false;
  std::thread::id ranOn;
  std::thread worker([&] {
    result = MainThreadManager::Instance().RunOnMainThread([&] { ranOn = std::this_thread::get_id(); });
    returned = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_FALSE(returned.load());  // no frame has run yet
  for (int i = 0; i < 200 && !returned.load(); ++i) {
    h.Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  worker.join();
  EXPECT_TRUE(result);
  EXPECT_EQ(ranOn, mainId);
}

TEST_F(MainThreadTest, AWaitingWorkerIsReleasedWhenTheWorldEnds) {
  MainThreadManager::Instance().Init();
  std::atomic<bool> returned{false};
  bool result = true;
  std::thread worker([&] {
    result = MainThreadManager::Instance().RunOnMainThread([] {});
    returned = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  h.world.reset();  // the pump goes with the World
  worker.join();
  EXPECT_TRUE(returned.load());
  // Either the pump closed before the worker queued (refused) or it released the queued action unrun.
  EXPECT_FALSE(result);
}

}  // namespace
