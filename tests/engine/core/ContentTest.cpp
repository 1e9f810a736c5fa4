// Scenes and templates from JSON: building, reference binding, and one-line content errors.
#include <gtest/gtest.h>

#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "harness/Harness.h"

using namespace engine;

namespace {

// Loads scenes and templates from a folder of test content and checks the objects, references and
// error lines that come out. The fixture points Content at that folder and captures the log, and
// the harness supplies the world that scenes are loaded into. TestProbe is the component named in
// the JSON: it reads its fields in Configure and records in Awake what was already bound. This
// counter is global because probes are created by the loader, out of the tests' reach, so the
// fixture resets it before each test.
int g_awakes = 0;

struct TestProbe : Component {
  float speed = 1;
  std::string label;
  std::string spawn;
  Ref<GameObject> target;
  Ref<GameObject> self;
  bool targetBoundAtAwake = false;
  // Each kind of field goes through its own reader so that mistakes surface at load time: a wrong
  // type, a path with no object, or a template name that does not exist. The error cases further
  // down rely on these calls.
  void Configure(const nlohmann::json& j, ContentContext& ctx) override {
    ctx.Read(j, "speed", speed);
    ctx.Read(j, "label", label);
    ctx.BindObject(j, "target", target);
    ctx.BindObject(j, "self", self);
    ctx.ReadTemplate(j, "spawn", spawn);
  }
  void Awake() override {
    ++g_awakes;
    // The binding is sampled at this moment because looking at target after the load could not
    // show whether it was bound before or after Awake.
    targetBoundAtAwake = static_cast<bool>(target);
  }
};
// Registers the name that scene files use for this type. A name with no registration ends the
// load, as the UnknownType case shows.
VOSTREL_COMPONENT(TestProbe, "TestProbe");

class ContentFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The content root and the log settings outlive a single test, so the old root is saved here
    // and TearDown puts everything back.
    previousRoot = Content::Root();
    Content::SetRoot(std::string(VOSTREL_TEST_DATA) + "/content");
    Log::EnableStderr(false);
    Log::SetSink([this](LogLevel, const std::string& l) { lines.push_back(l); });
    g_awakes = 0;
  }
  void TearDown() override {
    // The sink captures this fixture, so it must be removed before the fixture is destroyed.
    Log::SetSink(nullptr);
    Log::EnableStderr(true);
    Content::SetRoot(previousRoot);
  }
  std::string previousRoot;
  std::vector<std::string> lines;
  test::Harness h;
};

TEST_F(ContentFixture, SceneBuildsTreeComponentsTemplatesAndReferences) {
  ASSERT_TRUE(h.world->LoadSceneNow("Good"));
  EXPECT_EQ(h.world->ActiveSceneName(), "Good");
  GameObject* game = h.world->FindPath("Game");
  ASSERT_NE(game, nullptr);
  EXPECT_FLOAT_EQ(game->transform()->localRotation, 30);
  auto* probe = game->GetComponent<TestProbe>();
  ASSERT_NE(probe, nullptr);
  EXPECT_FLOAT_EQ(probe->speed, 7);
  EXPECT_EQ(probe->target.Get(), h.world->FindPath("Canvas/Top/lblStage"));
  EXPECT_TRUE(probe->targetBoundAtAwake) << "references are bound before Awake";
  EXPECT_EQ(probe->self.Get(), game->Find("Lives/Heart1"));

  GameObject* heart1 = game->Find("Lives/Heart1");
  // Heart2 is inactive, and Find is expected to return it all the same.
  GameObject* heart2 = game->Find("Lives/Heart2");
  ASSERT_NE(heart2, nullptr);
  EXPECT_EQ(heart1->tag(), "Heart");
  EXPECT_EQ(heart1->transform()->localPosition, Vec2(-50, 0));
  EXPECT_FALSE(heart2->activeSelf());
  // A template's "~/" reference binds inside its own instance.
  EXPECT_EQ(heart1->GetComponent<TestProbe>()->self.Get(), heart1->Find("Glow"));
  // The two are the probes on Game and on Heart1. Heart2 carries one too, but it is inactive.
  EXPECT_EQ(g_awakes, 2) << "the inactive instance has not woken";
  ASSERT_NE(h.world->FindPath("Canvas/Top"), nullptr);
  EXPECT_EQ(h.world->FindPath("Canvas/Top")->rectTransform()->position(), Vec2(0, 640));
}

