// The first-level tutorial: the step-3 overlay leads to the step-4 overlay, whose button ends the
// tutorial; both cover the play screen; step 4 is refused above level 1; the tutorial targets' layouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics2D.h"
#include "engine/tween/Tweens.h"
#include "engine/scene/Canvas.h"
#include "engine/scene/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "gameplay/GuidManager.h"
#include "harness/Harness.h"
#include "native/Platform.h"
#include "state/GameManager.h"
#include "foundation/EventCenter.h"
#include "foundation/EventConst.h"

namespace {

// Runs the tutorial service on a bare canvas instead of the game scene, so that each step is
// triggered by hand. Platform events are collected in `events` and guide-complete calls in
// `completed`; the tests compare these with the overlays found under guideParent and with the
// stored step marks.
class GuidManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Event listeners and platform sinks are shared by the whole program, so leftovers of an
    // earlier test are cleared before this one adds its own.
    EventCenter::ClearData();
    Platform::ClearSinks();
    Platform::AddEventSink([this](const std::string& e) { events.push_back(e); });
    engine::Input::Install(*h.world);
    engine::EventSystem::Install(*h.world);
    canvas = engine::GameObject::Create("Canvas", nullptr, true);
    canvas->AddComponent<engine::Canvas>();
    guideParent = engine::GameObject::Create("guideParent", canvas->transform(), true);
    auto* rt = guideParent->rectTransform();
    // The parent is stretched over the whole canvas because the overlays are laid out relative to
    // it; without this they could not cover the screen.
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->sizeDelta = {0, 0};
    serviceObj = engine::Content::InstantiateOrThrow("GuidManager", nullptr);
    h.Step();
    guide = serviceObj->GetComponent<GuidManager>();
    ASSERT_NE(guide, nullptr);
    // The listener and the event sink both hold a pointer to this fixture, so TearDown must clear
    // them before the fixture is destroyed.
    EventCenter::Get(GameElement::Default).Add(EventConst::GuideComplete, this, &GuidManagerTest::OnGuideComplete);
  }
  void TearDown() override {
    EventCenter::ClearData();
    Platform::ClearSinks();
  }

  // A player's tap on the first button of `overlay`, at its place on the screen.
  void TapButtonOf(engine::GameObject* overlay) {
    auto* b = overlay->GetComponentInChildren<engine::Button>(true);
    // A fatal assertion in a helper leaves only the helper, so the calling test goes on to its own
    // checks.
    ASSERT_NE(b, nullptr);
    engine::Vec2 corners[4];
    static_cast<engine::RectTransform*>(b->transform())->GetWorldCorners(corners);
    // The midpoint of two opposite corners is the centre of the button, which makes this a tap
    // through the input and event system and not a direct call of the button's handler.
    const engine::Vec2 mid = (corners[0] + corners[2]) * 0.5f;
    engine::Input::InjectTapCanvas(mid);
    // The tap is only injected above; the frames stepped here let it be handled and let closed
    // overlays leave the parent before children are counted.
    h.Step(3);
  }
  void OnGuideComplete() { ++completed; }
  int OverlaysUnderParent() const { return guideParent->transform()->childCount(); }

  engine::test::Harness h;
  engine::GameObject* canvas = nullptr;
  engine::GameObject* guideParent = nullptr;
  engine::GameObject* serviceObj = nullptr;
  GuidManager* guide = nullptr;
  int completed = 0;
  std::vector<std::string> events;
};

}  // namespace

TEST_F(GuidManagerTest, StepThreeLeadsToStepFourWhichCompletesTheTutorial) {
  ASSERT_EQ(GameManager::Level(), 1);
  guide->TriggerGuideStep3(guideParent);
  h.Step();
  ASSERT_TRUE(guide->step3);
  EXPECT_EQ(guide->step3->name(), "GuideStep3");
  EXPECT_EQ(guide->step3->transform()->parent(), guideParent->transform());
  // Showing step 3 sends its event but does not mark it. The mark is set when its button is
  // tapped.
  EXPECT_FALSE(GameManager::GetGuideStatusByStage(3));
  EXPECT_EQ(events, (std::vector<std::string>{"guide_step3"}));

  TapButtonOf(guide->step3.Get());
  EXPECT_TRUE(GameManager::GetGuideStatusByStage(3));
  EXPECT_FALSE(GameManager::GetGuideStatusByStage(4));
  EXPECT_FALSE(guide->step3) << "the step-3 overlay is gone";
  ASSERT_TRUE(guide->step4) << "straight to step 4";
  EXPECT_EQ(guide->step4->name(), "GuideStep4");
  // One child means that the step-3 overlay has left the parent and only step 4 remains, so the
  // two never stack up after the change.
  EXPECT_EQ(OverlaysUnderParent(), 1);
  EXPECT_EQ(completed, 0);
  // The whole list is compared, so an extra, missing or reordered event fails. One tap on step 3
  // adds both guide_step4 and new_teach_2, in that order.
  EXPECT_EQ(events, (std::vector<std::string>{"guide_step3", "guide_step4", "new_teach_2"}));

  TapButtonOf(guide->step4.Get());
  EXPECT_TRUE(GameManager::GetGuideStatusByStage(4));
  EXPECT_EQ(completed, 1) << "the guide-complete event, once";
  EXPECT_FALSE(guide->step4);
  EXPECT_EQ(OverlaysUnderParent(), 0);
  EXPECT_EQ(events.size(), 3u) << "closing step 4 sends nothing more";
}

