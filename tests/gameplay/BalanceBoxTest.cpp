// The balance box: pickups fly into it, "+" labels float up, a won level banks it (times the dialog's
// multiple), a restart or a return home empties it; and the top bar's reward flights.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/scene/Animator.h"
#include "engine/scene/Canvas.h"
#include "engine/scene/UIText.h"
#include "gameplay/BalanceBox.h"
#include "engine/store/PlayerPrefs.h"
#include "gameplay/BalancePanel.h"
#include "gameplay/FloatNumAttr.h"
#include "gameplay/WorldUnits.h"
#include "harness/Harness.h"
#include "state/GameManager.h"

namespace {

// Holds one live box on a bare canvas for each test. The box amounts are static, so they outlive
// both the box object and a test, and the fixture clears them at both ends. The raw pointers are
// views into the world: a test that destroys the box must not touch them afterwards.
class BalanceBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Cleared before the box is built, so its first drawing of the labels shows 0 and not an
    // earlier test's amounts.
    BalanceBox::ClearBalance();
    canvas = engine::GameObject::Create("Canvas", nullptr, true);
    canvas->AddComponent<engine::Canvas>();
    boxObj = engine::Content::InstantiateOrThrow("BalanceBox", canvas->transform());
    h.Step();
    box = boxObj->GetComponent<BalanceBox>();
    // A fatal failure in SetUp makes googletest skip the test body, so no test runs with a null
    // box.
    ASSERT_NE(box, nullptr);
  }
  void TearDown() override { BalanceBox::ClearBalance(); }

  // Looked up by child name on each call, so the template must keep direct children called
  // "floating" and "flying".
  engine::Transform* Floating() const { return boxObj->transform()->Find("floating"); }
  engine::Transform* Flying() const { return boxObj->transform()->Find("flying"); }
  std::string GoldLabel() const { return box->currentGoldText->text; }
  std::string MoneyLabel() const { return box->currentMoneyText->text; }

  // Steps `seconds`, collecting the text of every floating label that appears.
  std::vector<std::string> CollectLabels(double seconds) {
    std::vector<std::string> texts;
    // A label stays for many frames and is met again on each of them; the set lets it be reported
    // once. The set starts empty in each call, so a label still floating from an earlier call
    // would be reported again.
    std::set<const engine::Object*> seen;
    // The product is cut to whole steps: 1.5 s gives 90.
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      h.Step();
      // The insert comes before the text lookup, so the texts are in order of first appearance and
      // each is read only on the frame its label was first seen.
      for (engine::Transform* c : Floating()->children())
        if (seen.insert(c).second)
          if (auto* t = c->gameObject()->GetComponentInChildren<engine::UIText>(true)) texts.push_back(t->text);
    }
    return texts;
  }

  engine::test::Harness h;
  engine::GameObject* canvas = nullptr;
  engine::GameObject* boxObj = nullptr;
  BalanceBox* box = nullptr;
};

}  // namespace

TEST_F(BalanceBoxTest, BecomesTheInstanceAndDrawsTheBoxEmpty) {
  EXPECT_EQ(BalanceBox::instance.Get(), box);
  EXPECT_EQ(GoldLabel(), "0");
  // The money label carries the currency sign even at zero, while the gold label is the bare
  // number.
  EXPECT_EQ(MoneyLabel(), FloatNumAttr::CurrencySign() + "0");
  EXPECT_EQ(box->currentClip, "auto");
}

