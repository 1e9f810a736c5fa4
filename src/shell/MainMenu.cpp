#include "shell/MainMenu.h"

#include <string>

#include "backend/ABTestManager.h"
#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/scene/Animator.h"
#include "engine/scene/UIText.h"
#include "native/Platform.h"
#include "native/TrackerManager.h"
#include "cashout/RedeemConfig.h"
#include "rewards/OnlineBoxController.h"
#include "shell/SettingUI.h"
#include "ui/UIPanelManager.h"
#include "shell/GeneralFunction.h"
#include "state/GCache.h"
#include "state/G_Configs.h"
#include "state/GameManager.h"
#include "state/LocalDataTool.h"
#include "gameplay/OutOfPowerLayer.h"
#include "state/PlayerInfo.h"
#include "state/PowerTimeManager.h"
#include "ui/DialogLayerManager.h"
#include "foundation/EventCenter.h"
#include "foundation/EventConst.h"
#include "foundation/GameTools.h"
#include "ui/LanguageManager.h"
#include "ui/SoundManager.h"
#include "ui/UITool.h"

VOSTREL_COMPONENT(MainMenu, "MainMenu");

namespace {
// Returns null when there is no dialog root, so a caller that uses the layer must test the result
// first, as OnPlayClick does.
engine::GameObject* OpenLayer(const std::string& name) {
  DialogLayerManager* m = DialogLayerManager::intance.Get();
  if (!m) {
    engine::Log::Warn("no dialog root for " + name + " (the shell is not loaded)");
    return nullptr;
  }
  return m->CreateLayerByName(name);
}
void ButtonSound() {
  if (SoundManager* s = SoundManager::instance.Get()) s->PlaybtnSfx();
}
}  // namespace

void MainMenu::Configure(const nlohmann::json& j, engine::ContentContext& ctx) {
  ctx.BindComponent(j, "levelLabel", levelLabel);
  ctx.BindComponent(j, "redeemGuide", redeemGuide);
  ctx.BindObject(j, "guideHand", guideHand);
  ctx.BindObject(j, "guidePower", guidePower);
  ctx.BindComponent(j, "guide2Pos", guide2Pos);
  ctx.BindComponent(j, "signSpine", signSpine);
}

void MainMenu::Awake() {
  // Set without a test for an earlier menu, so returning to the home scene replaces the reference
  // left by the last visit.
  intance = this;
  // The loading scene loads the texts; a home screen opened on its own (a developer's --scene) loads
  // them here, before its labels ask (loading twice does nothing).
  if (LanguageManager* lm = LanguageManager::Instance()) lm->LoadLocalConfig();
  online.Find(transform(), "BaseScreen/Btns/btn_online/");
  // The handlers below capture this Ref instead of a bare pointer and test it before calling. The
  // redeem handler needs none, since it touches no member of the menu.
  engine::Ref<MainMenu> self = this;
  UITool::BindClick(transform()->Find("BaseScreen/Btns/redeem_btn"), [] {
    Platform::SendEvent("cashout_click");
    if (GeneralFunction* g = GeneralFunction::intance.Get()) g->ShowRedeem();
  });
  UITool::BindClick(transform()->Find("BaseScreen/btn_adjoe"), [self] {
    if (self) self->OnClickAdJoe();
  });
  // The screen's own buttons (content cannot name a handler, so the menu binds them by path).
  UITool::BindClick(transform()->Find("BaseScreen/btn_play"), [self] {
    if (self) self->OnPlayClick();
  });
  UITool::BindClick(transform()->Find("BaseScreen/btn_settings"), [self] {
    if (self) self->OpenSettingUI();
  });
  UITool::BindClick(transform()->Find("BaseScreen/btn_rate"), [self] {
    if (self) self->RateGame();
  });
  UITool::BindClick(transform()->Find("BaseScreen/Btns/btn_sign"), [self] {
    if (self) self->OnClickSign();
  });
  UITool::BindClick(transform()->Find("BaseScreen/Btns/btn_online"), [self] {
    if (self) self->OnClickOnline();
  });
  auto& center = EventCenter::Get(GameElement::Default);
  center.Add(EventConst::UpdateRedeem, this, &MainMenu::CheckCanRedeem);
  center.Add(EventConst::UpdateSign, this, &MainMenu::CheckCanSign);
  center.Add(EventConst::UpdateOnlineBox, this, &MainMenu::UpdateOnlineBox);
}

void MainMenu::OnDestroy() {
  // Each Remove repeats the event, object and method of an Add in Awake. A subscription added
  // there needs its pair here, or the event center could keep a pointer to a destroyed menu.
  auto& center = EventCenter::Get(GameElement::Default);
  center.Remove(EventConst::UpdateRedeem, this, &MainMenu::CheckCanRedeem);
  center.Remove(EventConst::UpdateSign, this, &MainMenu::CheckCanSign);
  center.Remove(EventConst::UpdateOnlineBox, this, &MainMenu::UpdateOnlineBox);
}

