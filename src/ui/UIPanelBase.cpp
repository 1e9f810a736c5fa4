/*
 * Ties a panel's active state to its enter and exit animations. ShowUI activates the object and
 * then requests the enter animation, while HideUI leaves deactivation to the exit animation's
 * callback. Both go through ShowAnimation, which turns pushType and direction into an
 * AnimationType for UIAnimation::Play.
 */
#include "ui/UIPanelBase.h"

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/scene/ReadEnum.h"

VOSTREL_COMPONENT(UIPanelBase, "UIPanelBase");

void UIPanelBase::Configure(const nlohmann::json& j, engine::ContentContext& ctx) {
  // A missing key keeps the field's current value.
  show_top = j.value("show_top", show_top);
  init_hide = j.value("init_hide", init_hide);
  singleton = j.value("singleton", singleton);
  engine::ReadEnum(ctx, j, "pushType",
                   {{"None", PushType::None}, {"Scale", PushType::Scale}, {"Right", PushType::Right},
                    {"Bottom", PushType::Bottom}, {"Top", PushType::Top}},
                   pushType);
  ctx.BindComponent(j, "aniamtion_transform", aniamtion_transform);
}

engine::Transform* UIPanelBase::GetAnimationTransform() {
  if (engine::Transform* t = aniamtion_transform.Get()) return t;
  return transform();
}

void UIPanelBase::ShowUI(const std::any&) {
  gameObject()->SetActive(true);
  ShowAnimation(true, nullptr);
  // This reorders the panel itself, even when a child is the part that animates.
  if (show_top) transform()->SetAsLastSibling();
}

void UIPanelBase::HideUI() {
  // The exit tween can outlast the panel, so the callback holds a Ref and checks it instead of
  // capturing this.
  engine::Ref<UIPanelBase> self(this);
  ShowAnimation(false, [self] {
    if (UIPanelBase* p = self.Get()) p->gameObject()->SetActive(false);
  });
}

void UIPanelBase::ShowAnimation(bool isPush, std::function<void()> compelete) {
  // PushType::None keeps this value, and Play then calls compelete at once, so HideUI deactivates
  // the panel immediately.
  AnimationType type = AnimationType::None;
  switch (pushType) {
    case PushType::Scale: type = isPush ? AnimationType::Push_Scale : AnimationType::Pop_Scale; break;
    case PushType::Right: type = isPush ? AnimationType::Push_Right : AnimationType::Pop_Right; break;
    case PushType::Bottom: type = isPush ? AnimationType::Push_Bottom : AnimationType::Pop_Bottom; break;
    case PushType::Top: type = isPush ? AnimationType::Push_Top : AnimationType::Pop_Top; break;
    case PushType::None: break;
  }
  UIAnimation::Play(type, GetAnimationTransform(), std::move(compelete));
}
