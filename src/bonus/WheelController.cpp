// WheelController. Sections: content and lifecycle · band and slots · result and spin · spin box ·
// close · DragonEffectBase.
#include "bonus/WheelController.h"

#include <cmath>

#include "bonus/BonusRewardDialog.h"
#include "state/Wallet.h"
#include "bonus/WheelGameEndLayer.h"
#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/scene/Animator.h"
#include "engine/scene/UIImage.h"
#include "engine/scene/UIText.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "foundation/GameTools.h"
#include "gameplay/BalanceBox.h"
#include "gameplay/GamePlayManager.h"
#include "gameplay/PlayScreenServices.h"
#include "native/Platform.h"
#include "state/GCache.h"
#include "state/GameHooks.h"
#include "state/GameManager.h"
#include "ui/DialogLayerManager.h"
#include "ui/LanguageManager.h"
#include "ui/SoundManager.h"

VOSTREL_COMPONENT(WheelController, "WheelController");
VOSTREL_COMPONENT(DragonEffectBase, "DragonEffectBase");

// ---------------------------------------------------------------- content and lifecycle

void WheelController::Configure(const nlohmann::json& jIn, engine::ContentContext& ctx) {
  const nlohmann::json j = bonus::WithTable(jIn, ctx);
  ctx.BindObject(j, "wheelObj", wheelObj);
  ctx.ReadTemplate(j, "rewardItemPrefab", rewardItemPrefab);
  ctx.BindComponent(j, "wheelCenter", wheelCenter);
  ctx.BindComponent(j, "wheelCircle", wheelCircle);
  ctx.ReadClip(j, "spinSfx", spinSfx);
  ctx.BindObject(j, "rewardParticle", rewardParticle);
  ctx.ReadSprite(j, "goldSprite", goldSprite);
  ctx.ReadSprite(j, "moneySprite", moneySprite);
  ctx.BindComponent(j, "btnSpin", btnSpin);
  ctx.BindComponent(j, "btnClose", btnClose);
  ctx.BindComponent(j, "box", box);
  ctx.BindComponent(j, "text_left", text_left);
  bonus::ReadBandLists(j, "rewardConfig", ctx, rewardConfig);
  ReadRandomTable(j, "multipleConfig", ctx, multipleConfig);
  bonus::ReadWheelResults(j, "pre10Result", ctx, pre10Result);
}

void WheelController::Awake() {
  engine::Ref<WheelController> self(this);
  if (engine::Button* b = btnSpin.Get()) b->onClick.AddListener([self] { if (self) self->OnClickSpin(); });
  if (engine::Button* b = btnClose.Get())
    b->onClick.AddListener([self] {
      if (!self) return;
      self->OnClickCool();
      self->EndGame();
    });
  if (engine::Animator* a = box.Get())
    if (engine::Button* b = a->GetComponent<engine::Button>())
      b->onClick.AddListener([self] { if (self) self->OnClickBox(); });
}

// Paired with OnDisable: RedeemTips gets false when the wheel is enabled and true when it is
// disabled or goes away, so a change to one side needs the same change to the other.
void WheelController::OnEnable() {
  Platform::SendEvent("bossspin_trigger");
  playscreen::RedeemTips(false);
}

void WheelController::OnDisable() { playscreen::RedeemTips(true); }

// The order matters: InitUserConfig fills useRewardConfig, and InitWheelUIByConfig then builds the
// slots from it and writes their angles back into it.
void WheelController::Start() {
  InitUserConfig();
  InitWheelUIByConfig();
  InitBoxReward();
}

// ---------------------------------------------------------------- band and slots

int WheelController::BandOf(float m) {
  if (m < 50) return 0;
  if (m <= 75) return 1;
  if (m <= 90) return 2;
  return 3;
}

void WheelController::InitUserConfig() {
  if (rewardConfig.size() < 4) {
    engine::Log::Error("WheelController: fewer than four cash bands; the wheel stays empty");
    return;
  }
  // This copies the band, so the objects and angles stored later do not touch rewardConfig. The
  // band is chosen once; cash that changes while the wheel is open does not switch it.
  useRewardConfig = rewardConfig[static_cast<size_t>(BandOf(GameManager::Money()))].list;
}

