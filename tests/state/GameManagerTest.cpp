// GameManager: first-launch values, the energy, money and gold write rules with their hooks and
// milestones, the in-memory setters and their scene hooks, and the money-band draws.
#include "state/GameManager.h"

#include <cmath>

#include "engine/store/PlayerPrefs.h"
#include "state/G_Configs.h"
#include "state/LocalDataTool.h"
#include "state/PlayerInfo.h"
#include "state/PowerTimeManager.h"
#include "engine/core/GameObject.h"
#include "state/StateFixture.h"
#include "foundation/EventConst.h"

using engine::PlayerPrefs;
using statetest::EventCounter;

namespace {

class GameManagerTest : public statetest::StateFixture {
 protected:
  // Seeded crypto source: the crypto-seeded draws repeat run to run.
  void SeedDraws(uint64_t seed = 2024) { engine::Random::InstallCrypto(std::make_shared<engine::EngineGenerator>(seed)); }
  // A bare recovery timer (no widget parts), the one the energy setter starts.
  PowerTimeManager* Timer() {
    engine::GameObject* go = engine::GameObject::Create("PlayerPower");
    return go->AddComponent<PowerTimeManager>();
  }
};

TEST_F(GameManagerTest, FirstLaunchDefaults) {
  EXPECT_EQ(GameManager::PlayerPower(), 25);
  EXPECT_EQ(GameManager::Gold(), 29900);
  EXPECT_EQ(GameManager::Money(), 0.0f);
  EXPECT_EQ(GameManager::Level(), 1);
  EXPECT_TRUE(GameManager::Sound());
  EXPECT_TRUE(GameManager::Music());
  EXPECT_TRUE(GameManager::Vibration());
  EXPECT_EQ(GameManager::PlayerSpLevelPro(), 0);
  for (int step = 1; step <= 4; ++step) EXPECT_FALSE(GameManager::GetGuideStatusByStage(step)) << step;
  EXPECT_EQ(GameManager::GetSpLevelMaxProcess(), 32);
  EXPECT_EQ(GameManager::WheelTimes(), 0);
  EXPECT_EQ(GameManager::SelectedKnifeIndex(), 0);
  EXPECT_EQ(GameManager::interstitialFc, 2);
  EXPECT_FALSE(GameManager::isGameOver);
  EXPECT_TRUE(GameManager::selectedKnifeTemplate->empty());
  EXPECT_EQ(PlayerInfo::GetRecoverStartTime(), -1);
  EXPECT_EQ(GameManager::ScreenHeight(), 0.0f);  // no main camera
  EXPECT_EQ(GameManager::ScreenWidth(), 0.0f);
}

TEST_F(GameManagerTest, EnergyWriteRule) {
  struct Case {
    const char* name;
    int stored;  // -100: nothing stored (the default 25 applies)
    int write;
    bool timer;
    int expectStored;
    bool expectEventAndStamp;
    bool expectTimerStarted;
  } cases[] = {
      {"-5 stores 0", 10, -5, true, 0, false, true},
      {"-5 without timer stores 0", 10, -5, false, 0, false, false},
      {"24 from 25", 25, 24, true, 24, true, true},
      {"24 from fresh 25", -100, 24, true, 24, true, true},
      {"24 from 26", 26, 24, true, 24, true, true},
      {"23 from 24", 24, 23, true, 23, false, true},
      {"35 from 25", 25, 35, true, 35, false, false},
      {"26 from 25 (above the cap)", 25, 26, true, 26, false, false},
      {"24 from 24 (no drop)", 24, 24, true, 24, false, false},
      {"24 from 25 without timer", 25, 24, false, 24, false, false},
      {"0 from 3", 3, 0, true, 0, false, true},
  };
  int64_t now = statetest::kJan1 + 5000;
  PowerTimeManager* w = Timer();
  for (const Case& c : cases) {
    PlayerPrefs::DeleteAll();
    sent.clear();
    GameHooks::ClearAll();
    RecordAnalytics();
    SetNow(++now);
    w->StopAllCoroutines();
    w->isWorking = false;
    PowerTimeManager::instance = c.timer ? engine::Ref<PowerTimeManager>(w) : engine::Ref<PowerTimeManager>();
    // An earlier recovery start, so a started loop credits nothing and the stored figure stays as written.
    PlayerInfo::SetRevocerStartTime(now - 1);
    if (c.stored != -100) LocalDataTool::SetInt("PlayerPower", c.stored);

    GameManager::SetPlayerPower(c.write);

    EXPECT_EQ(GameManager::PlayerPower(), c.expectStored) << c.name;
    EXPECT_EQ(w->isWorking, c.expectTimerStarted) << c.name;
    if (c.expectEventAndStamp) {
      EXPECT_EQ(sent, std::vector<std::string>{"player_power_1"}) << c.name;
      EXPECT_EQ(PlayerInfo::GetRecoverStartTime(), now) << c.name;
    } else {
      EXPECT_TRUE(sent.empty()) << c.name;
      EXPECT_EQ(PlayerInfo::GetRecoverStartTime(), now - 1) << c.name;
    }
  }
}

TEST_F(GameManagerTest, EnergyTimerSeesTheNewValue) {
  PowerTimeManager* w = Timer();  // built at the full 25: nothing recovers
  ASSERT_FALSE(w->isWorking);
  PlayerInfo::SetRevocerStartTime(statetest::kJan1);
  GameManager::SetPlayerPower(24);
  EXPECT_TRUE(w->isWorking) << "the loop read the figure of before the write (the cap) and stopped";
  EXPECT_EQ(GameManager::PlayerPower(), 24);
}

TEST_F(GameManagerTest, MoneyReadsRoundedToThreeDecimalsTiesToEven) {
  struct Case {
    float stored;
    float read;
  } cases[] = {
      {0.1f, 0.1f}, {12.34567f, 12.346f}, {9.98f, 9.98f}, {0.0625f, 0.062f},  // exact tie: down to even
      {0.1875f, 0.188f},                                                      // exact tie: up to even
      {0.0004f, 0.0f}, {-1.2346f, -1.235f}, {100.0f, 100.0f},
  };
  for (const Case& c : cases) {
    engine::PlayerPrefs::SetFloat("Player_Money", c.stored);
    EXPECT_EQ(GameManager::Money(), c.read) << "stored " << c.stored;
  }
}

TEST_F(GameManagerTest, MoneyWriteStoresUnroundedAndTracksLifetimeTens) {
  struct Case {
    float money, lifetime, write;
    float expectLifetime;
    const char* milestone;  // "" for none
  } cases[] = {
      {9.98f, 9.98f, 10.03f, 10.03f, "10"},
      {10.03f, 10.03f, 0.03f, 10.03f, ""},  // a cash-out never lowers the lifetime
      {5, 5, 7, 7, ""},
      {8, 8, 35, 35, "30"},              // several tens in one write: only the last is named
      {0, 99.5f, 1, 100.5f, "100"},      // the lifetime, not the balance, crosses
      {3, 100, 4, 101, ""},
      {0, 0, 0.05f, 0.05f, ""},
  };
  for (const Case& c : cases) {
    sent.clear();
    RecordAnalytics();
    engine::PlayerPrefs::SetFloat("Player_Money", c.money);
    engine::PlayerPrefs::SetFloat("Player_Total_Money", c.lifetime);
    GameManager::SetMoney(c.write);
    EXPECT_EQ(PlayerInfo::PlayerMoney(), c.write) << c.write;
    EXPECT_NEAR(PlayerInfo::PlayerTotalMoney(), c.expectLifetime, 1e-4) << c.money << " -> " << c.write;
    if (*c.milestone)
      EXPECT_EQ(sent, std::vector<std::string>{std::string("AddedMoney:") + c.milestone}) << c.money << " -> " << c.write;
    else
      EXPECT_TRUE(sent.empty()) << c.money << " -> " << c.write;
  }
}

TEST_F(GameManagerTest, MoneyWriteRefreshesLabelAndDispatchesRedeem) {
  EventCounter redeem(EventConst::UpdateRedeem);
  GameManager::SetMoney(1.5f);  // no top bar: skipped, value stored, event still sent
  EXPECT_EQ(redeem.n, 1);
  std::vector<float> targets;
  GameHooks::topBar->SetMoneyTarget = [&](float m) { targets.push_back(m); };
  GameManager::SetMoney(12.34567f);
  EXPECT_EQ(PlayerInfo::PlayerMoney(), 12.346f);  // kept in whole thousandths, the precision it is read with
  EXPECT_EQ(targets, std::vector<float>{12.346f});
  EXPECT_EQ(redeem.n, 2);
}

TEST_F(GameManagerTest, GoldWriteTracksLifetimeHalfMillions) {
  EventCounter redeem(EventConst::UpdateRedeem);
  RecordAnalytics();
  std::vector<int> targets;
  GameHooks::topBar->SetGoldTarget = [&](int g) { targets.push_back(g); };
  engine::PlayerPrefs::SetInt("Player_Gold", 1000);
  engine::PlayerPrefs::SetInt("Player_Total_Gold", 499900);

  GameManager::SetGold(1200);  // +200, 100 short of 500000 before
  EXPECT_EQ(PlayerInfo::PlayerTotalGold(), 500100);
  EXPECT_EQ(sent, std::vector<std::string>{"AddedGold:500000"});
  EXPECT_EQ(targets, std::vector<int>{1200});

  sent.clear();
  GameManager::SetGold(1000);  // lower: lifetime kept, nothing sent
  EXPECT_EQ(GameManager::Gold(), 1000);
  EXPECT_EQ(PlayerInfo::PlayerTotalGold(), 500100);
  EXPECT_TRUE(sent.empty());

  GameManager::SetGold(1100);  // a rise that stays inside the same half million
  EXPECT_EQ(PlayerInfo::PlayerTotalGold(), 500200);
  EXPECT_TRUE(sent.empty());

  engine::PlayerPrefs::SetInt("Player_Total_Gold", 0);
  GameManager::SetGold(1100 + 1250000);  // crosses 500000 and 1000000: names the last one
  EXPECT_EQ(sent, std::vector<std::string>{"AddedGold:1000000"});
  EXPECT_EQ(redeem.n, 4);
}

TEST_F(GameManagerTest, LevelAndStageRedrawTheStageLabel) {
  int labels = 0;
  GameManager::SetLevel(3);  // no play session: skipped
  GameManager::SetStage(2);
  EXPECT_EQ(GameManager::Level(), 3);
  EXPECT_EQ(GameManager::Stage(), 2);
  GameHooks::playSession->UpdateLable = [&] { ++labels; };
  GameManager::SetLevel(4);
  GameManager::SetStage(5);
  EXPECT_EQ(labels, 2);
  EXPECT_EQ(PlayerPrefs::GetInt("Player_Level"), 4);
}

TEST_F(GameManagerTest, CurrentLifeHooksAndTheirOrder) {
  std::vector<std::string> calls;
  GameHooks::playSession->LoseHeartAni = [&] { calls.push_back("lose@" + std::to_string(GameManager::CurrentLife())); };
  GameHooks::playSession->UpdateLife = [&] { calls.push_back("draw@" + std::to_string(GameManager::CurrentLife())); };
  GameManager::SetCurrentLife(3);
  GameManager::SetCurrentLife(2);
  GameManager::SetCurrentLife(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"draw@3", "lose@3", "draw@2", "draw@2"}));
  GameHooks::ClearAll();
  GameManager::SetCurrentLife(1);  // no play session: just stored
  EXPECT_EQ(GameManager::CurrentLife(), 1);
}

