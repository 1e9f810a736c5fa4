// The prerequisite dialogs and the confirmation: their texts, claim limits and closing.
#include <gtest/gtest.h>

#include "cashout/CashoutTestKit.h"
#include "cashout/RNeedADLayer.h"
#include "cashout/RNeedTokenLayer.h"
#include "gameplay/IntNumAttr.h"

using namespace cashouttest;

namespace {

// Drives the two prerequisite dialogs and the confirmation through the CashoutWorld fixture:
// balances and claim counts are set first, then label texts, bar fills and active objects are read
// back. Most tests create a dialog by name and call Init with a tier; the closing test goes
// through the panel's own row instead, so that the panel's later refresh can be seen. Tier returns
// a reference to a config entry and throws on an unknown id, so a test that changes a field works
// on a copy.
const RedeemBean& Tier(int id) {
  for (const RedeemBean& b : RedeemConfig::configs())
    if (b.id == id) return b;
  throw std::runtime_error("no tier");
}

// A path that does not exist counts as not shown, and an inactive parent hides its children too.
bool Shown(engine::GameObject* d, const char* path) {
  engine::Transform* t = d->transform()->Find(path);
  return t && t->gameObject()->activeInHierarchy();
}

TEST_F(CashoutWorld, TheTokenDialogShowsHowFarTheBalanceIs) {
  Gold(12000);
  engine::GameObject* d = DialogLayerManager::intance->CreateLayerByName("RNeedTokenLayer");
  auto* l = d->GetComponent<RNeedTokenLayer>();
  l->Init(Tier(2), nullptr);
  EXPECT_NEAR(l->process_bar->fillAmount, 0.4f, 1e-6);
  EXPECT_EQ(l->text_process->text, "12.000 / 30.000");
  EXPECT_EQ(l->text_cost->text, "30.000");
  EXPECT_EQ(l->text_amount->text, "300");
  EXPECT_EQ(l->text_adtimes->text, "Klaim (20/20)");
  EXPECT_TRUE(Sent("cashout_ad_coin_trigger"));
}

TEST_F(CashoutWorld, TheTokenDialogsOfferEndsAfterTwentyClaims) {
  GCache::AddRedeemTokenAdTimes(19);
  engine::GameObject* d = DialogLayerManager::intance->CreateLayerByName("RNeedTokenLayer");
  d->GetComponent<RNeedTokenLayer>()->Init(Tier(2), nullptr);
  h.Step();
  EXPECT_EQ(d->GetComponent<RNeedTokenLayer>()->text_adtimes->text, "Klaim (1/20)");
  EXPECT_TRUE(Shown(d, "Bg/ad_enable"));
  EXPECT_FALSE(Shown(d, "Bg/btn_cool"));
  d->GetComponent<RNeedTokenLayer>()->CloseLayer();
  h.Step();
  GCache::AddRedeemTokenAdTimes(1);
  d = DialogLayerManager::intance->CreateLayerByName("RNeedTokenLayer");
  d->GetComponent<RNeedTokenLayer>()->Init(Tier(2), nullptr);
  h.Step();
  EXPECT_FALSE(Shown(d, "Bg/ad_enable"));
  EXPECT_TRUE(Shown(d, "Bg/btn_cool"));
}

TEST_F(CashoutWorld, AnUnpaidTokenVideoPaysNothingAndLeavesTheDialogOpen) {
  Gold(12000);
  engine::GameObject* d = DialogLayerManager::intance->CreateLayerByName("RNeedTokenLayer");
  d->GetComponent<RNeedTokenLayer>()->Init(Tier(2), nullptr);
  h.Step();
  TapOn(d->transform()->Find("Bg/ad_enable/btn_ad"));  // no ad source: the video never comes
  // Gives a late payout or a late close time to happen before the checks.
  h.StepSeconds(1);
  EXPECT_EQ(GameManager::Gold(), 12000);
  EXPECT_EQ(GCache::GetRedeemTokenAdTimes(), 0);
  EXPECT_NE(OpenDialog("RNeedTokenLayer"), nullptr);
}

TEST_F(CashoutWorld, TheVideoDialogShowsTheUnmetCondition) {
  Videos(12);
  RedeemBean tier = Tier(2);
  tier.real = 12;
  engine::GameObject* d = DialogLayerManager::intance->CreateLayerByName("RNeedADLayer");
  auto* l = d->GetComponent<RNeedADLayer>();
  l->Init(tier, 12, 30, nullptr);
  EXPECT_EQ(l->text_process->text, "12/30");
  EXPECT_EQ(l->text_limit->text, "Total menonton 30 video hari ini");
  EXPECT_EQ(l->text_need->text, "Masih harus menonton <color=#CD1A14>18</color> iklan");
  EXPECT_NEAR(l->process_bar->fillAmount, 0.4f, 1e-6);
  EXPECT_EQ(l->text_adtimes->text, "Klaim (50/50)");
  RedeemBean once = Tier(5);
  l->Init(once, 100, 500, nullptr);
  EXPECT_EQ(l->text_limit->text, "Total menonton 500 video");
}

TEST_F(CashoutWorld, ClosingADialogRefreshesThePanelAFifthOfASecondLaterWithCountingLabels) {
  Gold(12000);
  RedeemLayer* p = OpenPanel();
  TapRow(1);
  engine::GameObject* d = OpenDialog("RNeedTokenLayer");
  ASSERT_NE(d, nullptr);
  Gold(17000);  // as a paid video would
  // Puts the label back to the old balance, so that a target of 17000 can only come from the
  // refresh after closing.
  p->text_token->Init(12000, "");
  TapOn(d->transform()->Find("Bg/btn_close"));
  EXPECT_EQ(OpenDialog("RNeedTokenLayer"), nullptr);
  EXPECT_EQ(p->text_token->target, 12000);  // not yet
  h.StepSeconds(0.2);
  EXPECT_EQ(p->text_token->target, 17000);
  EXPECT_LT(p->text_token->current, 17000);  // counting up, not jumping
  h.StepSeconds(2);
  EXPECT_EQ(p->text_token->current, 17000);
}

TEST_F(CashoutWorld, TheConfirmationClosesOnItsButton) {
  // Recording a success is enough to bring up the confirmation; no panel is opened here.
  RedeemConfig::SetRedeemSuccess(1);
  h.Step();
  engine::GameObject* d = OpenDialog("RedeemTipsLayer");
  ASSERT_NE(d, nullptr);
  TapOn(d->transform()->Find("Bg/Btn_Ok"));
  EXPECT_EQ(OpenDialog("RedeemTipsLayer"), nullptr);
}

}  // namespace
