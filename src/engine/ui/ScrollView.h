// ScrollView: a viewport showing part of a larger content rect, moved by dragging (lists, tier tables).
//
// The content (normally a child of the viewport) moves along the enabled axes with the pointer. Let go
// and it glides on (inertia, slowing by decelerationRate per second) and, when pulled past its edges,
// springs back ("elastic", over about `elasticity` seconds) or never leaves them ("clamped");
// "unrestricted" has no edges. Content smaller than the viewport rests at the edge its pivot names.
// The viewport clips what the content draws (a RectMask is added to it when missing), and pointer hits
// outside it miss the content. normalizedPosition is (0..1, 0..1): x 0 = left edge, y 1 = top edge.
// Moves use unscaled time, so lists scroll under a paused game.
// Content: {"type":"ScrollView", "content":{"path":"./Viewport/Content"}, "viewport":{"path":"./Viewport"},
//           "horizontal":false, "vertical":true, "movementType":"elastic"|"clamped"|"unrestricted",
//           "elasticity":0.1, "inertia":true, "decelerationRate":0.135}
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "engine/ui/Callbacks.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class ScrollView : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
 public:
  enum class Movement { Unrestricted, Elastic, Clamped };
  Ref<RectTransform> content;
  Ref<RectTransform> viewport;  // null: this object's rect
  bool horizontal = false;
  bool vertical = true;
  Movement movementType = Movement::Elastic;
  float elasticity = 0.1f;
  bool inertia = true;
  float decelerationRate = 0.135f;
  Vec2 velocity;  // content units per second
  Callbacks<Vec2> onValueChanged;  // the normalized position after each move

  // Where the view is over the content, 0..1 per axis (x 0 = left edge, y 1 = top edge); setting it
  // moves the content at once (any axis, even one the finger cannot move).
  Vec2 normalizedPosition() const;
  float verticalNormalizedPosition() const { return normalizedPosition().y; }
  void SetVerticalNormalizedPosition(float y);
  void SetHorizontalNormalizedPosition(float x);

  void OnInitializePotentialDrag(PointerEventData& e) override;
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;
  void Configure(const nlohmann::json& j, ContentContext& ctx) override;
  void Awake() override;
  void LateUpdate() override;

 private:
  struct Bounds {
    Vec2 min, max;
  };
  RectTransform* View() const;
  // The content's and the viewport's rects in viewport space; content grown to at least the view.
  bool GetBounds(Bounds& contentB, Bounds& viewB) const;
  // How far the content must move back to be within its edges after moving by `delta`.
  Vec2 Offset(Vec2 delta) const;
  void SetContentPosition(Vec2 anchored);

  bool dragging_ = false;
  Vec2 pointerStart_;   // viewport space
  Vec2 contentStart_;   // content anchoredPosition at the drag's start
  Vec2 prevPosition_;
};

}  // namespace engine