// The floor is 0, but there is no ceiling at the recovery cap of 25: a displayed 31 stays 31.
TEST_F(GameManagerTest, DisplayedEnergyNeverNegative) {
  GameManager::SetPlayerPowerDisplay(-3);
  EXPECT_EQ(GameManager::PlayerPowerDisplay(), 0);
  GameManager::SetPlayerPowerDisplay(31);
  EXPECT_EQ(GameManager::PlayerPowerDisplay(), 31);
}

TEST_F(GameManagerTest, SpecialLevelProgressEventOnlyAtTheExactOpeningValue) {
  RecordAnalytics();
  std::vector<int> doors;
  GameHooks::playSession->UpdateSplevelDoor = [&] { doors.push_back(GameManager::PlayerSpLevelPro()); };
  GameManager::SetLevel(7);
  GameManager::SetPlayerSpLevelPro(31);
  GameManager::SetPlayerSpLevelPro(33);  // a double hit jumps over 32
  EXPECT_TRUE(sent.empty());
  GameManager::SetPlayerSpLevelPro(32);
  EXPECT_EQ(sent, std::vector<std::string>{"splevel_max_7"});
  EXPECT_EQ(doors, (std::vector<int>{31, 33, 32}));

  sent.clear();
  LocalDataTool::SetBool("SplevelGuidePlay", true);  // after the first special level the door needs 105
  EXPECT_EQ(GameManager::GetSpLevelMaxProcess(), 105);
  GameManager::SetPlayerSpLevelPro(32);
  EXPECT_TRUE(sent.empty());
  GameManager::SetPlayerSpLevelPro(105);
  EXPECT_EQ(sent, std::vector<std::string>{"splevel_max_7"});
}

