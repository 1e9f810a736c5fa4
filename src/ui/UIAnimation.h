// UIAnimation: the panels' enter and exit animations (UIPanelBase picks one by its push type).
//
// Every sequence runs on unscaled time, so it plays while the game's time scale is 0. Positions are
// local positions; "width" and "height" are those of the transform's layout rectangle (0 for a plain
// transform). `compelete` may be empty; it is then skipped. Main thread only.
#pragma once
#include <functional>

namespace engine {
class Transform;
}

enum class PushType { None = 0, Scale = 1, Right = 2, Bottom = 3, Top = 4 };
enum class AnimationType {
  None = 0,
  Push_Scale = 1,
  Push_Right = 2,
  Push_Bottom = 3,
  Push_Top = 4,
  Pop_Scale = 5,
  Pop_Right = 6,
  Pop_Bottom = 7,
  Pop_Top = 8,
};

class UIAnimation {
 public:
  using Done = std::function<void()>;
  // Already active in the hierarchy: nothing (and no `compelete`). Otherwise at the origin, scale 0.1
  // at once, to 1 in 0.1 s, then `compelete`.
  static void ShowPushScaleAnimation(engine::Transform* t, Done compelete);
  // Scale to 0 in 0.2 s, then `compelete`, then scale back to 1.
  static void ShowPopScaleAnimation(engine::Transform* t, Done compelete);
  // From +width to 0 in 0.25 s / from 0 to +width.
  static void ShowPushRightAnimation(engine::Transform* t, Done compelete);
  static void ShowPopRightAnimation(engine::Transform* t, Done compelete);
  // From -height up to 0 / down to -height.
  static void ShowPushBottomAnimation(engine::Transform* t, Done compelete);
  static void ShowPopBottomAnimation(engine::Transform* t, Done compelete);
  // Deactivated, moved to +height, activated, down to 0 / up to +height.
  static void ShowPushTopAnimation(engine::Transform* t, Done compelete);
  static void ShowPopTopAnimation(engine::Transform* t, Done compelete);
  // Back to the origin; nothing else (no `complete`).
  static void ShowHideInAnimation(engine::Transform* t, Done complete);
  // Runs animation `type` (None: `compelete` at once).
  static void Play(AnimationType type, engine::Transform* t, Done compelete);
};