void WheelController::InitWheelUIByConfig() {
  if (useRewardConfig.size() < 8) {
    engine::Log::Error("WheelController: the band has fewer than eight slots; the wheel is not built");
    return;
  }
  for (int i = 0; i < 8; ++i) {
    // Taken by reference, because obj and angleZ must land in useRewardConfig itself: the draw
    // copies its result from there, and BeginSpin reads the angle from that copy.
    WheelRewardItem& item = useRewardConfig[static_cast<size_t>(i)];
    const int a = 45 * i;
    engine::GameObject* slot = engine::Instantiate(rewardItemPrefab, wheelCenter.Get());
    if (!slot) return;
    const bool money = item.type == ItemType::Money;
    if (engine::UIImage* icon = slot->GetComponentInChildren<engine::UIImage>(true))
      icon->SetSprite(money ? moneySprite : goldSprite);
    if (engine::UIText* t = slot->GetComponentInChildren<engine::UIText>(true))
      t->text = money ? LanguageManager::GetHB() + GameTools::FormatIndFloat(item.value)
                      : bonus::FormatIndNum_2(item.value);
    engine::Transform* tr = slot->transform();
    tr->localScale = {1, 1};
    // Sine feeds x and cosine feeds y, so angle 0 lies on the y axis: slot 0 sits at (0, 150),
    // slot 1 at about (106, 106) and slot 2 at (150, 0).
    const float rad = static_cast<float>(a) * 3.14159265f / 180.0f;
    const engine::Vec2 p{150 * std::sin(rad), 150 * std::cos(rad)};
    if (tr->IsRect())
      static_cast<engine::RectTransform*>(tr)->anchoredPosition = p;
    else
      tr->localPosition = p;
    // The slot is turned by -a and the spin ends at +a plus whole turns. The two cancel, which
    // brings the chosen slot upright at the angle 0 position.
    tr->localRotation = static_cast<float>(-a);
    slot->SetName("item" + std::to_string(i));
    item.obj = slot;
    item.angleZ = a;
  }
}

// ---------------------------------------------------------------- result and spin

void WheelController::OnClickSpin() {
  if (wheelIng) return;
  Platform::SendEvent("bossspin_spin");
  if (SoundManager* s = SoundManager::instance.Get()) s->PlaybtnSfx();
  BeginSpin(DrawResult());
}

std::optional<WheelRewardItem> WheelController::DrawResult() {
  // Levels 2 to 11 map to table entries 0 to 9; level 1 would give entry -1 and so no result.
  if (GameManager::Level() <= 11) return FindRewardByWheelTimes(GameManager::Level());
  rewardList.clear();
  for (const WheelRewardItem& it : useRewardConfig)
    if (it.Weight != 0) rewardList.push_back(it);
  // The draw hands back a one-entry list whole, so the weight-0 slots are left out first.
  const auto pick = GameTools::GetRandomList(rewardList, 1);
  if (pick.empty()) return std::nullopt;
  const WheelRewardItem result = pick.front();
  // Only gold and cash get a drawn multiplier. For other kinds, or when no multiplier has a
  // weight, `multiple` keeps its earlier value, 1 on a fresh wheel.
  if (result.type == ItemType::Gold || result.type == ItemType::Money) {
    std::vector<MultipleConfig> live;
    for (const MultipleConfig& m : multipleConfig)
      if (m.Weight != 0) live.push_back(m);
    const auto mul = GameTools::GetRandomList(live, 1);
    if (!mul.empty()) multiple = mul.front().multiple;
  }
  return result;
}

std::optional<WheelRewardItem> WheelController::FindRewardByWheelTimes(int index) {
  // The wheel opened at level `index` uses entry index - 2; an index below 2 or past the table has
  // none (reading before the table's start is never done).
  const int entry = index - 2;
  if (entry < 0 || entry >= static_cast<int>(pre10Result.size())) {
    engine::Log::Warn("WheelController: no scripted wheel result for level " + std::to_string(index));
    return std::nullopt;
  }
  const WheelRewardResult& r = pre10Result[static_cast<size_t>(entry)];
  multiple = r.multiple;
  // The slot is found by its value alone, compared exactly as a float, and the first match wins.
  // The scripted value must therefore appear unchanged in the list of every band a player can be
  // in at that level; the item type is not compared.
  for (const WheelRewardItem& it : useRewardConfig)
    if (it.value == r.value) return it;
  engine::Log::Warn("WheelController: no slot of the band carries the scripted value " + GameTools::FormatIndFloat(r.value));
  return std::nullopt;
}

