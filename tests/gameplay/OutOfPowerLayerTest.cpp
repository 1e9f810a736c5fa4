// The energy dialogs as the player meets them: what they show, a video that pays, one that does not,
// declining, and the daily limit of twenty energy videos.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/core/GameObject.h"
#include "state/EnergyFixture.h"
#include "state/G_Configs.h"
#include "gameplay/OutOfPowerLayer.h"
#include "gameplay/OutOfTimesLayer.h"

namespace energytest {
namespace {

// Plays the energy dialogs through DialogLayerManager and their own buttons. A test sets the
// energy and the videos watched through the fixture, opens a dialog, clicks, and then reads
// GameManager, PlayerInfo and the sent events. The pending yes and no actions live in the shared
// manager and are cleared when a dialog goes, so a test sets them again for each dialog whose
// actions it counts.
class OutOfPowerLayerTest : public EnergyFixture {
 protected:
  // Opens `name` as its openers do and lets its first frame run.
  OutOfPowerLayer* Open(const std::string& name, int type) {
    engine::GameObject* go = DialogLayerManager::intance->CreateLayerByName(name);
    EXPECT_NE(go, nullptr) << name;
    // An ASSERT cannot be used in a function that returns a value, and EXPECT does not stop it.
    // Null is therefore returned, and the callers assert on it.
    if (!go) return nullptr;
    OutOfPowerLayer* l = go->GetComponent<OutOfPowerLayer>();
    EXPECT_NE(l, nullptr) << name << " carries no OutOfPowerLayer";
    // Init comes before the first frame. Its type ends the event names: 1 gives power_ad_trigger_1
    // and 2 gives power_ad_watch_2.
    if (l) l->Init(type);
    h.Step();
    return l;
  }
  static std::string Text(engine::GameObject* dialog, const std::string& path) {
    engine::GameObject* o = dialog->Find(path);
    auto* t = o ? o->GetComponent<engine::UIText>() : nullptr;
    // A missing object or label comes back as a text naming the path, so the failed comparison
    // says what was not found instead of crashing.
    return t ? t->text : "<no label at " + path + ">";
  }
  // Records which pending action ran.
  void PendingActions() {
    DialogLayerManager::intance->onYesClick = [this] { ++yes; };
    DialogLayerManager::intance->onNoClick = [this] { ++no; };
  }
  // Videos pay at once: the ad facade's debug shortcut (a real rewarded request, no video shown).
  static void VideosPayAtOnce() {
    GameConst::IsDebug = true;
    GameConst::NoAd = true;
  }
  // Counters and not flags, so an action that ran twice shows as 2.
  int yes = 0, no = 0;
};

struct Shown {
  int watched;
  const char* label;
};
// GoogleTest finds this by the type of its argument and uses it to describe the parameter in its
// reports, which would otherwise show raw bytes.
void PrintTo(const Shown& c, std::ostream* os) { *os << c.watched << " watched"; }
class OutOfPowerShown : public OutOfPowerLayerTest, public ::testing::WithParamInterface<Shown> {};

TEST_P(OutOfPowerShown, OffersTenEnergyAndTheVideosLeftToday) {
  // The day's count is set before the dialog opens. The label shows 20 less that count, so 7
  // watched reads 13/20.
  WatchedToday(GetParam().watched);
  OutOfPowerLayer* l = Open("AddPowerLayer", 2);
  ASSERT_NE(l, nullptr);
  EXPECT_TRUE(Sent("show_get_power"));
  EXPECT_EQ(l->powerNums->text, "+10");
  EXPECT_EQ(l->videoTimes->text, GetParam().label);
}

INSTANTIATE_TEST_SUITE_P(Cases, OutOfPowerShown,
                         ::testing::Values(Shown{0, "Tonton video (20/20)"}, Shown{7, "Tonton video (13/20)"},
                                           Shown{19, "Tonton video (1/20)"}));

TEST_F(OutOfPowerLayerTest, TemplatesShowTheirTextsFromTheTable) {
  OutOfPowerLayer* out = Open("OutOfPower", 1);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(Text(out->gameObject(), "Bg/Title"), "Energi habis!");
  EXPECT_EQ(Text(out->gameObject(), "Bg/btnLater"), "Nanti saja");
  OutOfPowerLayer* add = Open("AddPowerLayer", 2);
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(Text(add->gameObject(), "Bg/Title"), "Tambah Energi");
  // Not created through Open, which expects an OutOfPowerLayer on the dialog and would fail here.
  engine::GameObject* times = DialogLayerManager::intance->CreateLayerByName("OutOfTimesLayer");
  ASSERT_NE(times, nullptr);
  h.Step();
  EXPECT_EQ(Text(times, "Bg/Title"), "Video hari ini habis");
  EXPECT_EQ(Text(times, "Bg/btnOk/Label"), "OKE");
}

TEST_F(OutOfPowerLayerTest, PaidVideoGivesTenEnergyRunsTheConfirmActionAndCloses) {
  PowerTimeManager* w = Widget();
  SetEnergy(0, 0);
  WatchedToday(3);
  OutOfPowerLayer* l = Open("OutOfPower", 1);
  ASSERT_NE(l, nullptr);
  PendingActions();
  // Must come before the click, because the payment happens inside it: the checks that follow run
  // before another frame is stepped.
  VideosPayAtOnce();

  l->btnWatch->Click();

  EXPECT_EQ(GameManager::PlayerPower(), 10);
  EXPECT_EQ(GameManager::PlayerPowerDisplay(), 10);
  EXPECT_EQ(Figure(w), "10");
  EXPECT_EQ(PlayerInfo::GetCurrentDayVideoTimes(), 4);
  EXPECT_TRUE(Sent("power_ad_trigger_1"));
  EXPECT_TRUE(Sent("power_ad_watch_1"));
  EXPECT_EQ(yes, 1);
  EXPECT_EQ(no, 0);
  // The payment and the action are done by now, but the dialog itself is looked up after a frame,
  // when its removal has taken effect.
  h.Step();
  EXPECT_EQ(OpenDialog("OutOfPower"), nullptr);
  // Going, the dialog cleared both pending actions: a later dialog does not inherit them.
  EXPECT_FALSE(DialogLayerManager::intance->onYesClick);
  EXPECT_FALSE(DialogLayerManager::intance->onNoClick);
}

TEST_F(OutOfPowerLayerTest, PaidVideoAddsToEnergyAboveTheCap) {
  // Stored and displayed energy start one apart. Ten goes onto each, giving 32 and 31, so neither
  // is copied from the other or cut at the cap.
  SetEnergy(22, 21);
  OutOfPowerLayer* l = Open("AddPowerLayer", 2);
  ASSERT_NE(l, nullptr);
  VideosPayAtOnce();
  l->btnWatch->Click();
  EXPECT_EQ(GameManager::PlayerPower(), 32);
  EXPECT_EQ(GameManager::PlayerPowerDisplay(), 31);
  EXPECT_TRUE(Sent("power_ad_watch_2"));
}

TEST_F(OutOfPowerLayerTest, VideoThatDoesNotPayChangesNothing) {
  SetEnergy(0, 0);
  OutOfPowerLayer* l = Open("OutOfPower", 1);
  ASSERT_NE(l, nullptr);
  PendingActions();
  // No ad source has a video: the facade refuses (the player sees its toast).
  l->btnWatch->Click();
  // Gives a dialog that had wrongly closed a frame to disappear, so that finding it open below
  // proves something.
  h.Step();
  // The trigger event goes out with the tap, while the watch event needs a paid video.
  EXPECT_TRUE(Sent("power_ad_trigger_1"));
  EXPECT_FALSE(Sent("power_ad_watch_1"));
  EXPECT_EQ(GameManager::PlayerPower(), 0);
  EXPECT_EQ(GameManager::PlayerPowerDisplay(), 0);
  EXPECT_EQ(PlayerInfo::GetCurrentDayVideoTimes(), 0);
  EXPECT_EQ(yes + no, 0);
  EXPECT_NE(OpenDialog("OutOfPower"), nullptr);
}

TEST_F(OutOfPowerLayerTest, LaterAndTheCloseButtonDeclineOnce) {
  for (const char* button : {"Bg/btnLater", "Bg/btnClose"}) {
    SCOPED_TRACE(button);
    // The fixture's counters live through both rounds, so they start again for each button.
    yes = no = 0;
    OutOfPowerLayer* l = Open("OutOfPower", 1);
    ASSERT_NE(l, nullptr);
    PendingActions();
    engine::Button* b = l->gameObject()->Find(button)->GetComponent<engine::Button>();
    b->Click();
    b->Click();  // a second tap in the same frame changes nothing
    EXPECT_EQ(no, 1);
    EXPECT_EQ(yes, 0);
    h.Step();
    EXPECT_EQ(OpenDialog("OutOfPower"), nullptr);
    EXPECT_FALSE(DialogLayerManager::intance->onNoClick);
    // This test does not set the energy, so 25 is what it started with and declining must leave it
    // there.
    EXPECT_EQ(GameManager::PlayerPower(), 25);
  }
}

TEST_F(OutOfPowerLayerTest, TwentiethVideoOfTheDayIsAllowedTheTwentyFirstIsNot) {
  SetEnergy(0, 0);
  PowerTimeManager* w = Widget();
  WatchedToday(19);
  VideosPayAtOnce();

  // The widget's add button picks the dialog by the videos left: with 19 watched it opens
  // AddPowerLayer, with 20 OutOfTimesLayer.
  w->btnAddPower->Click();
  engine::GameObject* add = OpenDialog("AddPowerLayer");
  ASSERT_NE(add, nullptr);
  // The button opened this dialog and not Open, so the test runs its first frame itself before
  // reading the label.
  h.Step();
  EXPECT_EQ(add->GetComponent<OutOfPowerLayer>()->videoTimes->text, "Tonton video (1/20)");
  add->GetComponent<OutOfPowerLayer>()->btnWatch->Click();
  h.Step();
  EXPECT_EQ(PlayerInfo::GetCurrentDayVideoTimes(), 20);
  EXPECT_EQ(GameManager::PlayerPower(), 10);
  EXPECT_EQ(OpenDialog("AddPowerLayer"), nullptr);

  // Energy spent again: the add button now leads to the no-videos dialog only.
  SetEnergy(0, 0);
  w->OnClickAddPower();
  h.Step();
  EXPECT_EQ(OpenDialog("AddPowerLayer"), nullptr);
  engine::GameObject* times = OpenDialog("OutOfTimesLayer");
  ASSERT_NE(times, nullptr);
  // A count of one rules out any other dialog open behind it.
  EXPECT_EQ(DialogCount(), 1);

  // Its OK closes it and nothing is paid.
  times->GetComponent<OutOfTimesLayer>()->btnOk->Click();
  h.Step();
  EXPECT_EQ(OpenDialog("OutOfTimesLayer"), nullptr);
  EXPECT_EQ(GameManager::PlayerPower(), 0);
  EXPECT_EQ(PlayerInfo::GetCurrentDayVideoTimes(), 20);
}

TEST_F(OutOfPowerLayerTest, OutOfTimesOkRunsItsCallbackOnceThenCloses) {
  engine::GameObject* go = DialogLayerManager::intance->CreateLayerByName("OutOfTimesLayer");
  ASSERT_NE(go, nullptr);
  OutOfTimesLayer* l = go->GetComponent<OutOfTimesLayer>();
  ASSERT_NE(l, nullptr);
  int ok = 0;
  l->clickOkCallBack = [&] { ++ok; };
  h.Step();
  l->btnOk->Click();
  // The dialog still exists in this frame, so a second click reaches it and must not run the
  // callback again.
  l->btnOk->Click();
  EXPECT_EQ(ok, 1);
  h.Step();
  EXPECT_EQ(OpenDialog("OutOfTimesLayer"), nullptr);
}

}  // namespace
}  // namespace energytest