void MainMenu::Start() {
  if (GeneralFunction* g = GeneralFunction::intance.Get()) UITool::SetActive(g->TopPanel(), true);
  if (levelLabel) levelLabel->text = "Level:" + std::to_string(PlayerInfo::PlayerLevel());
  if (SoundManager* s = SoundManager::instance.Get()) s->CheckOutBgm();
  // The events report later changes only, so the three handlers are called once by hand to draw
  // the state the menu starts with.
  CheckCanRedeem();
  CheckCanSign();
  UpdateOnlineBox();
  // A delayed call of the menu itself: it ends with the menu, so leaving the home screen within the
  // half second cannot open the panel over the next scene.
  engine::Ref<MainMenu> self = this;
  Invoke("CheckAutoOpenSign", [self] {
    if (self) self->CheckAutoOpenSign();
  }, kAutoSignDelay);
  if (GeneralFunction* g = GeneralFunction::intance.Get()) g->InitAdJoe();
}

void MainMenu::OnPlayClick(bool) {
  const int power = GameManager::PlayerPower();
  // This test must come before the plain energy test, which would also catch its cases. With power
  // 0 and the day's video count at the limit, OutOfTimesLayer opens; with power 0 and one video
  // left, OutOfPower opens; with power 1 the game starts, however many videos were watched.
  if (PlayerInfo::GetCurrentDayVideoTimes() >= G_Configs::PlayerPowerVideoTimes && power <= 0) {
    OpenLayer("OutOfTimesLayer");
    return;
  }
  if (power <= 0) {
    if (engine::GameObject* go = OpenLayer("OutOfPower"))
      if (auto* layer = go->GetComponent<OutOfPowerLayer>()) layer->Init(1);
    return;
  }
  TrackerManager::StartGame();
  LocalDataTool::SetBool("isrestart_game", false);
  ButtonSound();
  TrackerManager::InterPage("GameUI");
  if (PowerTimeManager* p = PowerTimeManager::instance.Get()) p->UpdatePlayerPowerDisplay();
  Platform::SendEvent("game_begin");
  engine::World::Get().LoadScene("GameScene");
}

void MainMenu::OpenSettingUI() {
  ButtonSound();
  if (UIPanelManager* m = UIPanelManager::Instance.Get())
    if (SettingUI* s = m->GetPanel<SettingUI>()) s->showUI();
  Platform::SendEvent("setting_click");
}

void MainMenu::RateGame() { ButtonSound(); }

void MainMenu::OnClickSign() {
  Platform::SendEvent("day7_click");
  if (GeneralFunction* g = GeneralFunction::intance.Get()) g->ShowSign();
}

void MainMenu::OnClickOnline() {
  if (!onlineCanGet) return;
  Platform::SendEvent("countdown_click");
  if (OnlineBoxController* c = OnlineBoxController::Instance()) c->GetOneReward();
}

void MainMenu::OnClickAdJoe() {
  Platform::SendEvent("Adjoe_click");
  OpenLayer("AdJoeTipsLayer");
}

void MainMenu::CheckCanRedeem() {
  UITool::SetActive(redeemGuide.Get(), RedeemConfig::CanRedeem());
}

void MainMenu::CheckCanSign() {
  engine::Transform* dot = transform()->Find("BaseScreen/Btns/btn_sign/redpoint");
  DrawSignButton(dot ? dot->gameObject() : nullptr, signSpine.Get());
}

void MainMenu::UpdateOnlineBox() {
  onlineCanGet = false;
  // True only in group "B" with the box enabled and leftTime at 0. With leftTime 30 the countdown
  // is drawn and the flag stays false.
  onlineCanGet = online.Draw();
}

void MainMenu::CheckAutoOpenSign() {
  if (ABTestManager::GetAB(ABType::Sign) != "B") return;
  if (!gameObject()->activeInHierarchy()) return;
  if (!GCache::CanSign()) return;
  // The day's start is part of both keys, so a mark left on one day does not block the next.
  const std::string day = std::to_string(GameTools::GetTimeStampStart());
  if (LocalDataTool::GetBool("daily_signtips_" + day)) return;
  if (LocalDataTool::GetBool("daily_entergame_" + day)) return;
  if (GeneralFunction* g = GeneralFunction::intance.Get()) g->ShowSign();
  // Set only after every test has passed, so a menu start that was turned away leaves the day's
  // automatic opening to a later one.
  LocalDataTool::SetBool("daily_signtips_" + day, true);
}

void MainMenu::TriggerGuideHand() { UITool::SetActive(guideHand.Get(), true); }
