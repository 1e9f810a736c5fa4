// UIText (content type "Text"): a label drawn in its rect, with the <color=#RRGGBB>...</color> markup.
//
// The text is laid out by the TextRenderer at the display scale: wrapped to the rect's width when
// `wrap` is on, lines aligned left/centre/right and the block placed at the top, middle or bottom of the
// rect by `alignment`. Fades change only the drawn alpha, so a fading label is not laid out again.
// Text that overflows the rect is drawn anyway (labels are sized by content or a ContentSizeFitter).
// Content: {"type":"Text", "text":"Hi <color=#FF0000>there</color>", "fontSize":32, "color":"#FFFFFF",
//           "bold":false, "alignment":"MiddleCenter" (UpperLeft..LowerRight, or left/center/right),
//           "wrap":true, "lineSpacing":1, "outlineColor":"#000000", "outlineWidth":0, "raycastTarget":true}
#pragma once
#include <string>

#include "engine/render/TextRenderer.h"
#include "engine/scene/Graphic.h"

namespace engine {

class UIText : public Graphic {
 public:
  enum class Anchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft,
                      LowerCenter, LowerRight };
  std::string text;
  float fontSize = 32;
  bool bold = false;
  Anchor alignment = Anchor::MiddleCenter;
  bool wrap = true;
  float lineSpacing = 1;
  Color outlineColor = Color::Black();
  float outlineWidth = 0;

  // The style the label is drawn in; `maxWidth` 0 for no wrapping.
  TextStyle Style(float maxWidth) const;
  // Size of the laid-out text in reference units when wrapped at `maxWidth` (0: no wrapping); {0, 0}
  // without a Graphics.
  Vec2 PreferredSize(float maxWidth = 0) const;

  void Draw(const DrawContext& ctx, const Affine& local) override;
  void Configure(const nlohmann::json& j, ContentContext& ctx) override;
};

}  // namespace engine