// These switches are stored as integers under their plain names, unlike the guide steps, which are
// stored as text under a key ending in Bool.
TEST_F(GameManagerTest, SwitchesAreOneOrZero) {
  GameManager::SetSound(false);
  GameManager::SetMusic(true);
  EXPECT_EQ(PlayerPrefs::GetInt("GameSound"), 0);
  EXPECT_EQ(PlayerPrefs::GetInt("GameMusic"), 1);
  EXPECT_FALSE(GameManager::Sound());
  PlayerPrefs::SetInt("GameVibration", 2);  // only 1 means on
  EXPECT_FALSE(GameManager::Vibration());
}

// The step number is part of the key, so setting step 4 leaves step 3 unset.
TEST_F(GameManagerTest, GuideStepsAreBooleans) {
  GameManager::SetGuideStatusByStage(4);
  EXPECT_TRUE(GameManager::GetGuideStatusByStage(4));
  EXPECT_FALSE(GameManager::GetGuideStatusByStage(3));
  EXPECT_EQ(PlayerPrefs::GetString("PlayerGuideStep__4Bool"), "True");
}

TEST_F(GameManagerTest, LevelTableRowClampsToTheLastEntry) {
  std::vector<LevelData> table;
  for (int i = 1; i <= 50; ++i) table.push_back({i + 2, i % 3 + 1});
  GameHooks::playSession->LevelStages = [&]() -> const std::vector<LevelData>& { return table; };
  struct Case {
    int level, row;
  } cases[] = {{1, 1}, {2, 2}, {50, 50}, {51, 50}, {57, 50}};
  for (const Case& c : cases) {
    GameManager::SetLevel(c.level);
    EXPECT_EQ(GameManager::GetCurrentLevelStageConfig().totalStage, table[c.row - 1].totalStage) << c.level;
    EXPECT_EQ(GameManager::GetCurrentLevelStageConfig().totalLife, table[c.row - 1].totalLife) << c.level;
  }
}

