#include "ui/Toast.h"

#include <algorithm>

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/scene/CanvasGroup.h"
#include "engine/scene/UIText.h"

VOSTREL_COMPONENT(Toast, "Toast");

namespace {
// Summed frame times fall a hair short of a whole second; without slack a phase would run a frame long.
constexpr float kTimeSlack = 1e-4f;
}  // namespace

void Toast::Configure(const nlohmann::json& j, engine::ContentContext& ctx) {
  ctx.BindComponent(j, "backgroundTransform", backgroundTransform);
  ctx.BindComponent(j, "messageTransform", messageTransform);
}

void Toast::Awake() {
  // The first toast keeps the post: a copy inside a shell that is about to destroy itself must not take
  // the messages with it.
  if (!instance) instance = this;
  SetChildrenActive(false);
}

void Toast::ShowMessage(const std::string& text, float seconds) {
  Toast* t = instance.Get();
  if (!t) {
    engine::Log::Warn("toast without a toast on screen: " + text);
    return;
  }
  t->Enqueue({text, seconds});
}

void Toast::Enqueue(AToast t) {
  queue.push_back(std::move(t));
  if (!isShowing) ShowNext();
}

void Toast::ShowNext() {
  if (queue.empty()) return;
  current_ = std::move(queue.front());
  queue.pop_front();
  isShowing = true;
  if (messageTransform)
    if (auto* label = messageTransform->GetComponent<engine::UIText>()) label->text = current_.msg;
  // The bubble is sized on the next frame, once the label holds its new text.
  phase_ = Phase::Sizing;
  elapsed_ = 0;
}

void Toast::Update() {
  const float dt = engine::Time::deltaTime();
  switch (phase_) {
    case Phase::Idle:
      return;
    case Phase::Sizing: {
      if (backgroundTransform && backgroundTransform->IsRect() && messageTransform) {
        auto* bg = static_cast<engine::RectTransform*>(backgroundTransform.Get());
        if (auto* label = messageTransform->GetComponent<engine::UIText>()) {
          // A text too long for the screen is drawn smaller rather than cut at the edges.
          const float want = label->PreferredSize().x + kPadding;
          const float k = want > kMaxWidth ? (kMaxWidth - kPadding) / (want - kPadding) : 1.0f;
          messageTransform->localScale = {k, k};
          bg->sizeDelta.x = std::min(want, kMaxWidth);
        }
      }
      SetChildrenActive(true);
      SetAlpha(0);
      phase_ = Phase::Shown;
      elapsed_ = 0;
      return;
    }
    case Phase::Shown:
      elapsed_ += dt;
      SetAlpha(std::min(1.0f, elapsed_ / kFadeIn));
      if (elapsed_ + kTimeSlack >= current_.time) {
        phase_ = Phase::Hiding;
        elapsed_ = 0;
      }
      return;
    case Phase::Hiding:
      elapsed_ += dt;
      SetAlpha(std::max(0.0f, 1.0f - elapsed_ / kFadeOut));
      if (elapsed_ + kTimeSlack >= kHideTime) {
        SetChildrenActive(false);
        isShowing = false;
        phase_ = Phase::Idle;
        current_ = {};
        ShowNext();
      }
      return;
  }
}

void Toast::SetChildrenActive(bool on) {
  for (engine::Transform* c : transform()->children()) c->gameObject()->SetActive(on);
}

void Toast::SetAlpha(float a) {
  if (auto* g = GetComponent<engine::CanvasGroup>()) g->alpha = a;
}