TEST_F(GuidManagerTest, OverlaysStretchOverTheScreenAndCatchEveryTap) {
  guide->TriggerGuideStep3(guideParent);
  h.Step();
  auto* rt = guide->step3->rectTransform();
  ASSERT_NE(rt, nullptr);
  EXPECT_EQ(rt->anchorMin, (engine::Vec2{0, 0}));
  EXPECT_EQ(rt->anchorMax, (engine::Vec2{1, 1}));
  EXPECT_EQ(rt->sizeDelta, (engine::Vec2{0, 0}));
  EXPECT_EQ(rt->localScale, (engine::Vec2{1, 1}));
  // Wherever the player taps outside its button, the overlay takes the tap, so no knife is thrown.
  for (engine::Vec2 p : {engine::Vec2{0, 0}, engine::Vec2{-330, 600}, engine::Vec2{330, -600},
                         engine::Vec2{0, 200}, engine::Vec2{200, -330}}) {
    // The points are canvas coordinates measured from the centre, while Raycast takes screen
    // coordinates, hence the conversion.
    const auto hit = engine::EventSystem::Raycast(engine::Screen::CanvasToScreen(p));
    ASSERT_NE(hit.gameObject, nullptr) << p.x << "," << p.y;
    bool inside = false;
    // The object hit may be a child of the overlay, such as its background or text, so the parents
    // are walked up until the overlay itself is found or the root is passed.
    for (engine::Transform* t = hit.gameObject->transform(); t; t = t->parent())
      inside = inside || t == guide->step3->transform();
    EXPECT_TRUE(inside) << p.x << "," << p.y;
  }
  // A tap beside the button does not close it.
  engine::Input::InjectTapCanvas({0, 200});
  h.Step(3);
  EXPECT_TRUE(guide->step3);
  EXPECT_FALSE(GameManager::GetGuideStatusByStage(3));
}

TEST_F(GuidManagerTest, StepFourIsRefusedAboveLevelOne) {
  // The level is raised after SetUp, so the service already exists and the refusal must come from
  // a check made when step 4 is triggered.
  GameManager::SetLevel(2);
  guide->TriggerGuideStep4(guideParent);
  h.Step();
  EXPECT_FALSE(guide->step4);
  EXPECT_EQ(OverlaysUnderParent(), 0);
  EXPECT_TRUE(events.empty()) << "a refused step sends nothing";
  // Step 3 on level 2 (no step of the game asks for it) still marks itself, but leads nowhere.
  guide->TriggerGuideStep3(guideParent);
  h.Step();
  TapButtonOf(guide->step3.Get());
  EXPECT_TRUE(GameManager::GetGuideStatusByStage(3));
  // Tapping step 3 asks for step 4 as usual, but the level check turns it down, so no overlay is
  // left and the guide-complete event is not sent.
  EXPECT_FALSE(guide->step4);
  EXPECT_EQ(OverlaysUnderParent(), 0);
  EXPECT_EQ(completed, 0);
}

TEST_F(GuidManagerTest, StepsOneAndTwoMarkThemselvesAndAskForTheHand) {
  int hands = 0;
  GuidManager::mainMenuGuideHand = [&] { ++hands; };
  guide->TriggerGuideStep1(nullptr);
  guide->TriggerGuideStep2();
  // The hook is static and its lambda refers to the local `hands`, so it is cleared before the
  // test returns; otherwise a later call would write to a variable that is gone.
  GuidManager::mainMenuGuideHand = nullptr;
  EXPECT_EQ(events, (std::vector<std::string>{"guide_step1", "guide_step2"}));
  // Steps 1 and 2 are marked by the trigger itself, with no button to tap, unlike steps 3 and 4.
  // The two calls together ask for the hand once.
  EXPECT_TRUE(GameManager::GetGuideStatusByStage(1));
  EXPECT_TRUE(GameManager::GetGuideStatusByStage(2));
  EXPECT_FALSE(GameManager::GetGuideStatusByStage(3));
  EXPECT_EQ(hands, 1);
}

