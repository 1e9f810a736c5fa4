#include "shell/MenuButtons.h"

#include "backend/ABTestManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/scene/Animator.h"
#include "engine/scene/UIImage.h"
#include "engine/scene/UIText.h"
#include "rewards/OnlineBoxController.h"
#include "state/GCache.h"
#include "foundation/GameTools.h"
#include "ui/UITool.h"
#include "ui/LanguageManager.h"

void OnlineBoxButton::Find(engine::Transform* root, const std::string& prefix) {
  img_onlinebg = TransformExt::FindImage(root, prefix + "bg");
  img_onlinebox = TransformExt::FindImage(root, prefix + "box");
  onlineSpine = root ? root->Find(prefix + "spine") : nullptr;
  text_time = TransformExt::FindText(root, prefix + "text_time");
}

bool OnlineBoxButton::Draw() const {
  if (ABTestManager::GetAB(ABType::Sign) != "B") return false;
  OnlineBoxController* box = OnlineBoxController::Instance();
  if (!box) return false;  // shutting down
  struct {
    int leftTime, currentMax;
    bool enable;
  } const s{box->leftTime, box->currentMax, box->IsEnable()};
  auto show = [](auto& ref, bool on) {
    if (ref) UITool::SetActive(ref->gameObject(), on);
  };
  if (!s.enable) {
    show(img_onlinebg, true);
    show(onlineSpine, false);
    show(img_onlinebox, false);
    if (text_time) text_time->text = LanguageManager::TextOr("string_tomorrow", "Besok");
    return false;
  }
  // A countdown that was never started has no length: an empty ring rather than a division by zero.
  if (img_onlinebox)
    img_onlinebox->fillAmount =
        s.currentMax > 0 ? static_cast<float>(s.currentMax - s.leftTime) / static_cast<float>(s.currentMax) : 0.0f;
  if (s.leftTime != 0) {
    show(onlineSpine, false);
    show(img_onlinebg, true);
    show(img_onlinebox, true);
    if (text_time) text_time->text = GameTools::TimeFormat2Power(s.leftTime);
    return false;
  }
  show(onlineSpine, true);
  show(img_onlinebg, false);
  show(img_onlinebox, false);
  if (text_time) text_time->text = LanguageManager::TextOr("string_claim", "Klaim");
  return true;
}

void DrawSignButton(engine::GameObject* redpoint, engine::Animator* signSpine) {
  const bool can = GCache::CanSign();
  UITool::SetActive(redpoint, can);
  if (!signSpine) return;
  const char* state = can ? "2" : "1";
  // Replaying the same looping state would restart it on every event; only a change plays anew.
  if (signSpine->currentState() != state && signSpine->HasState(state)) signSpine->Play(state);
}
