// The energy widget and its recovery loop: what a player sees in the top bar after time passes (with the
// game open or closed), the countdown, the add button's visibility, and the clock set back.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>

#include "engine/store/PlayerPrefs.h"
#include "state/EnergyFixture.h"
#include "state/G_Configs.h"
#include "gameplay/OutOfPowerLayer.h"

namespace energytest {
namespace {

class PowerTimeManagerTest : public EnergyFixture {
 protected:
  // Frames of 50 ms, so the wall clock follows game time exactly (no rounding drift over long runs).
  void Run(double seconds) { h.StepSeconds(seconds, 0.05f); }
};

TEST_F(PowerTimeManagerTest, FreshInstallShowsFullEnergyAndNothingRecovering) {
  GameManager::SetPlayerPowerDisplay(GameManager::PlayerPower());  // the loading scene seeds it
  PowerTimeManager* w = Widget();
  EXPECT_EQ(PowerTimeManager::instance.Get(), w);
  EXPECT_EQ(GameManager::PlayerPower(), 25);
  EXPECT_EQ(Figure(w), "25");
  EXPECT_FLOAT_EQ(Bar(w), 1.0f);
  EXPECT_EQ(Countdown(w), "hidden");
  EXPECT_FALSE(AddShown(w));
  EXPECT_FALSE(w->isWorking);
  EXPECT_EQ(PlayerInfo::GetRecoverStartTime(), -1);
}

// The first pass when the widget comes up, from what the store holds (the game was closed meanwhile).
struct Recovery {
  const char* name;
  int stored;
  int64_t startAgo;  // seconds before now; a negative value is in the future; kNone: nothing stored
  int storedAfter;
  int displayRise;
  int64_t startMovedBy;  // how far the stored recovery start moves (when something is still recovering)
  const char* countdown;
  bool running;
};
constexpr int64_t kNone = INT64_MIN;
void PrintTo(const Recovery& c, std::ostream* os) { *os << c.name; }

class PowerRecoveryOnStart : public EnergyFixture, public ::testing::WithParamInterface<Recovery> {};

TEST_P(PowerRecoveryOnStart, CreditsWholePeriodsAndKeepsTheRemainder) {
  const Recovery& c = GetParam();
  GameManager::SetPlayerPower(c.stored);
  GameManager::SetPlayerPowerDisplay(c.stored);
  const int64_t start = c.startAgo == kNone ? -1 : kNow - c.startAgo;
  PlayerInfo::SetRevocerStartTime(static_cast<int>(start));

  PowerTimeManager* w = Widget();

  EXPECT_EQ(GameManager::PlayerPower(), c.storedAfter);
  EXPECT_EQ(GameManager::PlayerPowerDisplay(), c.stored + c.displayRise);
  EXPECT_EQ(Figure(w), std::to_string(c.stored + c.displayRise));
  EXPECT_EQ(Countdown(w), c.countdown);
  EXPECT_EQ(w->isWorking, c.running);
  if (c.running) {
    EXPECT_EQ(PlayerInfo::GetRecoverStartTime(), start + c.startMovedBy);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PowerRecoveryOnStart,
    ::testing::Values(
        // One point short, a full period gone: back at the cap, nothing left to count.
        Recovery{"one_short_after_1000s", 24, 1000, 25, 1, 0, "hidden", false},
        // Closed for an hour and ten seconds: four points, the start moves on 3600 s, 10 s into the next.
        Recovery{"closed_1h_10s", 10, 3610, 14, 4, 3600, "14:50", true},
        // Closed for four hours: more than the 15 points missing, so it fills to the cap.
        Recovery{"closed_4h", 10, 4 * 3600, 25, 15, 0, "hidden", false},
        // Exactly the time the missing points need: fills.
        Recovery{"closed_exactly_enough", 20, 5 * 900, 25, 5, 0, "hidden", false},
        // A second short of a period: nothing credited yet, one second to go.
        Recovery{"one_second_short", 10, 899, 10, 0, 0, "00:01", true},
        // Nothing ever stamped: fills to the cap on the first pass.
        Recovery{"no_start_stored", 10, kNone, 25, 15, 0, "hidden", false},
        // Above the cap after videos: nothing to recover.
        Recovery{"above_cap", 35, 100, 35, 0, 0, "hidden", false},
        // The clock was set back an hour behind the recovery start: counts from now, a full period to go.
        Recovery{"start_in_the_future", 10, -3600, 10, 0, -3600, "15:00", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PowerTimeManagerTest, AboveTheCapTheBarIsFullAndShowsTheFigure) {
  GameManager::SetPlayerPower(35);
  GameManager::SetPlayerPowerDisplay(35);
  PowerTimeManager* w = Widget();
  EXPECT_EQ(Figure(w), "35");
  EXPECT_FLOAT_EQ(Bar(w), 1.0f);
  GameManager::SetPlayerPowerDisplay(10);
  w->UpdatePlayerPowerDisplay();
  EXPECT_FLOAT_EQ(Bar(w), 0.4f);
}

TEST_F(PowerTimeManagerTest, CountsDownEverySecondAndStopsAtTheCap) {
  GameManager::SetPlayerPower(24);
  GameManager::SetPlayerPowerDisplay(24);
  PlayerInfo::SetRevocerStartTime(static_cast<int>(kNow - 890));
  PowerTimeManager* w = Widget();
  EXPECT_EQ(Countdown(w), "00:10");
  Run(4.5);
  EXPECT_EQ(Countdown(w), "00:06");
  EXPECT_EQ(GameManager::PlayerPower(), 24);
  Run(7.0);
  EXPECT_EQ(GameManager::PlayerPower(), 25);
  EXPECT_EQ(Figure(w), "25");
  EXPECT_EQ(Countdown(w), "hidden");
  EXPECT_FALSE(w->isWorking);
}

TEST_F(PowerTimeManagerTest, SpendingAPointStartsTheClockThroughTheEnergySetter) {
  GameManager::SetPlayerPowerDisplay(25);
  PowerTimeManager* w = Widget();
  ASSERT_FALSE(w->isWorking);
  h.clock->SetUnixSeconds(kNow + 5000);

  GameManager::SetPlayerPower(24);  // a stage cleared
  GameManager::SetPlayerPowerDisplay(24);

  EXPECT_EQ(PlayerInfo::GetRecoverStartTime(), kNow + 5000);
  EXPECT_TRUE(w->isWorking);
  EXPECT_EQ(Countdown(w), "15:00");
  Run(600.5);
  EXPECT_EQ(Countdown(w), "05:00");
  Run(301.0);
  EXPECT_EQ(GameManager::PlayerPower(), 25);
  EXPECT_EQ(Figure(w), "25");
  EXPECT_EQ(Countdown(w), "hidden");
}

TEST_F(PowerTimeManagerTest, ClockSetBackWhileRunningRestartsThePeriodFromNow) {
  GameManager::SetPlayerPower(20);
  GameManager::SetPlayerPowerDisplay(20);
  PlayerInfo::SetRevocerStartTime(static_cast<int>(kNow - 100));
  PowerTimeManager* w = Widget();
  ASSERT_EQ(Countdown(w), "13:20");

  h.clock->SetUnixSeconds(kNow - 3600);  // the player turns the clock back an hour
  Run(1.1);

  // Not 75:00 until the clock catches up: a plain period from the new now.
  EXPECT_EQ(Countdown(w), "15:00");
  EXPECT_LE(PlayerInfo::GetRecoverStartTime(), kNow - 3600 + 2);
  Run(900.5);
  EXPECT_EQ(GameManager::PlayerPower(), 21);
  EXPECT_EQ(GameManager::PlayerPowerDisplay(), 21);
}

TEST_F(PowerTimeManagerTest, ClockSetForwardCreditsThePassedPeriodsAtOnce) {
  GameManager::SetPlayerPower(5);
  GameManager::SetPlayerPowerDisplay(5);
  PlayerInfo::SetRevocerStartTime(static_cast<int>(kNow));
  PowerTimeManager* w = Widget();
  h.clock->SetUnixSeconds(kNow + 3 * 900 + 30);
  Run(1.1);
  EXPECT_EQ(GameManager::PlayerPower(), 8);
  EXPECT_EQ(Figure(w), "8");
  EXPECT_EQ(PlayerInfo::GetRecoverStartTime(), kNow + 3 * 900);
}

TEST_F(PowerTimeManagerTest, HiddenWidgetStopsItsLoopAndCatchesUpWhenShownAgain) {
  GameManager::SetPlayerPower(10);
  GameManager::SetPlayerPowerDisplay(10);
  PlayerInfo::SetRevocerStartTime(static_cast<int>(kNow));
  PowerTimeManager* w = Widget();
  ASSERT_TRUE(w->isWorking);

  w->gameObject()->SetActive(false);
  EXPECT_FALSE(w->isWorking);
  Run(1805.0);
  EXPECT_EQ(GameManager::PlayerPower(), 10);  // nothing runs while hidden

  w->gameObject()->SetActive(true);
  EXPECT_TRUE(w->isWorking);
  EXPECT_EQ(GameManager::PlayerPower(), 12);
  EXPECT_EQ(Countdown(w), "14:55");
}

TEST_F(PowerTimeManagerTest, EnergyDropWhileHiddenStampsButWaitsForTheWidget) {
  GameManager::SetPlayerPowerDisplay(25);
  PowerTimeManager* w = Widget();
  w->gameObject()->SetActive(false);
  GameManager::SetPlayerPower(24);
  EXPECT_EQ(PlayerInfo::GetRecoverStartTime(), kNow);
  EXPECT_FALSE(w->isWorking);
  w->gameObject()->SetActive(true);
  EXPECT_TRUE(w->isWorking);
}

struct AddButton {
  const char* name;
  const char* scene;
  int stored;
  bool shownBefore;
  bool shownAfter;
};

void PrintTo(const AddButton& c, std::ostream* os) { *os << c.name; }

class PowerAddButton : public EnergyFixture, public ::testing::WithParamInterface<AddButton> {};

TEST_P(PowerAddButton, ShownOnTheHomeScreenOnlyWhenEnergyIsLow) {
  const AddButton& c = GetParam();
  PowerTimeManager* w = Widget();
  LoadScene(c.scene);
  SetEnergy(c.stored, c.stored);
  w->btnAddPower->gameObject()->SetActive(c.shownBefore);
  w->UpdatePlayerPowerDisplay();
  EXPECT_EQ(AddShown(w), c.shownAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PowerAddButton,
    ::testing::Values(AddButton{"home_3", "HomeScene", 3, false, true}, AddButton{"home_4", "HomeScene", 4, false, true},
                      AddButton{"home_5", "HomeScene", 5, true, false}, AddButton{"home_0", "HomeScene", 0, false, true},
                      AddButton{"game_3", "GameScene", 3, true, false}, AddButton{"game_0", "GameScene", 0, true, false},
                      // Any other screen leaves the button as it was while energy is low.
                      AddButton{"elsewhere_low_shown", "Elsewhere", 2, true, true},
                      AddButton{"elsewhere_low_hidden", "Elsewhere", 2, false, false},
                      AddButton{"elsewhere_high", "Elsewhere", 9, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PowerTimeManagerTest, NegativeDisplayedEnergyShowsZero) {
  PowerTimeManager* w = Widget();
  GameManager::SetPlayerPowerDisplay(-3);
  w->UpdatePlayerPowerDisplay();
  EXPECT_EQ(Figure(w), "0");
  EXPECT_FLOAT_EQ(Bar(w), 0.0f);
}

struct CountdownText {
  int64_t dt;
  const char* shown;
};
void PrintTo(const CountdownText& c, std::ostream* os) { *os << c.dt << " s"; }
class PowerCountdownText : public EnergyFixture, public ::testing::WithParamInterface<CountdownText> {};

TEST_P(PowerCountdownText, MinutesAndSecondsNeverHours) {
  PowerTimeManager* w = Widget();
  w->UpdateTimeLabel(GetParam().dt);
  EXPECT_EQ(Countdown(w), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, PowerCountdownText,
                         ::testing::Values(CountdownText{900, "15:00"}, CountdownText{59, "00:59"},
                                           CountdownText{6000, "100:00"}, CountdownText{0, "hidden"}));

TEST_F(PowerTimeManagerTest, AddButtonOpensTheVideoDialogWhileVideosAreLeft) {
  SetEnergy(2, 2);
  PowerTimeManager* w = Widget();
  WatchedToday(19);
  w->btnAddPower->Click();
  engine::GameObject* d = OpenDialog("AddPowerLayer");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->GetComponent<OutOfPowerLayer>()->type, 2);
  EXPECT_EQ(OpenDialog("OutOfTimesLayer"), nullptr);
}

TEST_F(PowerTimeManagerTest, AddButtonOpensTheNoVideosDialogAfterTwentyVideos) {
  SetEnergy(2, 2);
  PowerTimeManager* w = Widget();
  WatchedToday(20);
  w->btnAddPower->Click();
  EXPECT_NE(OpenDialog("OutOfTimesLayer"), nullptr);
  EXPECT_EQ(OpenDialog("AddPowerLayer"), nullptr);
}

TEST_F(PowerTimeManagerTest, VideosOfYesterdayDoNotCountToday) {
  PowerTimeManager* w = Widget();
  WatchedToday(20);
  h.clock->SetUnixSeconds(kNow + 16 * 3600);  // 16:00 UTC: a new UTC+8 day
  w->OnClickAddPower();
  EXPECT_NE(OpenDialog("AddPowerLayer"), nullptr);
}

TEST_F(PowerTimeManagerTest, NewestWidgetIsTheInstanceAndAGoneOneLeavesNoHook) {
  PowerTimeManager* first = Widget();
  PowerTimeManager* second = Widget();
  EXPECT_EQ(PowerTimeManager::instance.Get(), second);
  engine::Destroy(second->gameObject());
  h.Step();
  EXPECT_EQ(PowerTimeManager::instance.Get(), nullptr);  // a weak handle: reads null, never dangles
  (void)first;

  // With no energy timer the setter stores a drop without stamping the recovery start.
  engine::Destroy(first->gameObject());
  h.Step();
  GameManager::SetPlayerPower(24);
  EXPECT_EQ(PlayerInfo::GetRecoverStartTime(), -1);
  EXPECT_EQ(GameManager::PlayerPower(), 24);
}

TEST_F(PowerTimeManagerTest, WidgetOnTheShellTemplateShowsEnergyAndCountdown) {
  GameManager::SetPlayerPower(22);
  GameManager::SetPlayerPowerDisplay(22);
  PlayerInfo::SetRevocerStartTime(static_cast<int>(kNow - 60));
  engine::GameObject* shell = engine::Instantiate("Shell");
  ASSERT_NE(shell, nullptr);
  engine::GameObject* top = shell->Find("TopPanel");
  ASSERT_NE(top, nullptr);
  top->SetActive(true);
  PowerTimeManager* w = shell->GetComponentInChildren<PowerTimeManager>();
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(PowerTimeManager::instance.Get(), w);
  ASSERT_TRUE(w->powerNums && w->timeText && w->powerBar && w->btnAddPower) << "a widget field is not bound";
  EXPECT_EQ(Figure(w), "22");
  EXPECT_EQ(Countdown(w), "14:00");
  EXPECT_NEAR(Bar(w), 22.0f / 25.0f, 1e-6);
}

// Past 2038-01-19 the recovery start no longer fits 32 bits: it is stored and counted as 64-bit, and a
// start written by an older build as a 32-bit number reads the same.
class PowerTimeManagerAfter2038 : public PowerTimeManagerTest {};

TEST_F(PowerTimeManagerAfter2038, EnergyRecoversAndRunsOutPast2038) {
  const int64_t later = int64_t{1} << 31;  // 2038-01-19 03:14:08 UTC
  h.clock->SetUnixSeconds(later + 100);
  GameManager::SetPlayerPowerDisplay(25);
  PowerTimeManager* w = Widget();
  GameManager::SetPlayerPower(24);
  GameManager::SetPlayerPowerDisplay(24);
  EXPECT_EQ(PlayerInfo::GetRecoverStartTime(), later + 100);
  EXPECT_EQ(engine::PlayerPrefs::GetString("PowerRecoverStartTime"), std::to_string(later + 100)) << "decimal text";
  EXPECT_EQ(Countdown(w), "15:00");
  Run(901.0);
  EXPECT_EQ(GameManager::PlayerPower(), 25);

  engine::PlayerPrefs::SetInt("PowerRecoverStartTime", 1767225600);  // an older build's row
  EXPECT_EQ(PlayerInfo::GetRecoverStartTime(), 1767225600);
}

TEST_F(PowerTimeManagerAfter2038, NegativeStoredEnergyReadsAsZeroAndTheStoreSaysSo) {
  engine::PlayerPrefs::SetInt("PlayerPower", -5);
  EXPECT_EQ(GameManager::PlayerPower(), 0);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("PlayerPower"), 0);
  PowerTimeManager* w = Widget();
  EXPECT_EQ(Figure(w), std::to_string(GameManager::PlayerPowerDisplay()));
}

}  // namespace
}  // namespace energytest
