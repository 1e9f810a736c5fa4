// The game context: slots made on first use and gone with their context, destroyed last-made first,
// reached from any thread; a folder's state (a slot type the context does not know) starts afresh in a
// new game, read and written through the names the game uses.
#include "platform/GameContext.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "gameplay/BalanceBox.h"
#include "state/GameConst.h"
#include "state/GameHooks.h"
#include "state/GameManager.h"

namespace {

struct Counter {
  int n = 0;
  std::string note;
};

// Records its own destruction in a shared log, so the order of the slots' ends can be read.
std::vector<std::string>* g_log = nullptr;
template <int N>
struct Logged {
  ~Logged() {
    if (g_log) g_log->push_back("slot" + std::to_string(N));
  }
};
// A slot that, while being made, asks the context for another one: that one is made first and so
// must outlive it.
struct NeedsLogged0 {
  NeedsLogged0() { GameContext::Current().Get<Logged<0>>(); }
  ~NeedsLogged0() {
    if (g_log) g_log->push_back(GameContext::Current().Find<NeedsLogged0>() == this ? "needs, current" : "needs, old");
  }
};

TEST(GameContextTest, ASlotIsMadeOnFirstUseKeptForTheContextAndGoneInANewOne) {
  GameContext::NewGame();
  EXPECT_EQ(GameContext::Current().Find<Counter>(), nullptr) << "a new context has no slots";
  Counter& c = GameContext::Current().Get<Counter>();
  c.n = 7;
  c.note = "kept";
  EXPECT_EQ(&GameContext::Current().Get<Counter>(), &c) << "the same object for the whole context";
  EXPECT_EQ(GameContext::Current().Get<Counter>().n, 7);

  GameContext::Current().Reset<Counter>();
  EXPECT_EQ(GameContext::Current().Get<Counter>().n, 0) << "a folder's own clear";
  GameContext::Current().Get<Counter>().n = 3;

  GameContext::NewGame();
  EXPECT_EQ(GameContext::Current().Find<Counter>(), nullptr);
  EXPECT_EQ(GameContext::Current().Get<Counter>().n, 0);
  EXPECT_EQ(GameContext::Current().Get<Counter>().note, "");
}

TEST(GameContextTest, SlotsAreDestroyedLastMadeFirst) {
  std::vector<std::string> log;
  g_log = &log;
  {
    GameContext ctx;
    ctx.Get<Logged<1>>();
    ctx.Get<Logged<2>>();
    ctx.Get<Logged<3>>();
    ctx.Get<Logged<1>>();  // asking again makes nothing
    EXPECT_EQ(ctx.Size(), 3u);
  }
  EXPECT_EQ(log, (std::vector<std::string>{"slot3", "slot2", "slot1"}));

  // A slot made inside another's making is older, so it is still there when the other one goes.
  log.clear();
  GameContext::NewGame();
  GameContext::Current().Get<NeedsLogged0>();
  GameContext::NewGame();
  EXPECT_EQ(log, (std::vector<std::string>{"needs, old", "slot0"}))
      << "the slot it made goes after it; and NewGame makes the new context current before the old one goes";
  g_log = nullptr;
}

TEST(GameContextTest, ThreadsMakingTheSameSlotAtOnceGetOneObject) {
  GameContext ctx;
  std::atomic<bool> go{false};
  std::vector<Counter*> seen(8, nullptr);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([&, i] {
      while (!go.load()) {
      }
      seen[i] = &ctx.Get<Counter>();
    });
  go = true;
  for (auto& t : threads) t.join();
  for (Counter* p : seen) EXPECT_EQ(p, seen[0]);
  EXPECT_EQ(ctx.Size(), 1u);
}

// The state of the folders above: their structs are slots like any other, and the names the game uses
// (static fields before) read and write the current context's values.
TEST(GameContextTest, TheFoldersStateStartsAfreshInANewGame) {
  GameContext::NewGame();
  GameConst::IsDebug = true;
  GameConst::NoAd = GameConst::IsDebug;
  GameManager::isGameOver = true;
  GameManager::interstitialFc = 4;
  GameManager::selectedKnifeTemplate = "KnifeGold";
  GameManager::SetLevelTimes(3);
  GameHooks::rating = {&GameHooks::rating, [] {}};
  EXPECT_TRUE(GameContext::Current().Get<GameSwitches>().NoAd) << "the name writes the slot";
  EXPECT_EQ(GameContext::Current().Get<GameRunState>().selectedKnifeTemplate, "KnifeGold");
  EXPECT_EQ(GameManager::selectedKnifeTemplate, "KnifeGold");
  EXPECT_TRUE(GameHooks::rating->Open);

  GameContext::NewGame();
  EXPECT_FALSE(GameConst::IsDebug);
  EXPECT_FALSE(GameConst::NoAd);
  EXPECT_FALSE(GameManager::isGameOver);
  EXPECT_EQ(GameManager::interstitialFc, 2);
  EXPECT_EQ(GameManager::selectedKnifeTemplate, "");
  EXPECT_EQ(GameManager::LevelTimes(), 0);
  EXPECT_FALSE(GameHooks::rating->Open);
  EXPECT_EQ(BalanceBox::inboxGolds(), 0);
  EXPECT_EQ(BalanceBox::inboxMoneys(), 0.0f);
}

}  // namespace
