#include "gameplay/BalanceBox.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/store/PlayerPrefs.h"
#include "engine/core/Transform.h"
#include "engine/scene/Animator.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/UIText.h"
#include "engine/tween/Tween.h"
#include "gameplay/FloatNumAttr.h"
#include "gameplay/GamePlayManager.h"
#include "gameplay/WorldUnits.h"
#include "state/Wallet.h"
#include "state/GameManager.h"
#include "foundation/GameTools.h"
#include "ui/SoundManager.h"
#include "foundation/Timer.h"

VOSTREL_COMPONENT(BalanceBox, "BalanceBox");

namespace {

// Money rounded to 3 decimals (the precision the balance is stored with).
double Round3(double v) { return std::round(v * 1000.0) / 1000.0; }

// A UI object's local position: the anchored position follows so the next layout pass keeps it.
void SetLocal(engine::Transform* t, engine::Vec2 p) {
  // A null transform is accepted, so callers can pass an optional parent without checking it.
  if (!t) return;
  t->localPosition = p;
  if (t->IsRect()) static_cast<engine::RectTransform*>(t)->SyncAnchoredFromLocal();
}

}  // namespace

// ---------------------------------------------------------------- in-box amounts

void BalanceBox::inBoxGolds(int value) {
  const int64_t diff = static_cast<int64_t>(value) - In().golds;
  In().golds = value;
  BalanceBox* box = instance.Get();
  if (!box) return;  // no box on screen: the amount is kept for the level's end all the same
  engine::Ref<BalanceBox> ref(box);
  Timer::Schedule(box, kLabelDelay, [ref, diff] {
    BalanceBox* b = ref.Get();
    if (!b) return;
    b->SpawnRewardText(b->goldRewardText, "+" + GameTools::FormatIndNum(diff));
    b->UpdateBalanceInfo();
  });
}

void BalanceBox::inboxMoneys(float value) {
  if (!std::isfinite(value)) {
    engine::Log::Error("BalanceBox: a non-finite cash amount was refused; the box keeps its amount");
    return;
  }
  // The amount as the box and the chest write theirs: no trailing zeros ("+0,05", never "+0,050").
  const std::string diff = GameTools::FormatIndFloat(static_cast<float>(Round3(static_cast<double>(value) - In().moneys)));
  In().moneys = value;
  BalanceBox* box = instance.Get();
  if (!box) return;
  engine::Ref<BalanceBox> ref(box);
  Timer::Schedule(box, kLabelDelay, [ref, diff] {
    BalanceBox* b = ref.Get();
    if (!b) return;
    b->SpawnRewardText(b->moneyRewardText, "+" + FloatNumAttr::CurrencySign() + diff);
    b->UpdateBalanceInfo();
  });
}

void BalanceBox::GetBalance(int mul) {
  // 64-bit products; the wallet saturates a huge balance at the top of the stored range.
  const int64_t gold = std::max<int64_t>(0, static_cast<int64_t>(In().golds) * static_cast<int64_t>(mul));
  const double money = static_cast<double>(In().moneys) * static_cast<double>(mul);
  // The payout is one commit: a kill leaves the balances as they were before it or after it.
  Wallet::Commit([&] {
    if (std::isfinite(money) && money > 0) Wallet::Credit(Currency::Cash, money, "level_box");
    Wallet::CreditUnits(Currency::Gold, gold, "level_box");
    engine::PlayerPrefs::DeleteKey(kKeptGoldKey);
    engine::PlayerPrefs::DeleteKey(kKeptMoneyKey);
  });
  In().golds = 0;
  In().moneys = 0;
  if (BalanceBox* box = instance.Get()) box->UpdateBalanceInfo();
}

void BalanceBox::KeepWonBox() {
  engine::PlayerPrefs::Transaction([] {
    engine::PlayerPrefs::SetInt(kKeptGoldKey, In().golds);
    engine::PlayerPrefs::SetFloat(kKeptMoneyKey, In().moneys);
  });
}