void WheelController::BeginSpin(std::optional<WheelRewardItem> rewardItem) {
  if (wheelIng) return;
  if (!rewardItem) {
    // Content that gives no result: the wheel cannot land; the close button stays to go on.
    engine::Log::Error("WheelController: the spin has no result; the wheel can only be closed");
    return;
  }
  if (SoundManager* s = SoundManager::instance.Get()) s->PlaySingle(spinSfx, 1);
  const int k = GameTools::GetRandomByTween(5, 8);
  wheelIng = true;
  // No closing while the wheel turns: the result dialog closes it.
  if (btnClose) btnClose->gameObject()->SetActive(false);
  engine::Transform* circle = wheelCircle.Get();
  // Copied out of the optional because the tween's completion runs long after this parameter is
  // gone.
  const WheelRewardItem item = *rewardItem;
  engine::Ref<WheelController> self(this);
  if (!circle) {
    OnAnimOver(item);
    return;
  }
  // The target below is an absolute angle, so starting from 0 fixes how far the wheel travels.
  circle->localRotation = 0;
  // Subtracting whole turns keeps the landing angle: slot 3 with k = 5 gives 135 - 1800 = -1665,
  // the same direction as 135. FastBeyond360 is needed for the full turns; the plain fast mode
  // would take the short way round.
  engine::DOLocalRotate(circle, static_cast<float>(item.angleZ - 360 * k), 4.0f, engine::RotateMode::FastBeyond360)
      .SetEase(engine::Ease::OutCubic)
      .OnComplete([self, item] {
        if (self) self->OnAnimOver(item);
      });
}

void WheelController::OnAnimOver(const WheelRewardItem& rewardItem) {
  rewardCache = rewardItem;
  // The spin counts toward the spin box and its plain reward is owed in one commit; the result dialog
  // pays it (with the video's multiple on top, if watched).
  const Currency c = rewardItem.type == ItemType::Money ? Currency::Cash : Currency::Gold;
  const int64_t units = Wallet::Units(c, rewardItem.value).value_or(0);
  Wallet::Commit([c, units] {
    GCache::AddSpinTimes();
    Wallet::Owe(WheelGameEndLayer::kOwed, {{c, units}}, "wheel");
  });
  DialogLayerManager* dlm = DialogLayerManager::intance.Get();
  engine::GameObject* dlg = dlm ? dlm->CreateLayerByName("WheelGameEnd") : nullptr;
  WheelGameEndLayer* end = dlg ? dlg->GetComponent<WheelGameEndLayer>() : nullptr;
  if (!end) {
    // Without the result dialog the reward is paid here so the spin is not lost.
    engine::Log::Error("WheelController: no \"WheelGameEnd\" dialog; the result is banked plainly");
    Wallet::PayOwed(WheelGameEndLayer::kOwed, "wheel");
    EndGame();
    return;
  }
  end->InitUI(rewardItem.value, rewardItem.type == ItemType::Money, multiple);
}

// ---------------------------------------------------------------- spin box

void WheelController::InitBoxReward() {
  const int s = GCache::GetSpinTimes();
  if (engine::UIText* t = text_left.Get()) t->text = s < 5 ? std::to_string(s) + "/5" : LanguageManager::TextOr("string_wheel_claim", "Klaim");
  if (engine::Animator* a = box.Get()) a->Play(s > 4 ? "2" : "1");
}

void WheelController::OnClickBox() {
  if (GCache::GetSpinTimes() <= 4) return;
  // The five spins are spent and the box's gold owed in one commit; the reward dialog pays it.
  Wallet::Commit([] {
    GCache::ResetSpinTimes();
    Wallet::Owe(kOwedBox, {{Currency::Gold, kBoxGold}}, "wheel_box");
  });
  InitBoxReward();
  bonus::ShowRewardDialog(false, kBoxGold, nullptr, kOwedBox);
}

// ---------------------------------------------------------------- close

void WheelController::OnClickCool() {
  // The rating rule is the settings screen's; its Open applies it.
  if (GameManager::Level() > 4 && GameHooks::rating->Open) GameHooks::rating->Open();
}

// Runs from the close button and from OnAnimOver when the result dialog is missing; the usual end
// goes through the dialog and WeelGameOver instead. ended_ keeps the play controller from being
// told twice.
void WheelController::EndGame() {
  if (ended_) return;
  ended_ = true;
  engine::Destroy(gameObject());
  if (BalanceBox* b = BalanceBox::instance.Get()) b->gameObject()->SetActive(true);
  if (GamePlayManager* gm = GamePlayManager::instance.Get()) gm->WheelGameEnd();
}

// ---------------------------------------------------------------- DragonEffectBase

void DragonEffectBase::Start() {
  // Without an Animator no listener is added, and the object stays until something else destroys
  // it.
  engine::Animator* a = GetComponent<engine::Animator>();
  if (!a) return;
  engine::Ref<engine::GameObject> self(gameObject());
  a->onComplete.AddListener([self](const std::string&) {
    if (self) engine::Destroy(self.Get());
  });
}