// Timeline: the pickups come at 0 s and 0.3 s, the early check at 0.6 s. Their labels are due
// about 0.7 s after each, at 0.7 s and 1.0 s, and collecting from 0.6 s to 1.6 s covers both.
TEST_F(BalanceBoxTest, TwoGoldPickupsCloseTogetherEachFloatTheirOwnLabel) {
  // The setter takes the new total, not the gain; the floating label shows the difference. Here 0
  // to 120 gives "+120", and the next call, 120 to 260, gives "+140".
  BalanceBox::inboxGolds(BalanceBox::inboxGolds() + 120);
  h.StepSeconds(0.3);
  BalanceBox::inboxGolds(BalanceBox::inboxGolds() + 140);
  // The stored amount changes at once and only the drawing lags, so code that reads the amount
  // need not wait for the flight. Both spellings, inboxGolds and inBoxGolds, reach the same
  // amount.
  EXPECT_EQ(BalanceBox::inBoxGolds(), 260);
  EXPECT_EQ(GoldLabel(), "0") << "the box labels wait for the pickup's flight";
  h.StepSeconds(0.3);
  EXPECT_TRUE(Floating()->children().empty()) << "no label before 0.7 s";
  const auto labels = CollectLabels(1.0);
  // Comparing the whole list also rules out one merged "+260" and a label that shows twice.
  EXPECT_EQ(labels, (std::vector<std::string>{"+120", "+140"}));
  EXPECT_EQ(GoldLabel(), "260");
  h.StepSeconds(1.5);
  EXPECT_TRUE(Floating()->children().empty()) << "floating labels remove themselves";
}

// The pop-up and the box write a cash amount alike: its digits, no trailing zeros.
TEST_F(BalanceBoxTest, AMoneyPickupShowsTheAmountAsTheBoxWritesIt) {
  BalanceBox::inboxMoneys(BalanceBox::inboxMoneys() + 0.05f);
  const auto labels = CollectLabels(1.0);
  EXPECT_EQ(labels, (std::vector<std::string>{"+" + FloatNumAttr::CurrencySign() + "0,05"}));
  EXPECT_EQ(MoneyLabel(), FloatNumAttr::CurrencySign() + "0,05");
  h.StepSeconds(1.0);  // the first label is gone
  BalanceBox::inboxMoneys(BalanceBox::inboxMoneys() + 0.05f);
  EXPECT_EQ(CollectLabels(1.0), (std::vector<std::string>{"+" + FloatNumAttr::CurrencySign() + "0,05"}));
  EXPECT_EQ(MoneyLabel(), FloatNumAttr::CurrencySign() + "0,1");
  h.StepSeconds(1.0);
  BalanceBox::inboxMoneys(BalanceBox::inboxMoneys() + 0.005f);
  EXPECT_EQ(CollectLabels(1.0), (std::vector<std::string>{"+" + FloatNumAttr::CurrencySign() + "0,005"}));
}

TEST_F(BalanceBoxTest, GetBalanceTwiceBanksDoubleAndEmptiesTheBoxQuietly) {
  BalanceBox::inboxGolds(260);
  BalanceBox::inboxMoneys(0.1f);
  // Without this wait the labels still due from the two setters would appear later and fail the
  // last check, which expects no label after banking.
  h.StepSeconds(2.5);  // the pickups' labels come and go
  // The expected values are built from the balances read here, so the test does not depend on what
  // the player starts with.
  const int gold0 = GameManager::Gold();
  const float money0 = GameManager::Money();
  BalanceBox::GetBalance(2);
  // 260 x 2 = 520 gold and 0.1 x 2 = 0.2 money. The money check allows for float rounding, the
  // gold check is exact.
  EXPECT_EQ(GameManager::Gold(), gold0 + 520);
  EXPECT_NEAR(GameManager::Money(), money0 + 0.2f, 0.0005f);
  EXPECT_EQ(BalanceBox::inBoxGolds(), 0);
  EXPECT_EQ(BalanceBox::inboxMoneys(), 0.0f);
  // The labels are read with no step in between, so banking must redraw them at once instead of
  // waiting as a pickup does.
  EXPECT_EQ(GoldLabel(), "0");
  EXPECT_EQ(MoneyLabel(), FloatNumAttr::CurrencySign() + "0");
  EXPECT_TRUE(CollectLabels(1.5).empty()) << "banking floats no label";
}

