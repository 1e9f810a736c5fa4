#include "shell/GameMenuManager.h"

#include <string>

#include "backend/ABTestManager.h"
#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/scene/Animator.h"
#include "native/Platform.h"
#include "rewards/OnlineBoxController.h"
#include "shell/GeneralFunction.h"
#include "state/GameManager.h"
#include "state/LocalDataTool.h"
#include "ui/DialogLayerManager.h"
#include "foundation/EventCenter.h"
#include "foundation/EventConst.h"
#include "foundation/GameTools.h"
#include "ui/UITool.h"

VOSTREL_COMPONENT(GameMenuManager, "GameMenuManager");

void GameMenuManager::Awake() {
  online.Find(transform(), "btn_online/");
  signSpine = TransformExt::FindT<engine::Animator>(transform(), "btn_sign/spine");
  engine::Ref<GameMenuManager> self = this;
  UITool::BindClick(transform()->Find("btn_online"), [self] {
    if (self) self->OnClickOnline();
  });
  UITool::BindClick(transform()->Find("btn_sign"), [self] {
    if (self) self->OnClickSign();
  });
  UITool::BindClick(transform()->Find("btn_adjoe"), [self] {
    if (self) self->OnClickAdJoe();
  });
}

void GameMenuManager::Start() {
  auto& center = EventCenter::Get(GameElement::Default);
  center.Add(EventConst::UpdateOnlineBox, this, &GameMenuManager::UpdateOnlineBox);
  center.Add(EventConst::UpdateSign, this, &GameMenuManager::CheckCanSign);
  center.Add(EventConst::GuideComplete, this, &GameMenuManager::InitUI);
  // Records that the handlers were added, so OnDestroy has something to remove; an object
  // destroyed before Start leaves the event centre untouched.
  listening_ = true;
  LocalDataTool::SetBool("daily_entergame_" + std::to_string(GameTools::GetTimeStampStart()), true);
  InitUI();
}

void GameMenuManager::OnDestroy() {
  if (!listening_) return;
  auto& center = EventCenter::Get(GameElement::Default);
  center.Remove(EventConst::UpdateOnlineBox, this, &GameMenuManager::UpdateOnlineBox);
  center.Remove(EventConst::UpdateSign, this, &GameMenuManager::CheckCanSign);
  center.Remove(EventConst::GuideComplete, this, &GameMenuManager::InitUI);
}

void GameMenuManager::InitUI() {
  engine::Transform* btnOnline = transform()->Find("btn_online");
  engine::Transform* btnSign = transform()->Find("btn_sign");
  // Both conditions must hold: group "B" and guide stage 4 complete. Otherwise both buttons are
  // hidden and the refreshes are skipped; GuideComplete runs this check again, so the buttons can
  // appear without reloading the scene.
  if (ABTestManager::GetAB(ABType::Sign) != "B" || !GameManager::GetGuideStatusByStage(4)) {
    UITool::SetActive(btnOnline, false);
    UITool::SetActive(btnSign, false);
    return;
  }
  UITool::SetActive(btnOnline, true);
  UITool::SetActive(btnSign, true);
  CheckCanSign();
  UpdateOnlineBox();
}

void GameMenuManager::CheckCanSign() {
  engine::Transform* dot = transform()->Find("btn_sign/redpoint");
  // The red dot is optional: without that child, null is passed in its place.
  DrawSignButton(dot ? dot->gameObject() : nullptr, signSpine.Get());
}

// Draw's result is kept because OnClickOnline relies on it; a click sees the state as of the last
// redraw.
void GameMenuManager::UpdateOnlineBox() { onlineCanGet = online.Draw(); }

void GameMenuManager::OnClickOnline() {
  if (!onlineCanGet) return;
  Platform::SendEvent("countdown_click");
  if (OnlineBoxController* c = OnlineBoxController::Instance()) c->GetOneReward();
}

void GameMenuManager::OnClickSign() {
  Platform::SendEvent("day7_click");
  // signLayer belongs to the persistent shell, not to this scene, so without a shell the click
  // only sends its event.
  if (GeneralFunction* g = GeneralFunction::intance.Get()) UITool::SetActive(g->signLayer.Get(), true);
}

void GameMenuManager::OnClickAdJoe() {
  Platform::SendEvent("Adjoe_click");
  if (DialogLayerManager* m = DialogLayerManager::intance.Get())
    m->CreateLayerByName("AdJoeTipsLayer");
  else
    engine::Log::Warn("no dialog root for AdJoeTipsLayer (the shell is not loaded)");
}