TEST_F(GameManagerTest, SpecialLevelKindByMoneyBand) {
  SeedDraws();
  struct Case {
    float money;
    double moneyShare;  // expected share of Money results
  } cases[] = {{0, 1.0},    {19.99f, 1.0}, {20, 0.49},  {49.9f, 0.49}, {50, 0.32},
               {79.9f, 0.32}, {80, 0.24},   {89.9f, 0.24}, {90, 0.0},    {500, 0.0}};
  const int draws = 20000;
  for (const Case& c : cases) {
    engine::PlayerPrefs::SetFloat("Player_Money", c.money);
    int money = 0;
    for (int i = 0; i < draws; ++i) {
      ItemType t = GameManager::GetSpLevelType();
      ASSERT_TRUE(t == ItemType::Money || t == ItemType::Gold);
      money += t == ItemType::Money;
    }
    EXPECT_NEAR(static_cast<double>(money) / draws, c.moneyShare, 0.012) << "money " << c.money;
  }
}

TEST_F(GameManagerTest, StarQuotaByMoneyBand) {
  SeedDraws();
  struct Case {
    float money;
    int lo, hi;
  } cases[] = {{0, 5, 5}, {19.9f, 5, 5}, {20, 3, 4}, {49.9f, 3, 4}, {50, 2, 3}, {79.9f, 2, 3}, {80, 2, 2}, {-1, 2, 2}};
  GameManager::SetLevel(6);
  for (const Case& c : cases) {
    engine::PlayerPrefs::SetFloat("Player_Money", c.money);
    bool sawLo = false, sawHi = false;
    for (int i = 0; i < 200; ++i) {
      GameManager::GenerateStarConfig();
      const int q = PlayerInfo::GetStarNumsByLevel(6);
      ASSERT_GE(q, c.lo) << c.money;
      ASSERT_LE(q, c.hi) << c.money;
      sawLo |= q == c.lo;
      sawHi |= q == c.hi;
    }
    EXPECT_TRUE(sawLo && sawHi) << "money " << c.money;
  }
  EXPECT_EQ(PlayerInfo::GetStarNumsByLevel(5), 2);  // other levels keep their default
}