TEST_F(BalanceBoxTest, GetBalanceOnceBanksTheBoxAsItIs) {
  BalanceBox::inboxGolds(135);
  BalanceBox::inboxMoneys(0.15f);
  const int gold0 = GameManager::Gold();
  const float money0 = GameManager::Money();
  // With no argument the multiple is 1, so 135 gold and 0.15 money are paid unchanged.
  BalanceBox::GetBalance();
  EXPECT_EQ(GameManager::Gold(), gold0 + 135);
  EXPECT_NEAR(GameManager::Money(), money0 + 0.15f, 0.0005f);
}

TEST_F(BalanceBoxTest, ClearBalanceDropsTheBoxWithoutPaying) {
  BalanceBox::inboxGolds(300);
  BalanceBox::inboxMoneys(0.25f);
  h.StepSeconds(2.0);
  const int gold0 = GameManager::Gold();
  const float money0 = GameManager::Money();
  BalanceBox::ClearBalance();
  EXPECT_EQ(GameManager::Gold(), gold0);
  // Exact float equality is right here: clearing must not write the money balance at all, so there
  // is no rounding to allow for.
  EXPECT_EQ(GameManager::Money(), money0);
  EXPECT_EQ(BalanceBox::inBoxGolds(), 0);
  EXPECT_EQ(BalanceBox::inboxMoneys(), 0.0f);
  EXPECT_EQ(GoldLabel(), "0");
  EXPECT_TRUE(CollectLabels(1.5).empty()) << "an emptied box floats no label";
}

TEST_F(BalanceBoxTest, TheAmountsOutliveTheBoxAndTheNextBoxTakesOver) {
  BalanceBox::inboxGolds(410);
  engine::Destroy(boxObj);
  // Destruction takes effect during a step, so the instance is checked only after one.
  h.Step();
  EXPECT_EQ(BalanceBox::instance.Get(), nullptr) << "a destroyed box is no longer the instance";
  // The setter must work while the instance is null: the sum goes from 410 to 510 with no labels
  // to draw.
  BalanceBox::inboxGolds(BalanceBox::inboxGolds() + 100);  // a pickup with no box on screen
  h.StepSeconds(1.0);
  auto* again = engine::Content::InstantiateOrThrow("BalanceBox", canvas->transform());
  h.Step();
  auto* box2 = again->GetComponent<BalanceBox>();
  EXPECT_EQ(BalanceBox::instance.Get(), box2);
  // The new box draws the full 410 + 100 on its first frame, with no pickup of its own to trigger
  // it.
  EXPECT_EQ(box2->currentGoldText->text, "510");
}

// The first live box keeps the role. If the newcomer took over, the static calls would redraw the
// wrong labels while the first box was still on screen.
TEST_F(BalanceBoxTest, ASecondBoxDoesNotReplaceTheLiveOne) {
  auto* other = engine::Content::InstantiateOrThrow("BalanceBox", canvas->transform());
  h.Step();
  EXPECT_EQ(BalanceBox::instance.Get(), box);
  EXPECT_NE(other->GetComponent<BalanceBox>(), box);
}

