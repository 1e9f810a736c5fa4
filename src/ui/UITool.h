// UITool and TransformExt: the small static helpers every screen uses — switch objects on and off only
// when their state differs, bind button taps, show an object again after a real-time delay, open dialog
// layers by name, and find widgets under a transform by slash path. Main thread only.
#pragma once
#include <cxxabi.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine {
class Button;
class UIText;
class UIImage;
}  // namespace engine

// One pass of a news-ticker line across its masked strip (PlanTicker).
struct TickerRun {
  float from = 0;       // anchored x where the line's head is at the strip's right edge
  float to = 0;         // anchored x where its tail has left at the left edge
  float seconds = 0;    // the crossing at the ticker's speed
  float nextAfter = 0;  // when the next line may start: this one's tail is `gap` inside the strip
};

class UITool {
 public:
  // Ticker screens: fits `line` (a centred Text under a masked strip of `stripWidth`) to its text and
  // plans its crossing at `speed` canvas units per second, entering fully hidden on the right and leaving
  // fully hidden on the left, so no tail stays behind and a next line started at nextAfter never overlaps.
  static TickerRun PlanTicker(engine::RectTransform* line, float stripWidth, float speed, float gap);

  // Any screen: sets the object active to `status` only when it differs (no OnEnable/OnDisable churn);
  // a null target is ignored.
  static void SetActive(engine::Transform* t, bool status);
  static void SetActive(engine::GameObject* go, bool status);
  static void SetActive(engine::Button* button, bool status);
  static void SetActive(const std::vector<engine::Transform*>& ts, bool status);

  // Screens, when created: adds `action` to the tap event of the button on `t`; nothing without one.
  static void BindClick(engine::Transform* t, std::function<void()> action);
  static void BindClick(engine::Button* button, std::function<void()> action);

  // Hides the object now and shows it again after `delayTime` seconds of real time (a paused game does
  // not hold it back). Nothing happens later if the object is gone by then.
  static void DelayShow(engine::Transform* t, float delayTime);
  static void DelayShow(engine::Button* button, float delayTime);

  // Any feature: opens the dialog layer `name` (DialogLayerManager::CreateLayerByName) and returns its
  // transform; null when there is no manager or no such dialog.
  static engine::Transform* ShowUI(const std::string& name);
  // The same with the dialog class's own name as the layer name ("GetRewardLayer"); returns the T on the
  // dialog's object (null when the dialog or its component is missing).
  template <class T>
  static T* ShowUI() {
    engine::Transform* t = ShowUI(ClassName<T>());
    return t ? t->gameObject()->template GetComponent<T>() : nullptr;
  }

  // The unqualified class name of T ("GetRewardLayer").
  template <class T>
  static std::string ClassName() {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status),
                                             std::free);
    std::string n = status == 0 && d ? d.get() : typeid(T).name();
    auto colon = n.rfind("::");
    return colon == std::string::npos ? n : n.substr(colon + 2);
  }
};

class TransformExt {
 public:
  // Screens: the child at slash path `path` under `t` and its component; null when either is missing.
  template <class T>
  static T* FindT(const engine::Transform* t, const std::string& path) {
    if (!t) return nullptr;
    engine::Transform* c = t->Find(path);
    return c ? c->gameObject()->template GetComponent<T>() : nullptr;
  }
  static engine::UIText* FindText(const engine::Transform* t, const std::string& path);
  static engine::UIImage* FindImage(const engine::Transform* t, const std::string& path);
  static engine::Button* FindButton(const engine::Transform* t, const std::string& path);
  // The T on `t` itself, else on its nearest ancestor that has one, else null.
  template <class T>
  static T* FindComponentInParent(const engine::Transform* t) {
    return t ? t->gameObject()->template GetComponentInParent<T>() : nullptr;
  }

  // Replace one axis of the world position, local position, world rotation or local scale.
  static void SetPositionX(engine::Transform* t, float x);
  static void SetPositionY(engine::Transform* t, float y);
  static void SetLocalPositionX(engine::Transform* t, float x);
  static void SetLocalPositionY(engine::Transform* t, float y);
  static void SetLocalPositionZ(engine::Transform* t, float z);
  static void SetEulerAnglesZ(engine::Transform* t, float degrees);
  static void SetLocalScaleX(engine::Transform* t, float x);
  static void SetLocalScaleY(engine::Transform* t, float y);
  // Local position (0, 0), no rotation, scale (1, 1).
  static void Reset(engine::Transform* t);
  static void Show(engine::Transform* t);
  static void Hide(engine::Transform* t);
  // Makes `child` a child of `t` (keeping its local values).
  static void AddChild(engine::Transform* t, engine::Transform* child);
  // Destroys every child's object (end of frame) and detaches them now, so `t` reads empty at once.
  static void ClearChild(engine::Transform* t);
};
