// OnlineRewardLayer: the free and the video claim of an online box.
#include "rewards/OnlineRewardLayer.h"

#include <string>

#include "ads/ADManager.h"
#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/store/PlayerPrefs.h"
#include "engine/scene/UIText.h"
#include "native/Platform.h"
#include "rewards/OnlineBoxController.h"
#include "rewards/RewardFlights.h"
#include "state/GCache.h"
#include "state/GameManager.h"
#include "state/Wallet.h"
#include "ui/UITool.h"

VOSTREL_COMPONENT(OnlineRewardLayer, "OnlineRewardLayer");

void OnlineRewardLayer::Awake() {
  engine::Transform* t = transform();
  trans_gold = t->Find("Bg/reward/gold");
  trans_sp = t->Find("Bg/reward/fragment");
  text_gold = TransformExt::FindText(t, "Bg/reward/gold/text_amount");
  text_sp = TransformExt::FindText(t, "Bg/reward/fragment/text_amount");
  if (engine::Transform* b = t->Find("Bg/btn_get")) text_btn = b->gameObject()->GetComponentInChildren<engine::UIText>(true);
  // Shared by both handlers; a tap on a destroyed or closing layer does nothing, so a box cannot
  // be claimed again while the dialog goes away.
  engine::Ref<OnlineRewardLayer> self(this);
  UITool::BindClick(t->Find("Bg/btn_get"), [self] {
    if (OnlineRewardLayer* l = self.Get(); l && !l->IsClosing()) l->OnClickGet();
  });
  UITool::BindClick(t->Find("Bg/btn_cool"), [self] {
    if (OnlineRewardLayer* l = self.Get(); l && !l->IsClosing()) l->OnClickCool();
  });
}

// Keeps the amounts as well as drawing them: OnRewardVideoClose later pays from gold and sp, while
// OnClickGet ignores both.
void OnlineRewardLayer::Init(int g, int sp2) {
  gold = g;
  sp = sp2;
  UITool::SetActive(trans_gold.Get(), gold > 0);
  UITool::SetActive(trans_sp.Get(), sp > 0);
  if (text_gold) text_gold->text = "+" + std::to_string(gold);
  if (text_sp) text_sp->text = "+" + std::to_string(sp);
  if (gold > 0) Platform::SendEvent("countdown_reward");
}

void OnlineRewardLayer::OnClickGet() {
  // The box is spent and its reward owed in one commit; the flight's landing pays it.
  Wallet::Commit([] {
    GCache::AddDailyOnlineBox();
    Wallet::Owe(kOwedGold, {{Currency::Gold, kFreeGold}}, "online_box");
  });
  RewardFlights::Fly(RewardFlights::Kind::Gold, trans_gold.Get(), 2, 2, [] { Wallet::PayOwed(kOwedGold, "online_box"); });
  if (OnlineBoxController* c = OnlineBoxController::Instance()) c->ClearReward();
  DestroyMe();
}

// Nothing is counted or paid here; that waits for the video's callback.
void OnlineRewardLayer::OnClickCool() {
  Platform::SendEvent("countdown_reward_ad");
  engine::Ref<OnlineRewardLayer> self(this);
  ADManager::PlayRewardVideo(ADType::OnlineReward, [self] {
    // OnRewardVideoClose hides the dialog, so the activeSelf test makes a repeated callback for
    // the same box do nothing.
    if (OnlineRewardLayer* l = self.Get(); l && !l->IsClosing() && l->gameObject()->activeSelf())
      l->OnRewardVideoClose();
  });
}

void OnlineRewardLayer::OnRewardVideoClose() {
  const int paidSp = sp;
  const int paidGold = gold;
  // The box, its counts and both rewards (owed until their flights land) are one commit.
  Wallet::Commit([paidSp, paidGold] {
    GCache::AddDailyOnlineBox();
    GCache::CountOnlineBoxReward(paidSp);
    if (paidSp > 0) Wallet::Owe(kOwedFragment, {{Currency::Fragment, paidSp}}, "online_box");
    if (paidGold > 0) Wallet::Owe(kOwedGold, {{Currency::Gold, paidGold}}, "online_box");
  });
  RewardFlights::Fly(RewardFlights::Kind::Fragment, trans_sp.Get(), 4, 5,
                     [] { Wallet::PayOwed(kOwedFragment, "online_box"); });
  engine::Ref<OnlineRewardLayer> self(this);
  RewardFlights::Fly(RewardFlights::Kind::Gold, trans_gold.Get(), 5, 12, [self] {
    Wallet::PayOwed(kOwedGold, "online_box");
    if (OnlineRewardLayer* l = self.Get(); l && !l->IsClosing()) l->DestroyMe();
  });
  if (!IsClosing()) gameObject()->SetActive(false);
  if (OnlineBoxController* c = OnlineBoxController::Instance()) c->ClearReward();
}
