// Remembered layout: a rect's size is kept between calls and the end-of-frame layout pass is skipped
// while nothing it reads changed. Each case changes one thing layout reads and checks the rects are
// right at once (sizes) or by the next frame (the layout pass), never the stale ones. Objects rule out
// roles their components lack, yet find those added at run time.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "engine/scene/Canvas.h"
#include "engine/scene/CanvasGroup.h"
#include "engine/scene/UIText.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/scene/SceneTestKit.h"

using namespace scene_test;

namespace {

Rect CanvasRect(RectTransform* rt) {
  Vec2 c[4];
  rt->GetWorldCorners(c);
  return {c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y};
}

bool Near(Rect a, Rect b) {
  auto d = [](float x, float y) { return std::fabs(x - y) > 1e-3f; };
  return !(d(a.x, b.x) || d(a.y, b.y) || d(a.w, b.w) || d(a.h, b.h));
}

std::string Str(Rect r) {
  return "(" + std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" +
         std::to_string(r.h) + ")";
}

json Child(const std::string& name, json rect, json components = json::array(), json children = json::array()) {
  return {{"name", name}, {"rect", rect}, {"components", components}, {"children", children}};
}

class UILayoutCache : public DrawWorld {
 protected:
  // Every active rect below `root` by path, as the canvas sees it.
  std::map<std::string, Rect> Rects(Transform* root, const std::string& path = "") {
    std::map<std::string, Rect> out;
    for (Transform* c : root->children()) {
      if (!c->gameObject()->activeSelf() || !c->IsRect()) continue;
      std::string p = path + "/" + c->gameObject()->name();
      out[p] = CanvasRect(static_cast<RectTransform*>(c));
      out.merge(Rects(c, p));
    }
    return out;
  }
  static ::testing::AssertionResult Same(const std::map<std::string, Rect>& got,
                                         const std::map<std::string, Rect>& want) {
    if (got.size() != want.size()) return ::testing::AssertionFailure() << got.size() << " rects, want " << want.size();
    for (auto& [path, r] : want) {
      auto it = got.find(path);
      if (it == got.end()) return ::testing::AssertionFailure() << path << " missing";
      if (!Near(it->second, r)) return ::testing::AssertionFailure() << path << " " << Str(it->second) << " want " << Str(r);
    }
    return ::testing::AssertionSuccess();
  }
};

}  // namespace

// Sizes are remembered between calls: a change to any size input, anywhere up the chain, shows at once
// (no frame between), in the size and in the world corners.
TEST_F(UILayoutCache, ASizeInputChangedAnywhereUpTheChainShowsAtOnce) {
  struct Case {
    const char* what;
    std::function<void(RectTransform* outer, RectTransform* mid, RectTransform* leaf, RectTransform* other)> change;
    Rect want;  // the leaf's rect in the canvas
  };
  // Outer 400x300 at the centre; Mid stretches inside it with a 10 margin; Leaf spans Mid's width less
  // 10, 40 high, at its middle. Other is a 100x100 box at (200, 0).
  const Case cases[] = {
      {"the grandparent's size", [](auto* o, auto*, auto*, auto*) { o->sizeDelta = {600, 200}; }, {-285, -20, 570, 40}},
      {"one axis of the grandparent's size",
       [](auto* o, auto*, auto*, auto*) { o->sizeDelta.x += 100; },
       {-235, -20, 470, 40}},
      {"the parent's anchors", [](auto*, auto* m, auto*, auto*) { m->anchorMax = {0.5f, 1}; }, {-185, -20, 170, 40}},
      {"the parent's pivot", [](auto*, auto* m, auto*, auto*) { m->pivot = {0, 0}; }, {-195, -30, 370, 40}},
      {"the leaf's own size", [](auto*, auto*, auto* l, auto*) { l->sizeDelta.y = 60; }, {-185, -30, 370, 60}},
      {"the leaf's own anchors", [](auto*, auto*, auto* l, auto*) { l->anchorMin.x = 0.5f; }, {5, -20, 180, 40}},
      {"a new parent", [](auto*, auto*, auto* l, auto* other) { l->SetParent(other); }, {155, -20, 90, 40}},
      {"the parent's size copied from another rect",
       [](auto* o, auto* m, auto*, auto* other) {
         m->anchorMin = m->anchorMax = {0.5f, 0.5f};
         m->sizeDelta = other->sizeDelta;
         (void)o;
       },
       {-45, -20, 90, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    h.world->ClearScene();
    json leaf = Child("Leaf", {{"anchorMin", {0, 0.5}}, {"anchorMax", {1, 0.5}}, {"size", {-10, 40}}});
    json mid = Child("Mid", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"size", {-20, -20}}}, json::array(), {leaf});
    Build(CanvasNode({Child("Outer", {{"size", {400, 300}}}, json::array(), {mid}),
                      Child("Other", {{"pos", {200, 0}}, {"size", {100, 100}}})}));
    auto* outer = Find("Canvas/Outer")->rectTransform();
    auto* m = Find("Canvas/Outer/Mid")->rectTransform();
    auto* l = Find("Canvas/Outer/Mid/Leaf")->rectTransform();
    ASSERT_TRUE(Near(CanvasRect(l), {-185, -20, 370, 40})) << Str(CanvasRect(l));  // sizes now remembered
    c.change(outer, m, l, Find("Canvas/Other")->rectTransform());
    EXPECT_TRUE(Near(CanvasRect(l), c.want)) << Str(CanvasRect(l)) << " want " << Str(c.want);
    EXPECT_NEAR(l->RectSize().x, c.want.w, 1e-3);
    EXPECT_NEAR(l->RectSize().y, c.want.h, 1e-3);
  }
}

