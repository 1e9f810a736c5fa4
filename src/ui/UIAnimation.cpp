/*
 * Moves or scales a panel's transform in or out with short tweens. Play picks the method for an
 * AnimationType; the slides set a start position and tween to an end position, and Then gives the
 * tween unscaled time and the completion callback. The Show methods return on a null transform
 * without calling compelete, so a caller must not rely on the callback in that case.
 */
#include "ui/UIAnimation.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"

namespace {
constexpr float kScaleIn = 0.1f, kScaleOut = 0.2f, kSlide = 0.25f;

// Local position, kept in step with a UI rect's anchored position so the layout pass does not undo it.
void SetLocal(engine::Transform* t, engine::Vec2 p) {
  t->localPosition = p;
  if (t->IsRect()) static_cast<engine::RectTransform*>(t)->SyncAnchoredFromLocal();
}
// A plain transform has no layout size, so its slides start and end at the same point.
engine::Vec2 Size(engine::Transform* t) {
  return t->IsRect() ? static_cast<engine::RectTransform*>(t)->RectSize() : engine::Vec2{0, 0};
}
void Then(engine::TweenRef tw, UIAnimation::Done done) {
  tw.SetUpdate(true);
  if (done) tw.OnComplete(std::move(done));
}
void Slide(engine::Transform* t, engine::Vec2 from, engine::Vec2 to, UIAnimation::Done done) {
  // The jump to the start happens at once, before the tween's first step, so the panel doesn't
  // flash at its old position.
  SetLocal(t, from);
  Then(engine::DOLocalMove(t, to, kSlide), std::move(done));
}
}  // namespace

void UIAnimation::ShowPushScaleAnimation(engine::Transform* t, Done compelete) {
  if (!t || t->gameObject()->activeInHierarchy()) return;
  SetLocal(t, {0, 0});
  t->localScale = {0.1f, 0.1f};
  Then(engine::DOScale(t, 1.0f, kScaleIn), std::move(compelete));
}

void UIAnimation::ShowPopScaleAnimation(engine::Transform* t, Done compelete) {
  if (!t) return;
  engine::Ref<engine::Transform> target(t);
  // compelete runs while the scale is still 0, so a callback that deactivates the panel does so
  // before the full size returns. The Ref is checked afterwards because the callback may destroy
  // the object.
  Then(engine::DOScale(t, 0.0f, kScaleOut), [target, compelete] {
    if (compelete) compelete();
    if (engine::Transform* tt = target.Get()) tt->localScale = {1, 1};
  });
}

void UIAnimation::ShowPushRightAnimation(engine::Transform* t, Done compelete) {
  if (!t) return;
  Slide(t, {Size(t).x, 0}, {0, 0}, std::move(compelete));
}
void UIAnimation::ShowPopRightAnimation(engine::Transform* t, Done compelete) {
  if (!t) return;
  // The transform stays one width to the right at the end; a later push sets its own start
  // position.
  Slide(t, {0, 0}, {Size(t).x, 0}, std::move(compelete));
}
void UIAnimation::ShowPushBottomAnimation(engine::Transform* t, Done compelete) {
  if (!t) return;
  Slide(t, {0, -Size(t).y}, {0, 0}, std::move(compelete));
}
void UIAnimation::ShowPopBottomAnimation(engine::Transform* t, Done compelete) {
  if (!t) return;
  Slide(t, {0, 0}, {0, -Size(t).y}, std::move(compelete));
}
void UIAnimation::ShowPushTopAnimation(engine::Transform* t, Done compelete) {
  if (!t) return;
  SetLocal(t, {0, 0});
  // The object is inactive during the jump to +height, so it appears only at the start of its
  // slide. Unlike the other slides, this one activates the object itself.
  t->gameObject()->SetActive(false);
  SetLocal(t, {0, Size(t).y});
  t->gameObject()->SetActive(true);
  Then(engine::DOLocalMove(t, {0, 0}, kSlide), std::move(compelete));
}
void UIAnimation::ShowPopTopAnimation(engine::Transform* t, Done compelete) {
  if (!t) return;
  Slide(t, {0, 0}, {0, Size(t).y}, std::move(compelete));
}
void UIAnimation::ShowHideInAnimation(engine::Transform* t, Done) {
  if (t) SetLocal(t, {0, 0});
}

void UIAnimation::Play(AnimationType type, engine::Transform* t, Done compelete) {
  switch (type) {
    case AnimationType::Push_Scale: return ShowPushScaleAnimation(t, std::move(compelete));
    case AnimationType::Push_Right: return ShowPushRightAnimation(t, std::move(compelete));
    case AnimationType::Push_Bottom: return ShowPushBottomAnimation(t, std::move(compelete));
    case AnimationType::Push_Top: return ShowPushTopAnimation(t, std::move(compelete));
    case AnimationType::Pop_Scale: return ShowPopScaleAnimation(t, std::move(compelete));
    case AnimationType::Pop_Right: return ShowPopRightAnimation(t, std::move(compelete));
    case AnimationType::Pop_Bottom: return ShowPopBottomAnimation(t, std::move(compelete));
    case AnimationType::Pop_Top: return ShowPopTopAnimation(t, std::move(compelete));
    case AnimationType::None: break;
  }
  // Reached for None, so a caller waiting on compelete still gets it, within the same call.
  if (compelete) compelete();
}