TEST_F(ContentFixture, InstantiateMakesIndependentCopies) {
  GameObject* a = Instantiate("Heart");
  GameObject* b = Instantiate("Heart");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  // Each copy must point at its own Glow. If the reference were resolved once for the template,
  // both copies would share one target.
  EXPECT_EQ(a->GetComponent<TestProbe>()->self.Get(), a->Find("Glow"));
  EXPECT_EQ(b->GetComponent<TestProbe>()->self.Get(), b->Find("Glow"));
}

struct BadCase {
  const char* scene;
  const char* expected;  // the one line, exactly
};

class ContentErrors : public ContentFixture, public ::testing::WithParamInterface<BadCase> {};

TEST_P(ContentErrors, StopTheLoadWithOneLineAndLeaveTheSceneAsItWas) {
  ASSERT_TRUE(h.world->LoadSceneNow("Good"));
  // Taken after the good scene is up, so an equal count later means the failed load removed
  // whatever it had created and left the old scene alone.
  size_t liveBefore = Object::LiveCount();
  // Drops anything logged by the first load, so the single line expected below belongs to the
  // failing one.
  lines.clear();
  std::string error;
  EXPECT_FALSE(h.world->LoadSceneNow(GetParam().scene, &error));
  EXPECT_EQ(error, GetParam().expected);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], GetParam().expected);
  EXPECT_EQ(Object::LiveCount(), liveBefore) << "nothing half-built is left behind";
  EXPECT_EQ(h.world->ActiveSceneName(), "Good");
  EXPECT_NE(h.world->FindPath("Game/Lives/Heart1"), nullptr);
}

// Each line runs from the file to the object's path, then the component or field, then the reason.
// MissingTemplate fails on an object's own template key, BadTemplateField on a name read through
// ReadTemplate. The lambda uses the scene name as the test name, so scene names here must be
// unique and contain only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContentErrors,
    ::testing::Values(
        BadCase{"UnknownType", "content: scenes/UnknownType.json: Game/Wheel: components[0]: unknown component type 'Spinner'"},
        BadCase{"BadField", "content: scenes/BadField.json: Game: speed: expected a number, got \"fast\""},
        BadCase{"MissingPath", "content: scenes/MissingPath.json: Game: target: no object at path 'Canvas/Nowhere'"},
        BadCase{"MissingTemplate", "content: scenes/MissingTemplate.json: Game: template: no template 'Ghost'"},
        BadCase{"BadTemplateField", "content: scenes/BadTemplateField.json: Game: spawn: no template 'Ghost'"},
        BadCase{"NoSuchScene", "content: scenes/NoSuchScene.json: no such scene"}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.scene); });

TEST_F(ContentFixture, DeferredSceneSwitchHappensAtTheEndOfTheFrame) {
  ASSERT_TRUE(h.world->LoadSceneNow("Good"));
  // Asks for the switch from inside Update, on an object the switch will destroy. An immediate
  // load would delete the component while its own method is running. It is added by type, so it
  // needs no registered name.
  struct Switcher : Component {
    void Update() override { World::Get().LoadScene("Good"); }
  };
  GameObject* game = h.world->FindPath("Game");
  game->AddComponent<Switcher>();
  // A Ref reads as null once its object is gone, whereas the plain pointer would dangle after the
  // step.
  Ref<GameObject> old = game;
  h.Step();
  EXPECT_EQ(old.Get(), nullptr) << "the old scene's objects are gone";
  EXPECT_NE(h.world->FindPath("Game"), nullptr) << "the new scene is built";
}

TEST_F(ContentFixture, AsyncLoadWaitsForActivation) {
  auto op = h.world->LoadSceneAsync("Good");
  // Has to be set before the first step, or the load could finish without waiting.
  op->allowSceneActivation = false;
  h.Step(3);
  EXPECT_FALSE(op->isDone);
  // Progress is held at 0.9 while the load waits for permission. Only the step after activation is
  // allowed completes it.
  EXPECT_FLOAT_EQ(op->progress, 0.9f);
  op->allowSceneActivation = true;
  h.Step();
  EXPECT_TRUE(op->isDone);
  EXPECT_EQ(h.world->ActiveSceneName(), "Good");
}

}  // namespace