TEST_F(BalanceBoxTest, APickupFliesIntoTheBoxWithoutChangingAnyAmount) {
  const engine::Vec2 from{-150, 250};
  // The target constant is in world units and positions are in scene units, hence the factor.
  const engine::Vec2 to = BalanceBox::kFlyTarget * kWorldUnit;
  box->FlyReward(from, ItemType::Gold);
  ASSERT_EQ(Flying()->childCount(), 1);
  engine::Transform* icon = Flying()->GetChild(0);
  EXPECT_EQ(icon->gameObject()->name(), "BalanceGoldIcon");
  EXPECT_NEAR(icon->position().x, from.x, 0.01f);
  EXPECT_NEAR(icon->position().y, from.y, 0.01f);
  // The reference turns false once the icon is destroyed; the raw pointer would dangle after that.
  engine::Ref<engine::Transform> ref(icon);
  engine::Vec2 last = from;
  double landed = -1;
  const double t0 = engine::Time::time();
  // Small frames, so the last place seen before the icon goes is where it landed.
  for (int i = 0; i < 1200 && ref; ++i) {
    // Read before the step, so when the icon vanishes this still holds its place one frame
    // earlier. That last frame of travel is why the landing check allows 4 units.
    last = ref->position();
    h.Step(1.0f / 600);
    if (!ref && landed < 0) landed = engine::Time::time() - t0;
  }
  EXPECT_FALSE(ref) << "the icon is gone once it arrives";
  EXPECT_NEAR(landed, BalanceBox::kFlyTime, 0.01);
  EXPECT_NEAR(last.x, to.x, 4.0f);
  EXPECT_NEAR(last.y, to.y, 4.0f);
  EXPECT_EQ(box->currentClip, "getmoney");
  // The flight is only a picture. Whoever starts it must also add to the amount, or nothing is
  // gained.
  EXPECT_EQ(BalanceBox::inBoxGolds(), 0);
  h.StepSeconds(0.6);
  EXPECT_EQ(box->currentClip, "auto") << "back to idle when the pickup clip ends";
  // The clip name is kept by the box and by its animator, and both must agree.
  auto* anim = box->dragonObj->GetComponent<engine::Animator>();
  ASSERT_NE(anim, nullptr);
  EXPECT_EQ(anim->currentState(), "auto");
}

TEST_F(BalanceBoxTest, MoneyFliesAsANote) {
  box->FlyReward({0, 0}, ItemType::Money);
  ASSERT_EQ(Flying()->childCount(), 1);
  EXPECT_EQ(Flying()->GetChild(0)->gameObject()->name(), "BalanceMoneyIcon");
}

// The box and its labels are moved separately, so both are checked at every stage. One step plus
// 2.8 s is still short of three seconds; another 0.3 s passes it.
TEST_F(BalanceBoxTest, CollectMovesTheBoxToTheMiddleAndBackThreeSecondsLater) {
  // UI objects are placed by their anchored position.
  auto* boxT = static_cast<engine::RectTransform*>(box->box->transform());
  auto* labelsT = static_cast<engine::RectTransform*>(box->currentGoldText->transform()->parent());
  // Compares anchored positions with a small tolerance per axis, since moved values need not be
  // bit-equal.
  auto at = [](engine::RectTransform* t, engine::Vec2 p) {
    return std::fabs(t->anchoredPosition.x - p.x) < 0.01f && std::fabs(t->anchoredPosition.y - p.y) < 0.01f;
  };
  EXPECT_TRUE(at(boxT, BalanceBox::kBoxHome));
  EXPECT_TRUE(at(labelsT, BalanceBox::kLabelsHome));
  box->CollectBalance();
  h.Step();
  EXPECT_EQ(box->currentClip, "static");
  EXPECT_TRUE(at(boxT, BalanceBox::kBoxCollect));
  EXPECT_TRUE(at(labelsT, BalanceBox::kLabelsCollect));
  EXPECT_NE(engine::World::Get().FindByName("BalanceCollectBurst"), nullptr) << "the collect particles play";
  h.StepSeconds(2.8);
  EXPECT_TRUE(at(boxT, BalanceBox::kBoxCollect)) << "still collecting";
  h.StepSeconds(0.3);
  EXPECT_TRUE(at(boxT, BalanceBox::kBoxHome));
  EXPECT_TRUE(at(labelsT, BalanceBox::kLabelsHome));
  EXPECT_EQ(box->currentClip, "auto");
  EXPECT_TRUE(box->box->activeSelf());
}

// ---------------------------------------------------------------- top-bar flights