// A settled layout is not run again, and each field the layout reads, changed on its own, has the next
// frame's rects where a full layout puts them (the stale rects would differ).
TEST_F(UILayoutCache, TheNextFrameFollowsEachFieldLayoutReads) {
  struct Case {
    const char* what;
    std::function<void(GameObject* list)> change;
    std::function<void(GameObject* list)> before = nullptr;  // set up before the layout settles
  };
  auto rt = [](GameObject* list, const char* path) { return list->transform()->Find(path)->gameObject()->rectTransform(); };
  auto go = [](GameObject* list, const char* path) { return list->transform()->Find(path)->gameObject(); };
  auto group = [](GameObject* g) { return LayoutGroup::Of(g); };
  const Case cases[] = {
      {"a child's size", [&](GameObject* l) { rt(l, "B")->sizeDelta.y = 70; }},
      {"a child's anchors", [&](GameObject* l) { rt(l, "Row/R1")->anchorMax = {0.5f, 1}; }},
      {"a child's pivot", [&](GameObject* l) { rt(l, "Row/R2")->pivot = {0, 0}; }},
      {"a child moved by code", [&](GameObject* l) { rt(l, "A")->anchoredPosition.x += 30; }},
      {"a child turned off", [&](GameObject* l) { go(l, "B")->SetActive(false); }},
      {"a child turned on", [&](GameObject* l) { go(l, "Hidden")->SetActive(true); }},
      {"the children's order", [&](GameObject* l) { go(l, "B")->transform()->SetSiblingIndex(0); }},
      {"a child added",
       [&](GameObject* l) { Content::BuildNode(Child("D", {{"size", {50, 35}}}), l->transform(), "inline"); }},
      {"a child moved out", [&](GameObject* l) { go(l, "B")->transform()->SetParent(l->transform()->parent()); }},
      {"the group's spacing", [&](GameObject* l) { group(l)->spacing = 12; }},
      {"the group's padding", [&](GameObject* l) { group(l)->padding.top = 30; }},
      {"a group's alignment",
       [&](GameObject* l) { group(go(l, "Row"))->childAlignment = LayoutGroup::Alignment::UpperRight; }},
      {"a group's size control", [&](GameObject* l) { group(go(l, "Row"))->childControlHeight = true; }},
      {"a group's direction", [&](GameObject* l) { group(go(l, "Row"))->reverseArrangement = true; }},
      {"a group turned on", [&](GameObject* l) { group(go(l, "Row"))->SetEnabled(true); },
       [&](GameObject* l) { group(go(l, "Row"))->SetEnabled(false); }},
      {"a fitter turned on", [&](GameObject* l) { ContentSizeFitter::Of(go(l, "Label"))->SetEnabled(true); },
       [&](GameObject* l) { ContentSizeFitter::Of(go(l, "Label"))->SetEnabled(false); }},
      {"a fitter's axis",
       [&](GameObject* l) { ContentSizeFitter::Of(go(l, "Label"))->verticalFit = ContentSizeFitter::Fit::Preferred; },
       [&](GameObject* l) { ContentSizeFitter::Of(go(l, "Label"))->verticalFit = ContentSizeFitter::Fit::Unconstrained; }},
      {"a fitted text", [&](GameObject* l) { go(l, "Label")->GetComponent<UIText>()->text = "Rp 1.250.000, Rp 2.500.000 and Rp 5.000.000"; }},
      {"a fitted text's size", [&](GameObject* l) { go(l, "Label")->GetComponent<UIText>()->fontSize = 60; }},
      {"the size from above the tree",
       [&](GameObject* l) { l->transform()->parent()->gameObject()->rectTransform()->sizeDelta.x = 500; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    h.world->ClearScene();
    json row = Child("Row", {{"size", {0, 50}}}, {{{"type", "HorizontalLayoutGroup"}, {"spacing", 5}}},
                     {Child("R1", {{"size", {40, 20}}}), Child("R2", {{"size", {30, 20}}})});
    json label = Child("Label", {{"size", {10, 10}}},
                       {{{"type", "Text"}, {"text", "Rp 25.000"}, {"fontSize", 30}},
                        {{"type", "ContentSizeFitter"}, {"verticalFit", "preferred"}}});
    json hidden = Child("Hidden", {{"size", {60, 25}}});
    hidden["active"] = false;
    json list = Child("List", {{"anchorMin", {0, 1}}, {"anchorMax", {1, 1}}, {"pivot", {0.5, 1}}, {"size", {0, 0}}},
                      {{{"type", "VerticalLayoutGroup"}, {"padding", 10}, {"spacing", 4}, {"childControlWidth", true}},
                       {{"type", "ContentSizeFitter"}, {"verticalFit", "preferred"}}},
                      {Child("A", {{"size", {100, 30}}}), Child("B", {{"size", {80, 40}}}), row, label, hidden});
    Build(CanvasNode({Child("Holder", {{"size", {400, 600}}}, json::array(), {list})}));
    GameObject* l = Find("Canvas/Holder/List");
    if (c.before) c.before(l);
    h.Step(3);
    auto* listRt = l->rectTransform();
    LayoutMemo probe;  // a second memo over the same tree: settled, its second pass is skipped
    probe.Rebuild(listRt);
    ASSERT_FALSE(probe.Rebuild(listRt)) << "the layout did not settle before the change";

    c.change(l);
    auto stale = Rects(Find("Canvas")->transform());
    h.Step();
    auto next = Rects(Find("Canvas")->transform());
    LayoutRebuilder::ForceRebuildLayoutImmediate(listRt);
    auto full = Rects(Find("Canvas")->transform());
    EXPECT_TRUE(Same(next, full));
    EXPECT_FALSE(Same(stale, full)) << "the change moves nothing: the case shows no stale layout";
  }
}

// An object rules out roles none of its components has without looking at them: a canvas, a canvas
// group or a layout component added at run time, to an object that had none, is still found.
TEST_F(UILayoutCache, ComponentsAddedAtRunTimeAreFoundByTheirRole) {
  Build(CanvasNode({Child("Panel", {{"size", {200, 200}}}, json::array(),
                          {Child("Inner", {{"size", {50, 50}}}, json::array(), {Child("Leaf", {{"size", {10, 10}}})})})}));
  GameObject* panel = Find("Canvas/Panel");
  GameObject* inner = Find("Canvas/Panel/Inner");
  auto* leaf = Find("Canvas/Panel/Inner/Leaf")->rectTransform();
  ASSERT_TRUE(CanvasGroup::AllowsInteraction(leaf->gameObject()));
  ASSERT_FALSE(Canvas::DrawsApart(inner->transform()));
  ASSERT_TRUE(LayoutRebuilder::IsLayoutRoot(leaf));

  panel->AddComponent<CanvasGroup>()->interactable = false;
  EXPECT_FALSE(CanvasGroup::AllowsInteraction(leaf->gameObject())) << "a group above that blocks interaction";
  inner->AddComponent<Canvas>()->overrideSorting = true;
  EXPECT_TRUE(Canvas::DrawsApart(inner->transform())) << "a nested canvas of its own";
  inner->AddComponent<VerticalLayoutGroup>();
  EXPECT_FALSE(LayoutRebuilder::IsLayoutRoot(leaf)) << "a layout group above";
  EXPECT_EQ(LayoutGroup::Of(inner), inner->GetComponent<VerticalLayoutGroup>());
}
