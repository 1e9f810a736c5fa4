/*
 * Loads a label's settings from JSON, measures it and draws it as one sprite. Style turns the
 * fields into a TextStyle for both PreferredSize and Draw, so measuring and drawing agree when
 * given the same width. Draw has the text renderer produce the sprite, places it by alignment and
 * submits it with a tint.
 */
#include "engine/scene/UIText.h"

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/scene/Graphics.h"
#include "engine/scene/ReadEnum.h"

namespace engine {

VOSTREL_COMPONENT(UIText, "Text");

void UIText::Configure(const nlohmann::json& j, ContentContext& ctx) {
  Graphic::Configure(j, ctx);
  ctx.Read(j, "text", text);
  ctx.Read(j, "fontSize", fontSize);
  if (fontSize <= 0) ctx.Fail("fontSize", "must be positive");
  ctx.Read(j, "bold", bold);
  ReadEnum(ctx, j, "alignment",
           {{"UpperLeft", Anchor::UpperLeft}, {"UpperCenter", Anchor::UpperCenter},
            {"UpperRight", Anchor::UpperRight}, {"MiddleLeft", Anchor::MiddleLeft},
            {"MiddleCenter", Anchor::MiddleCenter}, {"MiddleRight", Anchor::MiddleRight},
            {"LowerLeft", Anchor::LowerLeft}, {"LowerCenter", Anchor::LowerCenter},
            {"LowerRight", Anchor::LowerRight}, {"left", Anchor::MiddleLeft}, {"center", Anchor::MiddleCenter},
            {"right", Anchor::MiddleRight}},
           alignment);
  ctx.Read(j, "wrap", wrap);
  ctx.Read(j, "lineSpacing", lineSpacing);
  ctx.Read(j, "outlineColor", outlineColor);
  ctx.Read(j, "outlineWidth", outlineWidth);
}

TextStyle UIText::Style(float maxWidth) const {
  TextStyle st;
  st.size = fontSize;
  st.color = color.WithAlpha(1);  // alpha goes in the tint, so fades reuse the cached label
  st.bold = bold;
  // Anchor lists its values row by row, three to a row, so the remainder is the column:
  // LowerCenter is 7, and 7 % 3 = 1 is centre. Reordering the enum breaks this.
  int col = static_cast<int>(alignment) % 3;
  st.align = col == 0 ? TextStyle::Left : col == 1 ? TextStyle::Center : TextStyle::Right;
  st.maxWidth = maxWidth;
  st.lineSpacing = lineSpacing;
  if (outlineWidth > 0) {
    st.outline = outlineColor;
    st.outlineWidth = outlineWidth;
  }
  return st;
}

Vec2 UIText::PreferredSize(float maxWidth) const {
  Graphics* g = Graphics::Current();
  if (!g || text.empty()) return {};
  return g->text().Measure(text, Style(maxWidth));
}

void UIText::Draw(const DrawContext& ctx, const Affine& local) {
  if (text.empty()) return;
  RectTransform* rt = rectTransform();
  if (!rt) return;
  Rect r = rt->LocalRect();
  Color c = DrawColor(ctx.alpha);
  if (c.a <= 0) return;
  // A rect without width passes 0, which turns wrapping off.
  const Sprite* s = ctx.graphics->text().Render(text, Style(wrap && r.w > 0 ? r.w : 0));
  if (!s) return;
  int col = static_cast<int>(alignment) % 3, row = static_cast<int>(alignment) / 3;
  // The sprite's pivot sits on its alignment edge, vertically centred.
  float x = col == 0 ? r.x : col == 1 ? r.x + r.w * 0.5f : r.x + r.w;
  // y grows upwards and names the sprite's centre: in a rect at y 0 of height 100, a 20-high label
  // sits at 90, 50 or 10.
  float y = row == 0 ? r.y + r.h - s->size.y * 0.5f : row == 1 ? r.y + r.h * 0.5f : r.y + s->size.y * 0.5f;
  DrawQuad q;
  q.sprite = s;
  q.size = s->size;
  q.pivot = s->pivot;
  q.xf = ctx.toScreen * local * Affine::TRS({x, y}, 0, {1, 1});
  // The label's own RGB is already in the sprite through Style, so only the state's RGB is applied
  // here, with the alpha from DrawColor.
  Color tint = StateTint();
  q.tint = {tint.r, tint.g, tint.b, c.a};
  ctx.graphics->Submit(q);
}

}  // namespace engine
