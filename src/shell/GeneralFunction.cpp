#include "shell/GeneralFunction.h"

#include "backend/ABTestManager.h"
#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/scene/UIText.h"
#include "gameplay/BalancePanel.h"
#include "gameplay/FloatNumAttr.h"
#include "gameplay/IntNumAttr.h"
#include "native/Platform.h"
#include "cashout/RedeemConfig.h"
#include "native/OVUtils.h"
#include "native/SDKConfig.h"
#include "gameplay/OutOfPowerLayer.h"
#include "state/GameHooks.h"
#include "state/GCache.h"
#include "state/GameManager.h"
#include "foundation/EventCenter.h"
#include "foundation/EventConst.h"
#include "ui/LanguageManager.h"
#include "ui/Toast.h"
#include "ui/UITool.h"

VOSTREL_COMPONENT(GeneralFunction, "GeneralFunction");

void GeneralFunction::Configure(const nlohmann::json& j, engine::ContentContext& ctx) {
  ctx.BindComponent(j, "redeemLayer", redeemLayer);
  ctx.BindComponent(j, "redeemGuide", redeemGuide);
  ctx.BindComponent(j, "signLayer", signLayer);
  ctx.BindComponent(j, "goldLabel", goldLabel);
  ctx.BindComponent(j, "fragmentLabel", fragmentLabel);
  ctx.BindComponent(j, "moneyLabel", moneyLabel);
  ctx.BindObject(j, "evaluatelayer", evaluatelayer);
  ctx.BindObject(j, "redeemTips", redeemTips);
  ctx.BindObject(j, "rightCenterBtn", rightCenterBtn);
  ctx.BindComponent(j, "balancePanel", balancePanel);
}

void GeneralFunction::Awake() {
  if (intance && intance.Get() != this) {
    // Switched off first, so the copy's top bar, dialog root and toast never wake up.
    isCopy_ = true;
    gameObject()->SetActive(false);
    engine::Destroy(gameObject());
    return;
  }
  intance = this;
  engine::DontDestroyOnLoad(gameObject());
  EventCenter::Get(GameElement::Default).Add(EventConst::UpdateRedeem, this, &GeneralFunction::CheckCanRedeem);
  EventCenter::Get(GameElement::Default).Add(EventConst::UpdateFragment, this, &GeneralFunction::UpdateFragment);
  GameHooks::topBar->owner = this;
  engine::Ref<GeneralFunction> self = this;
  GameHooks::topBar->SetMoneyTarget = [self](float money) {
    if (self && self->moneyLabel) self->moneyLabel->SetTarget(money);
  };
  GameHooks::topBar->SetGoldTarget = [self](int gold) {
    if (self && self->goldLabel) self->goldLabel->SetTarget(gold, 0);
  };
  GameHooks::topBar->RedeemTipsShowStatus = [self](bool show) {
    if (self) self->RedeemTipsShowStatus(show);
  };
  GameHooks::topBar->HideOrShowPowerPanel = [self](bool show) {
    if (self) self->HideOrShowPowerPanel(show);
  };
  GameHooks::topBar->TopPanel = [self]() -> engine::GameObject* { return self ? self->TopPanel() : nullptr; };
  // The top bar's energy widget opens its dialogs through here.
  GameHooks::energyDialogs = {this, &OutOfPowerLayer::OpenDialog};
}

void GeneralFunction::OnDestroy() {
  // A copy returned from Awake before registering, so it has nothing to take back.
  if (isCopy_) return;
  EventCenter::Get(GameElement::Default).Remove(EventConst::UpdateRedeem, this, &GeneralFunction::CheckCanRedeem);
  EventCenter::Get(GameElement::Default)
      .Remove(EventConst::UpdateFragment, this, &GeneralFunction::UpdateFragment);
  GameHooks::Release(GameHooks::topBar, this);
  GameHooks::Release(GameHooks::energyDialogs, this);
}

void GeneralFunction::Start() {
  // The top bar is still switched off in the loading scene, so the counters have not woken up to find
  // their Text yet; hand it to them, or the first figure would be lost.
  if (goldLabel && !goldLabel->label) goldLabel->label = goldLabel->GetComponent<engine::UIText>();
  if (moneyLabel && !moneyLabel->label) moneyLabel->label = moneyLabel->GetComponent<engine::UIText>();
  if (fragmentLabel && !fragmentLabel->label) fragmentLabel->label = fragmentLabel->GetComponent<engine::UIText>();
  // The label references must be filled in before Init writes the first figures, so these calls
  // stay below the lines above.
  if (goldLabel) goldLabel->Init(GameManager::Gold(), "");
  if (moneyLabel) moneyLabel->Init(GameManager::Money(), "");
  if (fragmentLabel) fragmentLabel->Init(GCache::FragmentCount(), "");
  CheckCanRedeem();
  UpdateFragment();
  InitAB();
  InitAdJoe();
}