TEST_F(GuidManagerTest, DestroyDelayWaitsATenthOfASecond) {
  auto* obj = engine::GameObject::Create("hint");
  // The Ref turns false once its object is destroyed, so it can be tested afterwards, which the
  // raw pointer cannot.
  engine::Ref<engine::GameObject> ref(obj);
  guide->DestroyDelay(obj);
  // The first check comes at 0.05 s, before the delay ends, and the second at 0.15 s in total,
  // safely after it.
  h.StepSeconds(0.05);
  EXPECT_TRUE(ref);
  h.StepSeconds(0.1);
  EXPECT_FALSE(ref);
}

TEST_F(GuidManagerTest, SurvivesSceneLoadsAndAReloadedSceneHandsOver) {
  EXPECT_EQ(GuidManager::instance.Get(), guide);
  // The service sits under the persistent root, which is why ClearScene below leaves it alone.
  EXPECT_EQ(serviceObj->transform()->parent(), engine::World::Get().PersistentRoot());
  engine::World::Get().ClearScene();
  h.Step();
  EXPECT_EQ(GuidManager::instance.Get(), guide) << "a scene change keeps the service";
  // A second copy built from the same template stands for a reload of the game scene. The new copy
  // takes over as the instance and the old one must go, so `guide` is not used after this point.
  auto* again = engine::Content::InstantiateOrThrow("GuidManager", nullptr);
  h.Step();
  EXPECT_EQ(GuidManager::instance.Get(), again->GetComponent<GuidManager>()) << "the newest is the instance";
  int services = 0;
  // Services are counted directly under the persistent root. Checking the instance alone would not
  // show an old copy still living beside it.
  for (engine::Transform* t : engine::World::Get().PersistentRoot()->children())
    if (t->gameObject()->GetComponent<GuidManager>()) ++services;
  EXPECT_EQ(services, 1) << "reloading the game scene does not pile up services";
}

TEST_F(GuidManagerTest, TutorialLayoutsServeEveryStageOfLevelOneWithoutOverlaps) {
  // Entry k serves stage k + 1; level 1 has `totalStage` stages (the boss included).
  const int stages = 5;
  ASSERT_GE(static_cast<int>(guide->rewardAngles.size()), stages);
  for (int k = 0; k < stages; ++k) {
    const auto& layout = guide->rewardAngles[k];
    EXPECT_FALSE(layout.angles.empty()) << layout.name;
    std::set<int> taken;
    for (const GuidRewardItem& item : layout.angles) {
      EXPECT_TRUE(item.type == ItemType::Gold || item.type == ItemType::Money) << layout.name;
      EXPECT_GE(item.agle, 0);
      EXPECT_LT(item.agle, 360);
      // Pickup arcs are 18 degrees wide; tutorial pickups are never tested for overlap, so the
      // layout itself must keep them apart.
      for (int a : taken) {
        // The distance is taken around the circle. For 350 and 10 the plain difference is 340, and
        // the shorter way round is 360 - 340 = 20, which is enough; 355 and 5 give 10 and fail.
        int d = std::abs(a - item.agle) % 360;
        d = std::min(d, 360 - d);
        EXPECT_GE(d, 18) << layout.name << ": " << a << " and " << item.agle;
      }
      // The angle is added only after it has been compared with the earlier ones, so it is never
      // measured against itself, while a repeated angle gives a distance of 0 and fails.
      taken.insert(item.agle);
    }
  }
  ASSERT_NE(guide->FindRewardAngle("stage1"), nullptr);
  // The lookup returns the address of the entry in the list, not a copy, and null for an unknown
  // name.
  EXPECT_EQ(guide->FindRewardAngle("stage1"), &guide->rewardAngles[0]);
  EXPECT_EQ(guide->FindRewardAngle("nope"), nullptr);
}