namespace {

// Builds a panel from inline JSON with a counter for each of the three kinds and a separate start
// point. The counters are the panel's first children, and flying icons are added behind them as
// further children. The tests rely on that order to count icons and to find the first one.
class BalancePanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const nlohmann::json node = {
        {"name", "Canvas"},
        {"rect", nlohmann::json::object()},
        {"components", {{{"type", "Canvas"}}}},
        {"children",
         {{{"name", "panel"},
           {"rect", {{"size", {720, 200}}, {"pos", {0, 540}}}},
           {"components",
            {{{"type", "BalancePanel"},
              {"money_pos", {{"path", "~/panel/money"}}},
              {"chip_pos", {{"path", "~/panel/gold"}}},
              {"fragment_pos", {{"path", "~/panel/fragment"}}},
              {"moneyItem", "FlyMoneyIcon"},
              {"chipItem", "FlyGoldIcon"},
              {"fragmentItem", "FlyFragmentIcon"}}}},
           {"children",
            {{{"name", "money"}, {"rect", {{"size", {40, 40}}, {"pos", {-250, 40}}}}},
             {{"name", "gold"}, {"rect", {{"size", {40, 40}}, {"pos", {0, 40}}}}},
             {{"name", "fragment"}, {"rect", {{"size", {40, 40}}, {"pos", {250, 40}}}}}}}},
          {{"name", "from"}, {"rect", {{"size", {10, 10}}, {"pos", {0, -200}}}}}}}};
    canvas = engine::Content::BuildNode(node, nullptr, "balance_panel_fixture");
    h.Step();
    panel = canvas->transform()->Find("panel")->gameObject()->GetComponent<BalancePanel>();
    from = canvas->transform()->Find("from");
    ASSERT_NE(panel, nullptr);
  }
  // The 3 stands for the fixed counters. Another fixed child in the fixture would have to change
  // this number and the index 3 used for the first icon.
  int Icons() const { return panel->transform()->childCount() - 3; }

  engine::test::Harness h;
  engine::GameObject* canvas = nullptr;
  BalancePanel* panel = nullptr;
  engine::Transform* from = nullptr;
};

}  // namespace

TEST_F(BalancePanelTest, TwoToTwoFliesExactlyTwoIconsAndFinishesOnce) {
  int finished = 0;
  // Equal bounds leave the random draw a single result, so the exact count can be checked.
  panel->ShowGetChipAnimation([&] { ++finished; }, from, 2, 2);
  // No step has run yet, so the icons must be created inside the call itself.
  EXPECT_EQ(Icons(), 2);
  EXPECT_EQ(finished, 0) << "the balance moves when the first icon lands, not before";
  h.StepSeconds(1.2);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(Icons(), 0);
  EXPECT_EQ(panel->FlyingCount(), 0);
}

TEST_F(BalancePanelTest, EachKindFliesItsIconToItsCounterAndLandsThere) {
  using Show = void (BalancePanel::*)(BalancePanel::Finish, engine::Transform*, int, int);
  // One row per kind: the method to call, the icon template it must use and the counter it must
  // reach.
  struct Case {
    Show show;
    const char* icon;
    const char* dest;
  };
  const Case cases[] = {{&BalancePanel::ShowGetMoneyAnimation, "FlyMoneyIcon", "money"},
                        {&BalancePanel::ShowGetChipAnimation, "FlyGoldIcon", "gold"},
                        {&BalancePanel::ShowGetFragmentAnimation, "FlyFragmentIcon", "fragment"}};
  // A local copy, so the callback can capture the panel by value without capturing the fixture.
  BalancePanel* p = panel;
  for (const Case& c : cases) {
    const engine::Vec2 dest = p->transform()->Find(c.dest)->position();
    // Starts far from any counter, so a callback that never runs also fails the position checks.
    engine::Vec2 firstAtFinish{1e9f, 1e9f};
    int finished = 0;
    BalancePanel::Finish finish = [&finished, &firstAtFinish, p] {
      ++finished;
      // The first icon is still there (destroyed at the end of the frame), sitting on the counter.
      firstAtFinish = p->transform()->GetChild(3)->position();
    };
    (p->*c.show)(finish, from, 5, 5);
    ASSERT_EQ(Icons(), 5) << c.icon;
    // Children 0 to 2 are the counters, so the icons begin at 3.
    for (int i = 3; i < panel->transform()->childCount(); ++i) {
      engine::Transform* icon = panel->transform()->GetChild(i);
      EXPECT_EQ(icon->gameObject()->name(), c.icon);
      const engine::Vec2 off = icon->position() - from->position();
      EXPECT_LE(std::fabs(off.x), 50.f) << "icons burst around the start";
      EXPECT_LE(std::fabs(off.y), 50.f);
    }
    h.StepSeconds(1.1);
    EXPECT_EQ(finished, 1) << c.icon;
    EXPECT_NEAR(firstAtFinish.x, dest.x, 0.01f) << c.icon;
    EXPECT_NEAR(firstAtFinish.y, dest.y, 0.01f) << c.icon;
    EXPECT_EQ(Icons(), 0);
  }
}