void BalanceBox::BankKeptBox() {
  if (!engine::PlayerPrefs::HasKey(kKeptGoldKey) && !engine::PlayerPrefs::HasKey(kKeptMoneyKey)) return;
  const int gold = std::max(0, engine::PlayerPrefs::GetInt(kKeptGoldKey, 0));
  float money = engine::PlayerPrefs::GetFloat(kKeptMoneyKey, 0);
  if (!std::isfinite(money) || money < 0) money = 0;
  engine::Log::Info("BalanceBox: the last won level's box (" + std::to_string(gold) + " gold, " +
                    FloatNumAttr::FixedDecimals(money, 2) + " money) was not banked before the game closed; banked now");
  const int keptGold = In().golds;
  const float keptMoney = In().moneys;
  In().golds = gold;
  In().moneys = money;
  GetBalance(1);  // pays and clears the kept box in one commit
  In().golds = keptGold;
  In().moneys = keptMoney;
}

void BalanceBox::ClearBalance() {
  // Straight to the fields: an emptied box shows no "+" labels.
  In().golds = 0;
  In().moneys = 0;
  if (BalanceBox* box = instance.Get()) box->UpdateBalanceInfo();
}

// ---------------------------------------------------------------- content and lifecycle

void BalanceBox::Configure(const nlohmann::json& j, engine::ContentContext& ctx) {
  ctx.BindObject(j, "box", box);
  ctx.BindObject(j, "dragonObj", dragonObj);
  ctx.ReadTemplate(j, "goldRewardText", goldRewardText);
  ctx.ReadTemplate(j, "moneyRewardText", moneyRewardText);
  ctx.BindComponent(j, "currentGoldText", currentGoldText);
  ctx.BindComponent(j, "currentMoneyText", currentMoneyText);
  ctx.ReadTemplate(j, "goldItem", goldItem);
  ctx.ReadTemplate(j, "moneyItem", moneyItem);
  ctx.Read(j, "flyCurve", flyCurve);
  ctx.BindComponent(j, "particlePos", particlePos);
  ctx.BindComponent(j, "tsf", tsf);
  ctx.ReadTemplate(j, "rewardPaticle", rewardPaticle);
  ctx.BindComponent(j, "parent", parent);
  ctx.ReadClip(j, "collectAudio", collectAudio);
  ctx.BindComponent(j, "textParent", textParent);
}

void BalanceBox::Start() {
  // The first box to start stays registered while it exists; a later one takes over only if it
  // starts when the slot is empty.
  if (!instance) instance = this;
  UpdateBalanceInfo();
  PlayClip("auto");
}

void BalanceBox::OnDestroy() {
  // An unregistered box must not clear the registration of the one in use.
  if (instance.Get() == this) instance.Reset();
}

// ---------------------------------------------------------------- labels

void BalanceBox::UpdateBalanceInfo() {
  if (engine::UIText* t = currentGoldText.Get()) t->text = GameTools::FormatIndNum(In().golds);
  if (engine::UIText* t = currentMoneyText.Get())
    t->text = FloatNumAttr::CurrencySign() + GameTools::FormatIndFloat(static_cast<float>(Round3(In().moneys)));
}

void BalanceBox::SpawnRewardText(const std::string& tmpl, const std::string& text) {
  if (tmpl.empty()) return;
  engine::GameObject* go = engine::Instantiate(tmpl, textParent.Get());
  if (!go) return;  // the content error is logged by Instantiate
  if (auto* label = go->GetComponentInChildren<engine::UIText>(true)) {
    label->text = text;
    // The 0.6 s wait plus the 0.4 s fade ends at 1 s, together with the rise and the object's
    // destruction below.
    engine::DOFade(label, 0, 0.4f).SetDelay(0.6f);
  }
  if (engine::RectTransform* rt = go->rectTransform())
    engine::DOAnchorPosY(rt, rt->anchoredPosition.y + 90, 1.0f).SetEase(engine::Ease::OutCubic);
  engine::Destroy(go, 1.0f);
}

// ---------------------------------------------------------------- flights and the collect

