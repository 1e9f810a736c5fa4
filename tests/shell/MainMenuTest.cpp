// The home screen on the game's own HomeScene (with a stand-in game scene): the Play button's energy
// rules, the level label and top bar, the cash-out button's two events, the daily automatic check-in,
// and the live online-box, check-in and cash-out pointer states.
#include <gtest/gtest.h>

#include "backend/ABTestManager.h"
#include "engine/core/GameObject.h"
#include "engine/scene/Animator.h"
#include "engine/scene/UIImage.h"
#include "engine/scene/UIText.h"
#include "engine/ui/Button.h"
#include "shell/GeneralFunction.h"
#include "shell/MainMenu.h"
#include "shell/ShellTestKit.h"
#include "state/GCache.h"
#include "state/GameManager.h"
#include "state/LocalDataTool.h"
#include "gameplay/OutOfPowerLayer.h"
#include "rewards/OnlineBoxController.h"
#include "state/PlayerInfo.h"
#include "ui/DialogLayerManager.h"
#include "foundation/EventConst.h"
#include "foundation/GameTools.h"

using namespace shelltest;

namespace {

struct BoxState {
  int leftTime, currentMax, boxesToday;
};

class Home : public ShellWorld {
 protected:
  Home() {
    scratch.Scene("GameScene", json::array({Ui("StandInGame")}));
    scratch.MirrorGameContent();
    UseScratch();
  }
  void Open(const std::string& group = "B") {
    LocalDataTool::SetString(std::string("AB_") + ABTestManager::Name(ABType::Sign), group);
    std::string error;
    ASSERT_TRUE(h.world->LoadSceneNow("HomeScene", &error)) << error;
    menu = MainMenu::intance.Get();
    ASSERT_NE(menu, nullptr);
    h.Step();  // Start
  }
  // Stored energy `p`, its recovery just begun (so the energy timer does not refill it meanwhile).
  void Energy(int p) {
    GameManager::SetPlayerPower(p);
    PlayerInfo::SetRevocerStartTime(static_cast<int>(GameTools::GetCurrentTimestamp()));
  }
  engine::GameObject* At(const std::string& path) {
    engine::Transform* t = menu->transform()->Find(path);
    EXPECT_NE(t, nullptr) << path;
    return t ? t->gameObject() : nullptr;
  }
  engine::GameObject* Layer(const std::string& name) {
    engine::Transform* t = DialogLayerManager::intance->transform()->Find(name);
    return t ? t->gameObject() : nullptr;
  }
  std::string Today() { return std::to_string(GameTools::GetTimeStampStart()); }
  // The online box as its countdown stands: seconds left, the full length, boxes opened today.
  static OnlineBoxController* Box(BoxState s) {
    OnlineBoxController* box = OnlineBoxController::Instance();
    box->leftTime = s.leftTime;
    box->currentMax = s.currentMax;
    box->dailyBoxCount = s.boxesToday;
    return box;
  }

