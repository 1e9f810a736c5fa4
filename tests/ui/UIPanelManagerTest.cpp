// The panel framework: panels found one and two levels below the manager and set to their starting
// visibility, the first of two same-named panels winning, a second manager removing itself, show/hide
// by key and by class (unknown keys show nothing), the Scale push finding an active panel and not
// animating, None hiding at once, and a slide that runs on unscaled time while the game is paused.
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "shell/ShellTestKit.h"
#include "ui/UIPanelManager.h"

using namespace shelltest;

namespace {

json Panel(const std::string& name, json settings, json children = json::array()) {
  json c = {{"type", "UIPanelBase"}};
  if (settings.is_object()) c.update(settings);
  return Stretch(name, json::array({c}), children);
}

class UIPanelManagerTest : public ShellWorld {
 protected:
  UIPanelManagerTest() { UIPanelManager::Instance.Reset(); }
  ~UIPanelManagerTest() override { UIPanelManager::Instance.Reset(); }
  void Make() {
    root = Build(Stretch("Panels", json::array({{{"type", "Canvas"}}, {{"type", "UIPanelManager"}}}),
                         json::array({Panel("Lobby", {{"init_hide", false}}),
                                      Panel("Shop", {{"pushType", "None"}}),
                                      Stretch("Group", json::array(),
                                              json::array({Panel("Slide", {{"pushType", "Bottom"}}),
                                                           Panel("Shop", {{"init_hide", false}}),
                                                           Stretch("Deeper", json::array(),
                                                                   json::array({Panel("TooDeep", {})}))})),
                                      Panel("Pop", {{"pushType", "Scale"}, {"singleton", true}})})));
    h.Step();
    manager = UIPanelManager::Instance.Get();
  }
  engine::GameObject* At(const std::string& p) { return root->transform()->Find(p)->gameObject(); }
  engine::GameObject* root = nullptr;
  UIPanelManager* manager = nullptr;
};

TEST_F(UIPanelManagerTest, PanelsTwoLevelsDownAreRegisteredOnceAndSetToTheirStartingVisibility) {
  Make();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->mPanels.size(), 4u);  // Lobby, Shop, Slide, Pop; TooDeep is three levels down
  EXPECT_EQ(manager->GetPanel("TooDeep"), nullptr);
  EXPECT_TRUE(At("Lobby")->activeSelf());
  EXPECT_FALSE(At("Shop")->activeSelf());
  EXPECT_FALSE(At("Group/Slide")->activeSelf());
  // The second "Shop" is not registered and keeps its scene state (active).
  EXPECT_EQ(manager->GetPanel("Shop")->gameObject(), At("Shop"));
  EXPECT_TRUE(At("Group/Shop")->activeSelf());
  EXPECT_EQ(manager->ShowUI("Nowhere"), nullptr);
}

TEST_F(UIPanelManagerTest, ASecondManagerRemovesItself) {
  Make();
  engine::Ref<engine::GameObject> second = Build(Stretch("Again", json::array({{{"type", "UIPanelManager"}}})));
  h.Step();
  EXPECT_EQ(UIPanelManager::Instance.Get(), manager);
  EXPECT_FALSE(second) << "the second manager's object is gone";
}

TEST_F(UIPanelManagerTest, ScaleShowsAtOnceWithoutAnimationAndNoneHidesAtOnce) {
  Make();
  UIPanelBase* pop = manager->ShowUI("Pop");
  ASSERT_NE(pop, nullptr);
  EXPECT_TRUE(pop->gameObject()->activeSelf());
  EXPECT_EQ(pop->transform()->localScale.x, 1.0f);  // activated first, so the scale-in found it active
  // A singleton panel hid the others first: Lobby is on its way out (scale pop) and ends hidden.
  h.StepSeconds(0.3);
  EXPECT_FALSE(At("Lobby")->activeSelf());
  EXPECT_EQ(At("Lobby")->transform()->localScale.x, 1.0f);  // scale restored after the pop

  manager->ShowUI("Shop");
  EXPECT_TRUE(At("Shop")->activeSelf());
  manager->HideUI("Shop");
  EXPECT_FALSE(At("Shop")->activeSelf());  // None: at once
}

TEST_F(UIPanelManagerTest, ABottomSlideRunsOnUnscaledTimeAndHidingEndsWithTheAnimation) {
  Make();
  engine::Time::setTimeScale(0);
  manager->ShowUI("Slide");
  engine::Transform* t = At("Group/Slide")->transform();
  EXPECT_NEAR(t->localPosition.y, -1280.0f, 1.0f);  // starts one height below
  h.StepSeconds(0.3);
  EXPECT_NEAR(t->localPosition.y, 0.0f, 0.5f);
  manager->HideUI("Slide");
  h.StepSeconds(0.1);
  EXPECT_TRUE(At("Group/Slide")->activeSelf());  // still leaving
  h.StepSeconds(0.25);
  EXPECT_FALSE(At("Group/Slide")->activeSelf());
  manager->HideAllPanel();
  h.StepSeconds(0.3);
  ASSERT_FALSE(At("Lobby")->activeSelf());
  manager->ResetAllPanel();  // back to the start: the lobby panel shows, the others stay hidden
  h.StepSeconds(0.3);
  EXPECT_TRUE(At("Lobby")->activeSelf());
  EXPECT_FALSE(At("Group/Slide")->activeSelf());
  engine::Time::setTimeScale(1);
}

}  // namespace