void GeneralFunction::Update() {
  // Reacts to the key's release, so holding the back key down counts as one press.
  if (!engine::Input::GetKeyUp(engine::Key::Escape)) return;
  const double now = engine::Time::time();
  // A first press at 10.0 s is far from kNoPress, so it shows the toast and stores 10.0. A second
  // at 12.5 s quits, since 2.5 < 3; one at 13.0 s does not, since 3.0 is not below 3, and it opens
  // a new window instead.
  if (now - EscTime < kExitWindow) {
    engine::World::Get().Quit();
    return;
  }
  Toast::ShowMessage(LanguageManager::TextOr("string_exit_tap", "Ketuk lagi untuk keluar game"), kExitToastTime);
  EscTime = now;
}

void GeneralFunction::OnApplicationFocus(bool focus) {
  if (!focus || isCopy_) return;
  // 3 stands for any scene other than home and game, such as the loading scene; regaining focus
  // there does not start the offerwall.
  if (LoadedSceneNumber() != 3) InitAdJoe();
}

void GeneralFunction::ShowSign() { UITool::SetActive(signLayer.Get(), true); }

void GeneralFunction::ShowRedeem() {
  Platform::SendEvent("cashout_click");
  UITool::SetActive(redeemLayer.Get(), true);
}

void GeneralFunction::ShowEvaluateLayer() { UITool::SetActive(evaluatelayer.Get(), true); }

void GeneralFunction::RedeemTipsShowStatus(bool show) {
  tipsWanted_ = show;
  CheckCanRedeem();
}

void GeneralFunction::HideOrShowPowerPanel(bool status) {
  UITool::SetActive(transform()->Find("TopPanel/PlayerPower"), status);
  CheckCanRedeem();
}

void GeneralFunction::CheckCanRedeem() {
  // "Cash out now!" only while a cash-out is in reach: never over a balance that cannot pay one.
  const bool can = RedeemConfig::CanRedeem();
  UITool::SetActive(redeemTips.Get(), tipsWanted_ && can);
  const bool tipUp = redeemTips && redeemTips->activeSelf();
  UITool::SetActive(redeemGuide.Get(), can && tipUp);
}

void GeneralFunction::UpdateFragment() {
  if (fragmentLabel) fragmentLabel->SetTarget(GCache::FragmentCount(), 0);
}

void GeneralFunction::InitAB() {
  // The whole box around the counter is switched, not just the number, hence the step up to the
  // parent.
  engine::Transform* fragmentBox = fragmentLabel ? fragmentLabel->transform()->parent() : nullptr;
  const bool groupB = ABTestManager::GetAB(ABType::Sign) == "B";
  // Only group "B" gets an explicit size; in any other group the panel keeps the one it already
  // has.
  if (groupB && balancePanel)
    if (auto* rt = balancePanel->gameObject()->rectTransform()) rt->sizeDelta = {kPanelWidthB, kPanelHeightB};
  UITool::SetActive(fragmentBox, groupB);
  if (redeemTips) {
    engine::Transform* t = redeemTips->transform();
    // The tip's y is -238 in group "B" and -189 otherwise, 49 units apart, to go with the
    // different panel layout.
    t->localPosition = groupB ? engine::Vec2{-120, -238} : engine::Vec2{-120, -189};
    // localPosition was written directly, so a rectangle's anchored position has to be brought in
    // line with it.
    if (t->IsRect()) static_cast<engine::RectTransform*>(t)->SyncAnchoredFromLocal();
  }
}

void GeneralFunction::InitAdJoe() {
  OVUtils::InitAdjoe(Platform::AppflyersID(), SDKConfig::Adoje_Key());
}

void GeneralFunction::LoadSceneByName(const std::string& sceneName) { engine::World::Get().LoadScene(sceneName); }

std::string GeneralFunction::LoadedSceneName() const { return engine::World::Get().ActiveSceneName(); }

int GeneralFunction::LoadedSceneNumber() const {
  const std::string n = LoadedSceneName();
  // Names are compared exactly, so a renamed scene would fall through to 3 and lose the offerwall
  // start on focus.
  if (n == "HomeScene") return 1;
  if (n == "GameScene") return 2;
  return 3;
}

engine::GameObject* GeneralFunction::TopPanel() const {
  engine::Transform* t = transform()->Find("TopPanel");
  return t ? t->gameObject() : nullptr;
}