  EventLog events;
  MainMenu* menu = nullptr;
};

struct PlayCase {
  int power;
  int videosToday;
  const char* opens;  // a dialog's name, or "GameScene"
};

class PlayButton : public Home, public ::testing::WithParamInterface<PlayCase> {};

// The stored energy and the day's video count are in place before the scene loads; one frame after
// the click lets the scene change or the dialog appear.
TEST_P(PlayButton, FollowsTheEnergyRules) {
  const PlayCase& c = GetParam();
  Energy(c.power);
  for (int i = 0; i < c.videosToday; ++i) PlayerInfo::AddCurrentDayVideoTimes();
  Open();
  events.names.clear();
  menu->OnPlayClick();
  h.Step();
  const std::string opens = c.opens;
  if (opens == "GameScene") {
    EXPECT_EQ(h.world->ActiveSceneName(), "GameScene");
    return;
  }
  EXPECT_EQ(h.world->ActiveSceneName(), "HomeScene");
  // A refused Play may send "show_get_power" or nothing; a "start_game" in the log fails the case.
  EXPECT_TRUE(events.names.empty() || events.names == std::vector<std::string>{"show_get_power"});
  engine::GameObject* layer = Layer(opens);
  ASSERT_NE(layer, nullptr) << opens;
  // The two dialogs exclude each other, so the one not expected must be absent.
  EXPECT_EQ(Layer(opens == "OutOfPower" ? "OutOfTimesLayer" : "OutOfPower"), nullptr);
  if (opens == "OutOfPower") {
    ASSERT_NE(layer->GetComponent<OutOfPowerLayer>(), nullptr);
    EXPECT_EQ(layer->GetComponent<OutOfPowerLayer>()->type, 1);
  }
}

// With no energy the day's video count decides: 19 still gives OutOfPower, 20 gives
// OutOfTimesLayer. With one unit of energy the count no longer matters, so {1, 20} reaches the
// game.
INSTANTIATE_TEST_SUITE_P(Energy, PlayButton,
                         ::testing::Values(PlayCase{0, 19, "OutOfPower"}, PlayCase{0, 20, "OutOfTimesLayer"},
                                           PlayCase{0, 0, "OutOfPower"}, PlayCase{1, 20, "GameScene"},
                                           PlayCase{25, 0, "GameScene"}));

// No frame is stepped after the click, so the events, their order and the cleared flag must be in
// place when OnPlayClick returns.
TEST_F(Home, PlaySendsItsEventsInOrderAndClearsTheRestartFlag) {
  Energy(1);
  LocalDataTool::SetBool("isrestart_game", true);
  Open();
  events.names.clear();
  menu->OnPlayClick();
  EXPECT_EQ(events.names, (std::vector<std::string>{"start_game", "inter_page_GameUI", "game_begin"}));
  EXPECT_FALSE(LocalDataTool::GetBool("isrestart_game"));
  EXPECT_EQ(GameManager::PlayerPower(), 1);  // Play itself takes no energy
}

// Goes through pointer input at the button's position instead of calling OnPlayClick, so hit
// testing and the button's wiring are covered too. Energy 5 keeps the energy rules from refusing
// the click.
TEST_F(Home, ATapOnThePlayButtonOfTheScreenStartsTheGame) {
  InstallInput();
  Energy(5);
  Open();
  engine::Vec2 at = At("BaseScreen/btn_play")->transform()->position();
  Tap(at);
  h.Step();
  EXPECT_EQ(h.world->ActiveSceneName(), "GameScene");
}

TEST_F(Home, ATapOnTheCheckInButtonOpensThePanel) {
  InstallInput();
  Open("B");
  auto* panel = engine::GameObject::Create("SignLayer");
  panel->SetActive(false);
  GeneralFunction::intance->signLayer = panel->transform();
  events.names.clear();
  Tap(At("BaseScreen/Btns/btn_sign")->transform()->position());
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_EQ(events.names, (std::vector<std::string>{"day7_click"}));
}

TEST_F(Home, StartShowsTheLevelAndTheTopBar) {
  GameManager::SetLevel(7);
  Open();
  EXPECT_EQ(menu->levelLabel->text, "Level:7");
  EXPECT_TRUE(GeneralFunction::intance->TopPanel()->activeSelf());
}

// Clicking the Button component runs whatever is attached to it. The exact list pins two sends for
// one tap, so dropping either of them fails the test.
TEST_F(Home, OneTapOnTheCashOutButtonSendsItsEventTwiceAndOpensTheScreen) {
  Open();
  auto* screen = engine::GameObject::Create("RedeemLayer");
  screen->SetActive(false);
  GeneralFunction::intance->redeemLayer = screen->transform();
  events.names.clear();
  At("BaseScreen/Btns/redeem_btn")->GetComponent<engine::Button>()->Click();
  EXPECT_EQ(events.names, (std::vector<std::string>{"cashout_click", "cashout_click"}));
  EXPECT_TRUE(screen->activeSelf());
}

// Just the first event is pinned; others may follow it.
TEST_F(Home, TheOfferwallButtonSendsItsEvent) {
  Open();
  events.names.clear();
  At("BaseScreen/btn_adjoe")->GetComponent<engine::Button>()->Click();
  ASSERT_FALSE(events.names.empty());
  EXPECT_EQ(events.names[0], "Adjoe_click");
}

// The daily automatic check-in: a panel stand-in shows whether it opened.
struct AutoSignCase {
  const char* what;
  const char* group;
  bool enteredGameToday;
  bool openedToday;
  int signDays;
  bool opens;
};

class AutoSign : public Home, public ::testing::WithParamInterface<AutoSignCase> {};

TEST_P(AutoSign, OpensAtMostOnceADayHalfASecondIn) {
  const AutoSignCase& c = GetParam();
  if (c.enteredGameToday) LocalDataTool::SetBool("daily_entergame_" + Today(), true);
  if (c.openedToday) LocalDataTool::SetBool("daily_signtips_" + Today(), true);
  LocalDataTool::SetInt("user_sign_days", c.signDays);
  Open(c.group);
  auto* panel = engine::GameObject::Create("SignLayer");
  panel->SetActive(false);
  GeneralFunction::intance->signLayer = panel->transform();
  h.StepSeconds(0.4);
  EXPECT_FALSE(panel->activeSelf()) << c.what;
  h.StepSeconds(0.2);
  EXPECT_EQ(panel->activeSelf(), c.opens) << c.what;
  // Opening must also store today's flag, which blocks a second opening. A case that does not open
  // must leave the flag as it was: set in the "already opened today" row, unset in the other
  // closed rows.
  EXPECT_EQ(LocalDataTool::GetBool("daily_signtips_" + Today()), c.opens || c.openedToday) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Days, AutoSign,
    ::testing::Values(AutoSignCase{"group B, first visit today", "B", false, false, 0, true},
                      AutoSignCase{"already in the game scene today", "B", true, false, 0, false},
                      AutoSignCase{"already opened today", "B", false, true, 2, false},
                      AutoSignCase{"check-in finished for good", "B", false, false, 7, false},
                      AutoSignCase{"group A", "A", false, false, 0, false}));

// The flag is stored under the old day's key before the clock moves 24 hours, so the new day's key
// is still unset when the scene loads.
TEST_F(Home, TheNextDayItOpensAgain) {
  LocalDataTool::SetBool("daily_signtips_" + Today(), true);
  h.clock->AdvanceMillis(24LL * 3600 * 1000);
  Open("B");
  auto* panel = engine::GameObject::Create("SignLayer");
  panel->SetActive(false);
  GeneralFunction::intance->signLayer = panel->transform();
  h.StepSeconds(0.6);
  EXPECT_TRUE(panel->activeSelf());
}

// The online-box button from the online box's state.
struct BoxCase {
  const char* what;
  BoxState state;
  const char* text;
  bool canGet;
  bool bg, ring, openBox;
  float fill;
};

class OnlineButton : public Home, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(OnlineButton, DrawsTheCountdownClaimOrTomorrow) {
  const BoxCase& c = GetParam();
  OnlineBoxController* box = Box(c.state);
  Open("B");
  EventCenter::Get().Dispatch(EventConst::UpdateOnlineBox);
  EXPECT_EQ(menu->online.text_time->text, c.text) << c.what;
  EXPECT_EQ(menu->onlineCanGet, c.canGet);
  EXPECT_EQ(menu->online.img_onlinebg->gameObject()->activeSelf(), c.bg);
  EXPECT_EQ(menu->online.img_onlinebox->gameObject()->activeSelf(), c.ring);
  EXPECT_EQ(menu->online.onlineSpine->gameObject()->activeSelf(), c.openBox);
  if (c.ring) {
    EXPECT_NEAR(menu->online.img_onlinebox->fillAmount, c.fill, 1e-5);
  }
  events.names.clear();
  menu->OnClickOnline();
  EXPECT_EQ(box->gold != -1, c.canGet) << "the ready box is rolled and its dialog opened";
  const std::vector<std::string> sent =
      c.canGet ? std::vector<std::string>{"countdown_click", "countdown_reward"} : std::vector<std::string>{};
  EXPECT_EQ(events.names, sent);
}

INSTANTIATE_TEST_SUITE_P(
    States, OnlineButton,
    ::testing::Values(BoxCase{"counting", {75, 90, 0}, "01:15", false, true, true, false, 15.0f / 90},
                      BoxCase{"ready", {0, 60, 1}, "Klaim", true, false, false, true, 1},
                      BoxCase{"all boxes opened today", {0, 600, 20}, "Besok", false, true, false, false, 0}));

TEST_F(Home, InGroupATheOnlineButtonIsLeftAsItWas) {
  Box({0, 30, 0});
  Open("A");
  const std::string before = menu->online.text_time->text;
  EventCenter::Get().Dispatch(EventConst::UpdateOnlineBox);
  EXPECT_EQ(menu->online.text_time->text, before);
  EXPECT_FALSE(menu->onlineCanGet);
}

// The dot and the animator state change together: "2" while today's check-in is open, "1" once it
// is done. No frame is needed in between, as the dispatched event updates both.
TEST_F(Home, TheCheckInButtonShowsItsDotUntilTodaysCheckIn) {
  Open("B");
  engine::GameObject* dot = At("BaseScreen/Btns/btn_sign/redpoint");
  EXPECT_TRUE(dot->activeSelf());
  EXPECT_EQ(menu->signSpine->currentState(), "2");
  GCache::TodaySign(10);  // dispatches UpdateSign
  EXPECT_FALSE(dot->activeSelf());
  EXPECT_EQ(menu->signSpine->currentState(), "1");
}

TEST_F(Home, TheCashOutPointerFollowsTheCashOutRules) {
  // Day 1 with ten videos: the new player's tier once the tokens are there.
  GCache::SetIsOrganic(true);
  PlayerInfo::SetUserLoginDays(1);
  GCache::AddDailyAds(10);
  GameManager::SetGold(0);
  Open();
  EXPECT_FALSE(menu->redeemGuide->gameObject()->activeSelf());
  GameManager::SetGold(30000);  // dispatches UpdateRedeem
  EXPECT_TRUE(menu->redeemGuide->gameObject()->activeSelf());
}

TEST_F(Home, TheTutorialHandShowsWhenAsked) {
  Open();
  EXPECT_FALSE(menu->guideHand->activeSelf());
  menu->TriggerGuideHand();
  EXPECT_TRUE(menu->guideHand->activeSelf());
}

}  // namespace
