// MenuButtons: the two live buttons both menus carry (the home screen's and the game scene's side menu).
//
// The online-box button draws the box's countdown: in check-in group "B" only, a ring filled by the
// time waited with the countdown "MM:SS", then "Klaim" with the open box once it may be claimed, and
// "Besok" when all boxes of the day are opened. The check-in button shows its red dot and plays its
// icon's animation "2" while today's check-in is open, "1" otherwise. Main thread only.
#pragma once
#include <string>

#include "engine/core/Object.h"

namespace engine {
class Animator;
class GameObject;
class Transform;
class UIImage;
class UIText;
}  // namespace engine

struct OnlineBoxButton {
  engine::Ref<engine::UIImage> img_onlinebg;   // the button's background
  engine::Ref<engine::UIImage> img_onlinebox;  // the countdown ring (fill: time waited / full time)
  engine::Ref<engine::Transform> onlineSpine;  // the open box shown when the box may be claimed
  engine::Ref<engine::UIText> text_time;       // countdown, "Klaim" or "Besok"

  // Finds the four parts under `root` at prefix + "bg", "box", "spine", "text_time".
  void Find(engine::Transform* root, const std::string& prefix);
  // Redraws from the online box; returns whether the box may be claimed now (onlineCanGet).
  bool Draw() const;
};

// The check-in button: red dot active exactly while GCache::CanSign(); the icon animation "2" / "1".
void DrawSignButton(engine::GameObject* redpoint, engine::Animator* signSpine);