void BalanceBox::FlyReward(engine::Vec2 vec, ItemType type) {
  // Any type other than Money flies as a gold icon.
  const std::string& tmpl = type == ItemType::Money ? moneyItem : goldItem;
  if (tmpl.empty()) return;
  engine::GameObject* icon = engine::Instantiate(tmpl, parent.Get());
  if (!icon) return;
  icon->transform()->SetPosition(vec);
  if (icon->transform()->IsRect()) static_cast<engine::RectTransform*>(icon->transform())->SyncAnchoredFromLocal();
  // Box and icon can each disappear during the flight, so the callback checks them separately; the
  // icon is removed even if the box is gone.
  engine::Ref<BalanceBox> self(this);
  engine::Ref<engine::GameObject> iconRef(icon);
  auto tw = engine::DOMove(icon->transform(), kFlyTarget * kWorldUnit, kFlyTime);
  if (flyCurve.empty())
    tw.SetEase(engine::Ease::InOutSine);
  else
    tw.SetEase(flyCurve);
  tw.OnComplete([self, iconRef] {
    if (BalanceBox* b = self.Get()) b->PlayClip("getmoney");
    if (engine::GameObject* g = iconRef.Get()) engine::Destroy(g);
  });
}

// Moves the box and its labels to the collect pose without touching the amounts. PlayParticle must
// follow, because it schedules the ResetPosition that brings them home.
void BalanceBox::CollectBalance() {
  PlayClip("static");
  if (engine::GameObject* b = box.Get()) SetLocal(b->transform(), kBoxCollect);
  if (engine::UIText* t = currentGoldText.Get())
    if (engine::Transform* p = t->transform()->parent()) SetLocal(p, kLabelsCollect);
  PlayParticle(particlePos.Get(), rewardPaticle);
}

void BalanceBox::PlayParticle(engine::Transform* pos, const std::string& particle) {
  // Without a GamePlayManager the layer stays null and the effect is created with no parent.
  engine::Transform* layer = nullptr;
  if (GamePlayManager* gm = GamePlayManager::instance.Get()) layer = gm->canvasParticle.Get();
  if (!particle.empty()) {
    if (engine::GameObject* fx = engine::Instantiate(particle, layer)) {
      if (pos) fx->transform()->SetPosition(pos->position());
      if (fx->transform()->IsRect()) static_cast<engine::RectTransform*>(fx->transform())->SyncAnchoredFromLocal();
      std::vector<engine::ParticleSystem*> systems;
      fx->GetComponentsInChildren(systems, true);
      for (auto* ps : systems) ps->Play();
    }
  }
  if (SoundManager* s = SoundManager::instance.Get(); s && !collectAudio.empty()) s->PlaySingle(collectAudio, 1);
  // Cancelling first restarts the wait: collects at 0 s and 2 s lead to a single reset at 5 s, not
  // one at 3 s in the middle of the second. The reset is scheduled even when there is no particle
  // or sound.
  CancelInvoke("ResetPosition");
  Invoke("ResetPosition", [this] { ResetPosition(); }, 3.0f);
}

void BalanceBox::ResetPosition() {
  if (engine::GameObject* b = box.Get()) {
    b->SetActive(true);
    SetLocal(b->transform(), kBoxHome);
  }
  PlayClip("auto");
  if (engine::UIText* t = currentGoldText.Get())
    if (engine::Transform* p = t->transform()->parent()) SetLocal(p, kLabelsHome);
}

void BalanceBox::SetBalanceToIdle() { PlayClip("auto"); }

// ---------------------------------------------------------------- the box's clips

void BalanceBox::PlayClip(const std::string& name) {
  // Recorded before the animator lookup because the completion listener compares against it.
  currentClip = name;
  engine::GameObject* d = dragonObj.Get();
  engine::Animator* anim = d ? d->GetComponent<engine::Animator>() : nullptr;
  if (!anim) return;  // a box without its animation still counts and collects
  // The listener is added on the first successful lookup only; adding it on each call would stack
  // duplicates.
  if (!listening_) {
    listening_ = true;
    engine::Ref<BalanceBox> self(this);
    anim->onComplete.AddListener([self](const std::string& state) {
      BalanceBox* b = self.Get();
      // Both tests matter: if CollectBalance has switched to "static" meanwhile, a late "getmoney"
      // completion must not force the box back to idle.
      if (b && state == "getmoney" && b->currentClip == "getmoney") b->SetBalanceToIdle();
    });
  }
  anim->Play(name);
}
