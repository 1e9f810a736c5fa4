// UIPanelBase: a full-screen panel that UIPanelManager shows and hides with an enter and exit animation.
//
// Scene data sets the fields. A panel is shown while its object is active; hiding ends when the exit
// animation does (the object stays active until then). Screens derive from it and override ShowUI /
// HideUI (the settings screen does). Main thread only.
// Content: {"type":"UIPanelBase", "show_top":true, "init_hide":true, "singleton":false,
//           "pushType":"Scale"|"None"|"Right"|"Bottom"|"Top", "aniamtion_transform":{"path":"./Card"}}
#pragma once
#include <any>
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "ui/UIAnimation.h"

namespace engine {
class Transform;
}

class UIPanelBase : public engine::Component {
 public:
  bool show_top = true;                // drawn in front of its siblings when shown
  bool init_hide = true;               // starts hidden; also marks it as a non-lobby panel
  bool singleton = false;              // showing it hides every other panel first
  PushType pushType = PushType::Scale;  // enter and exit animation style
  engine::Ref<engine::Transform> aniamtion_transform;  // the part that animates (none: the panel itself)

  // Activates the panel, plays the enter animation, and brings it to the front when show_top. `args`
  // is for overriding panels.
  virtual void ShowUI(const std::any& args = {});
  // Plays the exit animation; its end deactivates the panel.
  virtual void HideUI();
  // The enter (isPush) or exit animation of pushType; None calls `compelete` at once.
  void ShowAnimation(bool isPush, std::function<void()> compelete);
  engine::Transform* GetAnimationTransform();

  void Configure(const nlohmann::json& j, engine::ContentContext& ctx) override;
};
