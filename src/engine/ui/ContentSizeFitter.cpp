#include "engine/ui/ContentSizeFitter.h"

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/scene/Graphics.h"
#include "engine/scene/ReadEnum.h"
#include "engine/scene/UIText.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LayoutRebuilder.h"

namespace engine {

VOSTREL_COMPONENT(ContentSizeFitter, "ContentSizeFitter");

ContentSizeFitter* ContentSizeFitter::Of(const GameObject* go) {
  return AsRole<ContentSizeFitter>(go->FindRole(kSizeFitter), kSizeFitter);
}

void ContentSizeFitter::Configure(const nlohmann::json& j, ContentContext& ctx) {
  if (!ctx.Self()->rectTransform()) ctx.Fail("type", "a ContentSizeFitter needs a UI object (give the node a \"rect\")");
  ReadEnum(ctx, j, "horizontalFit", {{"unconstrained", Fit::Unconstrained}, {"preferred", Fit::Preferred}},
           horizontalFit);
  ReadEnum(ctx, j, "verticalFit", {{"unconstrained", Fit::Unconstrained}, {"preferred", Fit::Preferred}},
           verticalFit);
}

void ContentSizeFitter::Apply() {
  RectTransform* rt = gameObject()->rectTransform();
  if (!rt || (horizontalFit == Fit::Unconstrained && verticalFit == Fit::Unconstrained)) return;
  Vec2 want;
  bool have = false;
  if (auto* g = LayoutGroup::Of(gameObject()); g && g->enabled()) {
    want = g->PreferredSize();
    have = true;
  } else if (auto* t = GetComponent<UIText>(); t && t->enabled() && Graphics::Current()) {
    // Text is measured by the running Graphics; without one (logic tests) the size is left alone.
    float wrapAt = horizontalFit == Fit::Unconstrained && t->wrap ? rt->RectSize().x : 0;
    // With the width left alone and wrapping on, the height is measured at the current width;
    // otherwise 0 is passed in place of a width.
    want = t->PreferredSize(wrapAt);
    have = true;
  }
  if (!have) return;
  // The rect's size is sizeDelta plus what the anchors take from the parent; fit by sizeDelta.
  Vec2 size = rt->RectSize();
  // A rect stretched across a 300-wide parent with sizeDelta.x of -20 is 280 wide; wanting 200
  // adds -80, so sizeDelta.x becomes -100 and the width 200. Assigning 200 directly would make it
  // 500 wide.
  if (horizontalFit == Fit::Preferred) rt->sizeDelta.x += want.x - size.x;
  if (verticalFit == Fit::Preferred) rt->sizeDelta.y += want.y - size.y;
}

void ContentSizeFitter::LateUpdate() {
  if (auto* g = LayoutGroup::Of(gameObject()); g && g->enabled()) return;  // the group's LateUpdate lays out both
  RectTransform* rt = gameObject()->rectTransform();
  if (rt && LayoutRebuilder::IsLayoutRoot(rt)) memo_.Rebuild(rt);
}

}  // namespace engine
