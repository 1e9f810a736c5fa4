#include "ui/UITool.h"

#include <cmath>

#include "engine/core/World.h"
#include "engine/scene/UIImage.h"
#include "engine/scene/UIText.h"
#include "engine/ui/Button.h"
#include "ui/DialogLayerManager.h"
#include "foundation/GameTools.h"

void UITool::SetActive(engine::Transform* t, bool status) {
  if (t) SetActive(t->gameObject(), status);
}

void UITool::SetActive(engine::GameObject* go, bool status) {
  if (go && go->activeSelf() != status) go->SetActive(status);
}

void UITool::SetActive(engine::Button* button, bool status) {
  if (button) SetActive(button->gameObject(), status);
}

void UITool::SetActive(const std::vector<engine::Transform*>& ts, bool status) {
  for (engine::Transform* t : ts) SetActive(t, status);
}

TickerRun UITool::PlanTicker(engine::RectTransform* line, float stripWidth, float speed, float gap) {
  TickerRun run;
  if (!line || speed <= 0) return run;
  float w = line->sizeDelta.x;
  if (engine::UIText* text = line->gameObject()->GetComponent<engine::UIText>()) {
    const float measured = text->PreferredSize().x;  // 0 without a renderer: the box keeps its width
    if (measured > 0) {
      w = std::ceil(measured) + 8;  // a little air: the glyphs never touch the box
      line->sizeDelta.x = w;
    }
  }
  run.from = stripWidth / 2 + w / 2;
  run.to = -run.from;
  run.seconds = (run.from - run.to) / speed;
  run.nextAfter = (w + gap) / speed;
  return run;
}

void UITool::BindClick(engine::Transform* t, std::function<void()> action) {
  if (!t) return;
  // An object without a Button gives null here, which the Button overload ignores.
  BindClick(t->gameObject()->GetComponent<engine::Button>(), std::move(action));
}

void UITool::BindClick(engine::Button* button, std::function<void()> action) {
  // An empty action is dropped at binding time, because calling an empty std::function on a tap
  // would throw.
  if (button && action) button->onClick.AddListener(std::move(action));
}

void UITool::DelayShow(engine::Transform* t, float delayTime) {
  if (!t) return;
  engine::GameObject* go = t->gameObject();
  SetActive(go, false);
  // The delayed callback holds a Ref instead of the raw pointer, so it can test whether the object
  // still exists when the delay ends.
  engine::Ref<engine::GameObject> ref = go;
  GameTools::DelayDoTweenUpdateAction(
      [ref] {
        if (ref) SetActive(ref.Get(), true);
      },
      delayTime);
}

void UITool::DelayShow(engine::Button* button, float delayTime) {
  if (button) DelayShow(button->transform(), delayTime);
}

engine::Transform* UITool::ShowUI(const std::string& name) {
  DialogLayerManager* m = DialogLayerManager::intance.Get();
  if (!m) return nullptr;
  engine::GameObject* go = m->CreateLayerByName(name);
  return go ? go->transform() : nullptr;
}

engine::UIText* TransformExt::FindText(const engine::Transform* t, const std::string& path) {
  return FindT<engine::UIText>(t, path);
}
engine::UIImage* TransformExt::FindImage(const engine::Transform* t, const std::string& path) {
  return FindT<engine::UIImage>(t, path);
}
engine::Button* TransformExt::FindButton(const engine::Transform* t, const std::string& path) {
  return FindT<engine::Button>(t, path);
}

namespace {
// A UI transform keeps its place in anchoredPosition; write that back after a local move.
void SyncRect(engine::Transform* t) {
  // The IsRect test is what makes the static_cast valid; a plain transform has no anchored
  // position and is left alone.
  if (t->IsRect()) static_cast<engine::RectTransform*>(t)->SyncAnchoredFromLocal();
}
}  // namespace

void TransformExt::SetPositionX(engine::Transform* t, float x) {
  if (!t) return;
  engine::Vec2 p = t->position();
  t->SetPosition({x, p.y});
  SyncRect(t);
}
void TransformExt::SetPositionY(engine::Transform* t, float y) {
  if (!t) return;
  engine::Vec2 p = t->position();
  t->SetPosition({p.x, y});
  SyncRect(t);
}
void TransformExt::SetLocalPositionX(engine::Transform* t, float x) {
  if (!t) return;
  // This writes the field directly, so the anchored position is still the old one until SyncRect
  // runs.
  t->localPosition.x = x;
  SyncRect(t);
}
void TransformExt::SetLocalPositionY(engine::Transform* t, float y) {
  if (!t) return;
  t->localPosition.y = y;
  SyncRect(t);
}
void TransformExt::SetLocalPositionZ(engine::Transform* t, float z) {
  if (t) t->localZ = z;
}
void TransformExt::SetEulerAnglesZ(engine::Transform* t, float degrees) {
  if (t) t->SetRotation(degrees);
}
void TransformExt::SetLocalScaleX(engine::Transform* t, float x) {
  if (t) t->localScale.x = x;
}
void TransformExt::SetLocalScaleY(engine::Transform* t, float y) {
  if (t) t->localScale.y = y;
}
// SyncRect comes last so that the anchored position is derived from the zeroed local position.
void TransformExt::Reset(engine::Transform* t) {
  if (!t) return;
  t->localPosition = {0, 0};
  t->localZ = 0;
  t->localRotation = 0;
  t->localScale = {1, 1};
  SyncRect(t);
}
void TransformExt::Show(engine::Transform* t) {
  if (t) t->gameObject()->SetActive(true);
}
void TransformExt::Hide(engine::Transform* t) {
  if (t) t->gameObject()->SetActive(false);
}
void TransformExt::AddChild(engine::Transform* t, engine::Transform* child) {
  if (t && child) child->SetParent(t);
}
void TransformExt::ClearChild(engine::Transform* t) {
  if (!t) return;
  // The loop walks a copy, because SetParent(nullptr) takes each child out of the list that
  // children() reports.
  std::vector<engine::Transform*> kids = t->children();
  for (engine::Transform* c : kids) {
    // Destruction waits for the end of the frame, so `c` is still valid for the detach that
    // follows.
    engine::Destroy(c->gameObject());
    c->SetParent(nullptr);
  }
}
