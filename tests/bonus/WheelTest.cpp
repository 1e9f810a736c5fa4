// The lucky wheel: bands, the scripted results of the first ten wheels (also a check of the content
// tables), weighted draws, the spin, the spin box and the result dialog's strip and payouts.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "bonus/BonusTestKit.h"
#include "bonus/WheelController.h"
#include "bonus/WheelGameEndLayer.h"
#include "engine/scene/Animator.h"
#include "engine/scene/UIText.h"
#include "harness/LogCapture.h"
#include "rewards/GetRewardLayer.h"
#include "state/Wallet.h"
#include "state/GCache.h"

namespace {

using bonustest::BonusWorld;

// The wheel the play controller opens after a boss, at `level` (already the next level) and cash `money`.
WheelController* OpenWheel(BonusWorld& w, int level, float money) {
  // Level and cash are set before the game over because the wheel picks its reward band from the
  // cash as it opens. The two frames afterwards let it finish setting up, and callers must check
  // the result for null.
  GameManager::SetLevel(level);
  GameManager::SetMoney(money);
  w.gm->OnGameOver(1);
  EXPECT_TRUE(w.gm->wheelLayer);
  w.h.Step(2);
  return w.gm->wheelLayer ? w.gm->wheelLayer->GetComponent<WheelController>() : nullptr;
}

TEST(Wheel, TheBandFollowsThePlayersCash) {
  const struct {
    float money;
    int band;
  } cases[] = {{0, 0}, {49.99f, 0}, {50, 1}, {74.9f, 1}, {75, 1}, {75.01f, 2}, {90, 2}, {90.01f, 3}};
  // The limits are not all on the same side: 50 already belongs to band 1, while 75 and 90 still
  // belong to the band below and the next one starts just above them.
  for (const auto& c : cases) EXPECT_EQ(WheelController::BandOf(c.money), c.band) << "cash " << c.money;
  BonusWorld w;
  WheelController* wheel = OpenWheel(w, 3, 75.01f);
  ASSERT_NE(wheel, nullptr);
  ASSERT_EQ(wheel->useRewardConfig.size(), 8u);
  EXPECT_FLOAT_EQ(wheel->useRewardConfig[1].value, wheel->rewardConfig[2].list[1].value);
}

TEST(Wheel, EightSlotsAreBuiltAt45DegreeSteps) {
  BonusWorld w;
  WheelController* wheel = OpenWheel(w, 3, 10);
  ASSERT_NE(wheel, nullptr);
  ASSERT_EQ(wheel->wheelCenter->childCount(), 8);
  for (int i = 0; i < 8; ++i) {
    const WheelRewardItem& it = wheel->useRewardConfig[static_cast<size_t>(i)];
    ASSERT_TRUE(it.obj) << i;
    EXPECT_EQ(it.angleZ, 45 * i);
    EXPECT_EQ(it.obj->name(), "item" + std::to_string(i));
    // A slot is turned by the opposite of its angleZ, so turning the wheel by angleZ brings it
    // upright at the top. With x from the sine and y from the cosine, slot 0 sits at (0, 150) and
    // slot 2, at 90 degrees, at (150, 0).
    EXPECT_FLOAT_EQ(it.obj->transform()->localRotation, -45.0f * i);
    auto* rt = static_cast<engine::RectTransform*>(it.obj->transform());
    EXPECT_NEAR(rt->anchoredPosition.x, 150 * std::sin(45 * i * 3.14159265 / 180), 1e-3);
    EXPECT_NEAR(rt->anchoredPosition.y, 150 * std::cos(45 * i * 3.14159265 / 180), 1e-3);
  }
}

// A content check: every scripted result lands on a slot carrying its value in every band, with a
// multiplier the strip can show.
TEST(WheelContent, EveryScriptedResultLandsOnItsSlotInEveryBand) {
  BonusWorld w;
  WheelController* wheel = OpenWheel(w, 3, 10);
  ASSERT_NE(wheel, nullptr);
  ASSERT_EQ(wheel->pre10Result.size(), 10u);
  ASSERT_EQ(wheel->rewardConfig.size(), 4u);
  const WheelGameEndLayer labels;
  const std::set<float> strip(labels.mNums.begin(), labels.mNums.end());
  for (size_t b = 0; b < 4; ++b) {
    // Swapping the table in place lets one open wheel check all four bands, without changing the
    // cash and opening it again.
    wheel->useRewardConfig = wheel->rewardConfig[b].list;
    ASSERT_EQ(wheel->useRewardConfig.size(), 8u) << "band " << b;
    for (int level = 2; level <= 11; ++level) {
      // The scripted list is indexed by the next level minus 2: level 2, the wheel after level 1,
      // reads entry 0 and level 11 reads entry 9.
      const WheelRewardResult& r = wheel->pre10Result[static_cast<size_t>(level - 2)];
      const auto got = wheel->FindRewardByWheelTimes(level);
      ASSERT_TRUE(got) << "band " << b << ", the wheel after level " << level - 1;
      EXPECT_EQ(got->value, r.value);
      // The lookup returns the slot and stores the multiplier on the wheel as a side effect, so it
      // has to be read after the call.
      EXPECT_EQ(wheel->multiple, r.multiple);
      EXPECT_TRUE(strip.count(r.multiple)) << "x" << r.multiple << " is not on the strip";
    }
  }
  for (const MultipleConfig& m : wheel->multipleConfig) EXPECT_TRUE(strip.count(m.multiple)) << m.multiple;
}

TEST(Wheel, TheWheelAfterLevel1LandsOnScriptedEntry0WithItsMultiplier) {
  BonusWorld w;
  bonustest::Events ev;
  WheelController* wheel = OpenWheel(w, 2, 10);
  ASSERT_NE(wheel, nullptr);
  // The slots with the scripted value get weight 0 and the others 100, so a weighted draw could
  // not land there. Landing there anyway shows that the script was followed.
  for (auto& it : wheel->useRewardConfig) it.Weight = it.value == wheel->pre10Result[0].value ? 0 : 100;
  const int spins = GCache::GetSpinTimes();
  wheel->OnClickSpin();
  wheel->OnClickSpin();  // a second tap does nothing
  EXPECT_TRUE(wheel->wheelIng);
  w.h.StepSeconds(4.1);
  ASSERT_TRUE(wheel->rewardCache);
  EXPECT_EQ(wheel->rewardCache->value, wheel->pre10Result[0].value) << "whatever the weights";
  const float turned = wheel->wheelCircle->localRotation;
  // The wheel turns in the negative direction, so 3600 is added to make the remainder positive.
  // For a slot at 45 degrees after five turns: 45 - 1800 = -1755, plus 3600 gives 1845, and the
  // remainder by 360 is 45.
  EXPECT_NEAR(std::fmod(turned + 3600, 360.0f), static_cast<float>(wheel->rewardCache->angleZ), 0.01f);
  EXPECT_LE(turned, wheel->rewardCache->angleZ - 360 * 5 + 0.01f) << "five to eight turns";
  EXPECT_GE(turned, wheel->rewardCache->angleZ - 360 * 8 - 0.01f);
  EXPECT_EQ(GCache::GetSpinTimes(), spins + 1);
  auto* dlg = w.Dialog("WheelGameEnd");
  ASSERT_NE(dlg, nullptr);
  auto* end = dlg->GetComponent<WheelGameEndLayer>();
  EXPECT_EQ(end->rewardAmount, wheel->pre10Result[0].value);
  EXPECT_EQ(end->multiple, wheel->pre10Result[0].multiple);
  EXPECT_EQ(ev.Count("bossspin_spin"), 1);
  EXPECT_EQ(ev.Count("bossspin_trigger"), 1);
}

TEST(Wheel, AfterLevel11ADrawnResultNeverLandsOnAWeight0SlotAndDrawsAMultiplier) {
  BonusWorld w;
  WheelController* wheel = OpenWheel(w, 12, 10);
  ASSERT_NE(wheel, nullptr);
  // Level 12 is past the ten scripted wheels, so the weights decide. Two slots of equal weight
  // make it practically certain that 200 draws reach both, and any other slot in the set would be
  // an error.
  for (size_t i = 0; i < 8; ++i) wheel->useRewardConfig[i].Weight = (i == 2 || i == 5) ? 10 : 0;
  std::set<int> landed;
  for (int n = 0; n < 200; ++n) {
    // Reset to an impossible value before each draw, so a multiplier left over from the previous
    // round cannot satisfy the check.
    wheel->multiple = -1;
    const auto r = wheel->DrawResult();
    ASSERT_TRUE(r);
    landed.insert(r->angleZ / 45);
    EXPECT_GT(wheel->multiple, 0) << "a gold or cash result draws a multiplier";
  }
  EXPECT_EQ(landed, (std::set<int>{2, 5}));
  for (auto& it : wheel->useRewardConfig) it.Weight = 0;
  EXPECT_FALSE(wheel->DrawResult()) << "all weights 0: no result";
}

TEST(Wheel, AScriptedIndexOutsideTheTableGivesNoResultWithOneLogLine) {
  BonusWorld w;
  WheelController* wheel = OpenWheel(w, 3, 10);
  ASSERT_NE(wheel, nullptr);
  // The usable numbers run from 2 to 11, so these lie on both sides, with 1 and 12 directly next
  // to the limits. A new capture for each number counts the log lines per call.
  for (int index : {-1, 0, 1, 12, 40}) {
    engine::test::LogCapture log;
    EXPECT_FALSE(wheel->FindRewardByWheelTimes(index)) << index;
    EXPECT_EQ(log.lines.size(), 1u) << index;
  }
}

TEST(Wheel, FiveSpinsFillTheBoxAndTappingItPays3500GoldOnce) {
  BonusWorld w;
  for (int i = 0; i < 4; ++i) GCache::AddSpinTimes();
  WheelController* wheel = OpenWheel(w, 3, 10);
  ASSERT_NE(wheel, nullptr);
  EXPECT_EQ(wheel->text_left->text, "4/5");
  EXPECT_EQ(wheel->box->currentState(), "1");
  const int gold0 = GameManager::Gold();
  wheel->OnClickBox();
  EXPECT_EQ(GameManager::Gold(), gold0) << "before five spins the box does nothing";
  GCache::AddSpinTimes();
  // Raising the counter alone does not redraw the box; this call reads it again and switches the
  // text and the animation state to claimable.
  wheel->InitBoxReward();
  EXPECT_EQ(wheel->text_left->text, "Claim");
  EXPECT_EQ(wheel->box->currentState(), "2");
  wheel->OnClickBox();
  EXPECT_EQ(wheel->text_left->text, "0/5");
  wheel->OnClickBox();  // the box has started over: nothing more
  engine::GameObject* dlg = w.Dialog("GetRewardLayer");
  ASSERT_NE(dlg, nullptr) << "paid through the reward dialog";
  auto* reward = dlg->GetComponent<GetRewardLayer>();
  EXPECT_FALSE(reward->isMoney);
  EXPECT_FLOAT_EQ(reward->amount, 3500);
  // The tap hands the 3500 to the reward dialog, so the gold is compared after that dialog has
  // been closed and given time to finish.
  reward->OnClickClose();
  w.h.StepSeconds(3);
  EXPECT_EQ(GameManager::Gold(), gold0 + 3500);
}

// ---- the result dialog ----

struct StripCase {
  bool money;
  float amount;
  float multiple;
  // The strip column on which the scroll has to stop for this multiplier.
  int column;
  // The amount after multiplying, for example 0.5 x 1.5 = 0.75.
  float banked;
};

class WheelResult : public ::testing::TestWithParam<StripCase> {};

// What the spin's end owes before the result dialog opens (WheelController::OnAnimOver).
void OweSpin(bool money, float amount) {
  const Currency c = money ? Currency::Cash : Currency::Gold;
  Wallet::Owe(WheelGameEndLayer::kOwed, {{c, *Wallet::Units(c, amount)}}, "wheel");
}

TEST_P(WheelResult, TheStripLandsOnTheDrawnMultiplierAndTheMultipliedAmountIsBankedOnce) {
  const StripCase c = GetParam();
  BonusWorld w;
  playtest::Ads ads;
  bonustest::Events ev;
  WheelController* wheel = OpenWheel(w, 3, 10);
  ASSERT_NE(wheel, nullptr);
  engine::GameObject* dlg = DialogLayerManager::intance->CreateLayerByName("WheelGameEnd");
  auto* end = dlg->GetComponent<WheelGameEndLayer>();
  OweSpin(c.money, c.amount);
  end->InitUI(c.amount, c.money, c.multiple);
  w.h.Step(2);
  const int rows = end->scrollNums;
  ASSERT_TRUE(rows == 6 || rows == 7);
  engine::Transform* start = end->textPanel->Find("0_2");
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(start->gameObject()->GetComponentInChildren<engine::UIText>()->text, "x ?");
  const float window = start->position().x;

  end->OnClickWatchVideo();
  ASSERT_TRUE(ads.Showing());
  ads.Finish(true);
  w.h.Step(2);
  end->OnRewardAdClosed();  // a second callback does nothing more
  w.h.StepSeconds(3.2);
  EXPECT_EQ(end->indexX, c.column);
  EXPECT_EQ(end->indexY, c.column >= 3 ? rows - 2 : rows - 1);
  engine::Transform* landed = end->textPanel->Find(std::to_string(end->indexY) + "_" + std::to_string(end->indexX));
  ASSERT_NE(landed, nullptr);
  EXPECT_NEAR(landed->position().x, window, 0.5f) << "the landing cell stops where cell 0_2 started";
  EXPECT_FLOAT_EQ(end->rewardAmount, c.banked);
  w.h.StepSeconds(1);
  EXPECT_TRUE(end->btnMultiGetReward->activeSelf());
  EXPECT_FALSE(end->btnVideo->activeSelf());

  const int gold0 = GameManager::Gold();
  const float money0 = GameManager::Money();
  end->OnClickGetReward();
  end->OnClickGetReward();
  w.h.Step(2);
  if (c.money) {
    EXPECT_NEAR(GameManager::Money(), money0 + c.banked, 1e-4);
  } else {
    EXPECT_EQ(GameManager::Gold(), gold0 + static_cast<int>(c.banked));
  }
  EXPECT_EQ(ev.Count("wheel_multiple_video"), 1);
  EXPECT_FALSE(w.gm->wheelLayer) << "taking closes the wheel";
  EXPECT_EQ(w.Dialog("WheelGameEnd"), nullptr);
}

// The x3 row expects column 0, as the x20 row does, and still banks with its own multiplier: 100 x
// 3 = 300.
INSTANTIATE_TEST_SUITE_P(Multipliers, WheelResult,
                         ::testing::Values(StripCase{false, 300, 2, 8, 600}, StripCase{true, 0.5f, 1.5f, 2, 0.75f},
                                           StripCase{false, 500, 20, 0, 10000}, StripCase{false, 100, 3, 0, 300}));

TEST(WheelResultTake, TakingWithoutTheVideoBanksThePlainAmount) {
  BonusWorld w;
  bonustest::Events ev;
  WheelController* wheel = OpenWheel(w, 3, 10);
  ASSERT_NE(wheel, nullptr);
  auto* end = DialogLayerManager::intance->CreateLayerByName("WheelGameEnd")->GetComponent<WheelGameEndLayer>();
  OweSpin(true, 0.5f);
  end->InitUI(0.5f, true, 2);
  w.h.Step(2);
  const float money0 = GameManager::Money();
  end->OnClickGetReward();
  EXPECT_NEAR(GameManager::Money(), money0 + 0.5f, 1e-5);
  EXPECT_EQ(ev.Count("wheel_multiple_video"), 1);
  EXPECT_EQ(ev.Count("multilspin_ad_trigger_2"), 1);
}

}  // namespace