// If the three values are equally likely, each is expected about 200 times in 600 draws, so a
// floor of 150 catches a skewed draw with room to spare. The two range checks come before the
// count because the value is then used as an array index.
TEST_F(GameManagerTest, InterstitialThresholdTwoToFour) {
  SeedDraws();
  int seen[5] = {};
  for (int i = 0; i < 600; ++i) {
    GameManager::ResetInterFrequency();
    ASSERT_GE(GameManager::interstitialFc, 2);
    ASSERT_LE(GameManager::interstitialFc, 4);
    ++seen[GameManager::interstitialFc];
  }
  for (int v = 2; v <= 4; ++v) EXPECT_GT(seen[v], 150) << v;
}

// The API works in Unix milliseconds, while the store holds 100 ns ticks counted from 1601. One
// millisecond is 10000 ticks, and the epoch offset is 11644473600 s times 10^7, which is the text
// expected for 0.
TEST_F(GameManagerTest, NextGiftTimeIsAFileTime) {
  const int64_t nowMs = statetest::kJan1 * 1000;
  EXPECT_EQ(GameManager::NextGiftTime(), nowMs);  // absent: now
  EXPECT_TRUE(GameManager::GiftAvalible());

  GameManager::SetNextGiftTime(0);
  EXPECT_EQ(PlayerPrefs::GetString("LastBonusTime"), "116444736000000000");  // 1970-01-01 in 100 ns ticks
  GameManager::SetNextGiftTime(nowMs + 90'000);
  EXPECT_EQ(GameManager::NextGiftTime(), nowMs + 90'000);
  EXPECT_EQ(GameManager::RemendingTimeSpanForGift().count(), 90'000);
  EXPECT_FALSE(GameManager::GiftAvalible());
  // After exactly 90 s the remaining time is 0, and that already counts as available. The absent
  // case relies on the same rule, since there the gift time equals now.
  h.clock->AdvanceSeconds(90);
  EXPECT_TRUE(GameManager::GiftAvalible());
}

// Each getter falls back on its own when its text does not parse, so one bad row does not affect
// its neighbours. "maybe" is not "True" and reads as false, which keeps the opening value at 32.
TEST_F(GameManagerTest, UnreadableStoredValuesReadAsDefaults) {
  PlayerPrefs::SetString("PlayerPower", "lots");
  PlayerPrefs::SetString("Player_Gold", "12");
  PlayerPrefs::SetString("LastBonusTime", "yesterday");
  PlayerPrefs::SetString("SplevelGuidePlayBool", "maybe");
  PlayerPrefs::SetInt("Player_Level", 9);
  EXPECT_EQ(GameManager::PlayerPower(), 25);
  EXPECT_EQ(GameManager::Gold(), 12) << "a number stored as text reads as that number";
  EXPECT_EQ(GameManager::NextGiftTime(), statetest::kJan1 * 1000);
  EXPECT_EQ(GameManager::GetSpLevelMaxProcess(), 32);
  EXPECT_EQ(GameManager::Level(), 9);
  EXPECT_EQ(PlayerPrefs::GetString("LastBonusTime"), "yesterday");  // reading repairs nothing behind the caller
}

TEST_F(GameManagerTest, ScreenSizeFromTheMainCamera) {
  GameHooks::camera->mainCamera = [] { return MainCameraView{6.4f, 720, 1280}; };
  EXPECT_FLOAT_EQ(GameManager::ScreenHeight(), 12.8f);
  EXPECT_FLOAT_EQ(GameManager::ScreenWidth(), 7.2f);
}

}  // namespace