TEST(GuidManagerContent, ABadRewardLayoutIsAContentErrorNamingTheField) {
  engine::test::Harness h;
  // Everything in this node is well formed except `agle`, which holds text where a number belongs,
  // so the error can come only from the reward layout.
  const nlohmann::json node = {{"name", "G"},
                               {"components",
                                {{{"type", "GuidManager"},
                                  {"guideStep3", "GuideStep3"},
                                  {"guideStep4", "GuideStep4"},
                                  {"rewardAngles", {{{"name", "s1"}, {"angles", {{{"type", 1}, {"agle", "top"}}}}}}}}}}};
  try {
    engine::Content::BuildNode(node, nullptr, "guide_fixture");
    // Reached only if the build succeeds. An exception of another type is not caught below and
    // fails the test as well.
    FAIL() << "expected a content error";
  } catch (const engine::ContentError& e) {
    EXPECT_NE(std::string(e.what()).find("rewardAngles"), std::string::npos) << e.what();
  }
}

// ---------------------------------------------------------------- in the game scene

namespace {

// Runs the tutorial as the real game scene starts it, so physics and tweens are installed too and
// the service is looked up through GuidManager::instance after loading instead of being created
// here.
class GuidManagerGame : public ::testing::Test {
 protected:
  void SetUp() override {
    EventCenter::ClearData();
    Platform::ClearSinks();
    Platform::AddEventSink([this](const std::string& e) { events.push_back(e); });
    engine::Input::Install(*h.world);
    engine::EventSystem::Install(*h.world);
    engine::Physics2D::Install(*h.world);
    engine::Tweens::Install(*h.world);
  }
  void TearDown() override {
    EventCenter::ClearData();
    Platform::ClearSinks();
    // Tweens and physics are shut down here, while the harness and its world still exist; members
    // are destroyed only after TearDown.
    engine::Tweens::Shutdown();
    engine::Physics2D::Shutdown();
  }
  void Load() {
    std::string error;
    ASSERT_TRUE(h.world->LoadSceneNow("GameScene", &error)) << error;
    h.Step(2);
  }
  void Tap(engine::GameObject* overlay) {
    auto* b = overlay->GetComponentInChildren<engine::Button>(true);
    ASSERT_NE(b, nullptr);
    engine::Vec2 c[4];
    static_cast<engine::RectTransform*>(b->transform())->GetWorldCorners(c);
    engine::Input::InjectTapCanvas((c[0] + c[2]) * 0.5f);
    h.Step(3);
  }
  bool Sent(const std::string& e) const { return std::find(events.begin(), events.end(), e) != events.end(); }

  engine::test::Harness h;
  std::vector<std::string> events;
};

}  // namespace

TEST_F(GuidManagerGame, TheFirstStageOfTheFirstGameRunsTheTutorialToItsEnd) {
  Load();
  GuidManager* g = GuidManager::instance.Get();
  ASSERT_NE(g, nullptr);
  ASSERT_TRUE(g->step3) << "the step-3 overlay covers the first stage";
  auto teach = std::find(events.begin(), events.end(), "new_teach_1");
  auto step3 = std::find(events.begin(), events.end(), "guide_step3");
  ASSERT_NE(teach, events.end());
  ASSERT_NE(step3, events.end());
  // Both iterators point into the same vector, so comparing them compares the order of the events.
  // This must happen before the taps below, because a new event may move the vector's storage and
  // make them invalid.
  EXPECT_LT(teach, step3) << "new_teach_1, then guide_step3";
  Tap(g->step3.Get());
  ASSERT_TRUE(g->step4);
  EXPECT_TRUE(Sent("new_teach_2"));
  EXPECT_TRUE(Sent("guide_step4"));
  Tap(g->step4.Get());
  EXPECT_TRUE(GameManager::GetGuideStatusByStage(4));
  EXPECT_FALSE(g->step4);
}

TEST_F(GuidManagerGame, OnceCompleteTheTutorialShowsNothingMore) {
  // All four marks are set before loading, since the scene decides during its start whether to
  // show the tutorial.
  for (int i = 1; i <= 4; ++i) GameManager::SetGuideStatusByStage(i);
  Load();
  GuidManager* g = GuidManager::instance.Get();
  // The test accepts either outcome: no service at all, or a service showing no overlay.
  EXPECT_TRUE(!g || (!g->step3 && !g->step4));
  EXPECT_FALSE(Sent("guide_step3"));
}

TEST_F(GuidManagerGame, StepThreeDoneButNotStepFourShowsStepThreeAgain) {
  // Only step 3 is marked, as when a player leaves between the two overlays. The mark on step 3
  // alone does not end the tutorial, so the next start begins again at step 3 and sends its event
  // again.
  GameManager::SetGuideStatusByStage(3);
  Load();
  GuidManager* g = GuidManager::instance.Get();
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(g->step3);
  EXPECT_TRUE(Sent("guide_step3"));
}