TEST_F(BalancePanelTest, FlightsRunWhileTheGameIsPausedAndDrawFromTheRange) {
  // With the time scale at 0 the flights must run on unscaled time, or neither the icons nor the
  // callback would ever finish.
  engine::Time::setTimeScale(0);
  std::set<int> counts;
  // The range 5 to 12 allows eight counts. Forty draws that gave three or fewer of them would
  // point to a count that is not really drawn.
  for (int k = 0; k < 40; ++k) {
    int finished = 0;
    panel->ShowGetMoneyAnimation([&] { ++finished; }, from->position(), 5, 12);
    const int n = Icons();
    EXPECT_GE(n, 5);
    EXPECT_LE(n, 12);
    counts.insert(n);
    h.StepSeconds(1.1);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(Icons(), 0);
  }
  EXPECT_GT(counts.size(), 3u) << "the count is drawn, not fixed";
}

// A won level's box waits in the store while its reward dialog is open. A game closed then (here: the
// process's box emptied as a new run starts) banks it at x1 at the next start, once; a box the dialog
// banked is not paid again.
TEST_F(BalanceBoxTest, AWonBoxLeftWithItsDialogOpenIsBankedAtTheNextStartOnce) {
  BalanceBox::inboxGolds(120);
  BalanceBox::inboxMoneys(1.5f);
  // Writes the amounts to the store beside the box in memory; the balances are not touched yet.
  BalanceBox::KeepWonBox();
  const int gold0 = GameManager::Gold();
  const float money0 = GameManager::Money();
  // Empties only the amounts in memory. The kept copy must survive this, or the payout below would
  // have nothing to bank.
  BalanceBox::ClearBalance();  // the next run starts with an empty box in memory
  BalanceBox::BankKeptBox();
  EXPECT_EQ(GameManager::Gold(), gold0 + 120);
  EXPECT_NEAR(GameManager::Money(), money0 + 1.5f, 0.0005f);
  // Removing the key is what makes the second BankKeptBox call pay nothing.
  EXPECT_FALSE(engine::PlayerPrefs::HasKey(BalanceBox::kKeptGoldKey));
  BalanceBox::BankKeptBox();
  EXPECT_EQ(GameManager::Gold(), gold0 + 120) << "banked once";

  // Banked by the dialog (doubled): nothing is kept for the next start.
  BalanceBox::inboxGolds(50);
  BalanceBox::KeepWonBox();
  // Pays 50 x 2 on top of the 120 already banked, hence 220, and must drop the kept copy too, or
  // the next start would pay the 50 again.
  BalanceBox::GetBalance(2);
  EXPECT_EQ(GameManager::Gold(), gold0 + 220);
  BalanceBox::BankKeptBox();
  EXPECT_EQ(GameManager::Gold(), gold0 + 220) << "a box the dialog paid is not paid again";
}
