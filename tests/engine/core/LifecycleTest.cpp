// Object lifecycle, frame order, deferred destruction and weak handles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "harness/Harness.h"

using namespace engine;

namespace {

// Checks when components are woken, started, updated and torn down, how destruction waits for the
// end of a frame, and how weak handles, lookups and transforms behave. Probe appends "id:callback"
// to the vector that g_log points to, and the Lifecycle fixture points it at its own log while a
// test body runs. A test builds objects, drives frames through the Harness, then compares the log
// or the handles. The TransformMath tests at the end use neither fixture nor log: they make their
// own Harness and check the arithmetic directly.
std::vector<std::string>* g_log = nullptr;

struct Probe : Component {
  std::string id;
  explicit Probe(std::string i = "p") : id(std::move(i)) {}
  // The null check matters at teardown: TearDown clears g_log before the Harness member is
  // destroyed, so a callback run by that destruction is dropped.
  void Note(const char* what) {
    if (g_log) g_log->push_back(id + ":" + what);
  }
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
};

// Destroys another object from its Update.
struct Killer : Component {
  // A weak handle, so it reads null once the victim is gone and Update then does nothing in later
  // frames.
  Ref<GameObject> victim;
  bool sawAliveAfterDestroy = false;
  void Update() override {
    if (GameObject* v = victim.Get()) {
      engine::Destroy(v);
      sawAliveAfterDestroy = victim.Get() != nullptr;  // still there until the end of the frame
    }
  }
};

class Lifecycle : public ::testing::Test {
 protected:
  void SetUp() override { g_log = &log; }
  void TearDown() override { g_log = nullptr; }
  // Declared before h, so it is destroyed after it.
  std::vector<std::string> log;
  test::Harness h;
};

TEST_F(Lifecycle, OrderFromCreationToDestroy) {
  GameObject* go = GameObject::Create("a");
  go->AddComponent<Probe>("a");
  h.Step();
  h.Step();
  // Called between frames, so the object still gets one whole frame: the third Update and
  // LateUpdate come before OnDisable and OnDestroy.
  engine::Destroy(go);
  h.Step();
  std::vector<std::string> expected = {"a:Awake",  "a:OnEnable",   "a:Start",     "a:Update", "a:LateUpdate",
                                       "a:Update", "a:LateUpdate", "a:Update",    "a:LateUpdate",
                                       "a:OnDisable", "a:OnDestroy"};
  EXPECT_EQ(log, expected);
}

TEST_F(Lifecycle, InactiveObjectWaitsForAwakeUntilActivated) {
  GameObject* go = GameObject::Create("a");
  go->SetActive(false);
  go->AddComponent<Probe>("a");
  h.Step();
  EXPECT_TRUE(log.empty());
  go->SetActive(true);
  // No step in between: SetActive runs Awake and OnEnable inside the call. Start is not logged, as
  // it waits for a frame.
  EXPECT_EQ(log, (std::vector<std::string>{"a:Awake", "a:OnEnable"}));
  go->SetActive(false);
  EXPECT_EQ(log.back(), "a:OnDisable");
}

TEST_F(Lifecycle, ParentDeactivationDisablesChildrenAndBack) {
  GameObject* parent = GameObject::Create("parent");
  GameObject* child = GameObject::Create("child", parent->transform());
  child->AddComponent<Probe>("c");
  // Drops the Awake and OnEnable that AddComponent logged on the active child, so only the
  // parent's switching is compared.
  log.clear();
  parent->SetActive(false);
  EXPECT_FALSE(child->activeInHierarchy());
  // The child's own flag is untouched by the parent, which is why it comes back when the parent
  // does. Awake is not repeated then.
  EXPECT_TRUE(child->activeSelf());
  parent->SetActive(true);
  EXPECT_EQ(log, (std::vector<std::string>{"c:OnDisable", "c:OnEnable"}));
}

TEST_F(Lifecycle, DestroyDuringUpdateIsDeferredAndHandlesReadNullAfter) {
  GameObject* victim = GameObject::Create("victim");
  auto* probe = victim->AddComponent<Probe>("v");
  GameObject* killerObj = GameObject::Create("killer");
  auto* killer = killerObj->AddComponent<Killer>();
  killer->victim = victim;
  Ref<GameObject> victimRef = victim;
  // Handles to the component and the transform must go null along with the one to their object.
  Ref<Probe> probeRef = probe;
  Ref<Transform> transformRef = victim->transform();
  h.Step();
  EXPECT_TRUE(killer->sawAliveAfterDestroy);
  EXPECT_EQ(victimRef.Get(), nullptr);
  EXPECT_EQ(probeRef.Get(), nullptr);
  EXPECT_EQ(transformRef.Get(), nullptr);
  EXPECT_FALSE(static_cast<bool>(victimRef));
  EXPECT_EQ(log.back(), "v:OnDestroy");
  h.Step();  // nothing left to call into
}

TEST_F(Lifecycle, DestroyWithDelayWaitsForScaledTime) {
  GameObject* go = GameObject::Create("a");
  Ref<GameObject> ref = go;
  engine::Destroy(go, 0.5f);
  // 0.45 s is short of the 0.5 s delay; the next 0.1 s brings the total to 0.55 s and past it.
  h.StepSeconds(0.45);
  EXPECT_NE(ref.Get(), nullptr);
  h.StepSeconds(0.1);
  EXPECT_EQ(ref.Get(), nullptr);
}

TEST_F(Lifecycle, DestroyingParentDestroysChildrenAndTheirComponents) {
  GameObject* parent = GameObject::Create("p");
  GameObject* child = GameObject::Create("c", parent->transform());
  child->AddComponent<Probe>("c");
  Ref<GameObject> childRef = child;
  // Counted once the tree is built, so the difference at the end is just what the destruction
  // freed.
  size_t before = Object::LiveCount();
  engine::Destroy(parent);
  h.Step();
  EXPECT_EQ(childRef.Get(), nullptr);
  EXPECT_EQ(log.back(), "c:OnDestroy");
  EXPECT_EQ(Object::LiveCount(), before - 5);  // 2 objects, 2 transforms, 1 probe
}

TEST_F(Lifecycle, ComponentAddedDuringUpdateStartsNextFrame) {
  struct Adder : Component {
    bool added = false;
    void Update() override {
      if (!added) {
        added = true;
        // Awake and OnEnable run inside this call, in the middle of the frame, but Start has to
        // wait for the next one. The added flag keeps later frames from adding more probes.
        gameObject()->AddComponent<Probe>("late");
      }
    }
  };
  GameObject* go = GameObject::Create("a");
  go->AddComponent<Adder>();
  h.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"late:Awake", "late:OnEnable"}));
  h.Step();
  EXPECT_EQ(log[2], "late:Start");
}

TEST_F(Lifecycle, FindWalksSlashPathsAndSceneRoots) {
  GameObject* canvas = GameObject::Create("Canvas");
  GameObject* top = GameObject::Create("Top", canvas->transform());
  GameObject* label = GameObject::Create("lblStage", top->transform());
  // Inactive so that the two kinds of lookup differ: a path still reaches it, a bare name does
  // not.
  label->SetActive(false);
  EXPECT_EQ(canvas->Find("Top/lblStage"), label);
  EXPECT_EQ(h.world->FindPath("Canvas/Top/lblStage"), label);
  EXPECT_EQ(h.world->FindPath("Canvas/Nope"), nullptr);
  EXPECT_EQ(h.world->FindByName("lblStage"), nullptr) << "name lookup sees active objects only";
  EXPECT_EQ(h.world->FindByName("Top"), top);
}

TEST_F(Lifecycle, PersistentObjectsSurviveClearScene) {
  GameObject* keep = GameObject::Create("keep");
  DontDestroyOnLoad(keep);
  GameObject* drop = GameObject::Create("drop");
  Ref<GameObject> keepRef = keep, dropRef = drop;
  // The handle is read with no step after this call, so the scene's objects must be gone when it
  // returns.
  h.world->ClearScene();
  EXPECT_NE(keepRef.Get(), nullptr);
  EXPECT_EQ(dropRef.Get(), nullptr);
}

TEST(TransformMath, ChildTurnsWithRotatingParent) {
  test::Harness h;
  GameObject* wheel = GameObject::Create("wheel");
  wheel->transform()->localPosition = {0, 200};
  GameObject* knife = GameObject::Create("knife", wheel->transform());
  knife->transform()->localPosition = {0, -100};  // below the centre
  wheel->transform()->localRotation = 90;        // a quarter turn counter-clockwise
  // The quarter turn takes the offset (0, -100) to (100, 0); adding the wheel's (0, 200) gives
  // (100, 200).
  Vec2 p = knife->transform()->position();
  EXPECT_NEAR(p.x, 100, 1e-3);
  EXPECT_NEAR(p.y, 200, 1e-3);
  // With true the world pose is kept: position and rotation read the same after the parent is
  // gone, so the wheel's 90 degrees move into the knife itself.
  knife->transform()->SetParent(nullptr, true);
  EXPECT_NEAR(knife->transform()->position().x, 100, 1e-3);
  EXPECT_NEAR(knife->transform()->rotation(), 90, 1e-3);
}

TEST(TransformMath, StretchedRectFollowsParentSize) {
  test::Harness h;
  GameObject* parent = GameObject::Create("panel", nullptr, true);
  auto* prt = parent->rectTransform();
  prt->sizeDelta = {400, 200};
  GameObject* child = GameObject::Create("fill", parent->transform(), true);
  auto* crt = child->rectTransform();
  crt->anchorMin = {0, 0};
  crt->anchorMax = {1, 1};
  crt->sizeDelta = {-20, -20};  // 10 px margin on every side
  // With the anchors at opposite corners sizeDelta is added to the parent's size: 400 - 20 = 380
  // and 200 - 20 = 180.
  EXPECT_EQ(crt->RectSize(), Vec2(380, 180));
  prt->sizeDelta = {600, 300};
  EXPECT_EQ(crt->RectSize(), Vec2(580, 280));
  // The 580 x 280 rect is centred on the origin, so it reaches 290 to each side and 140 up and
  // down: x = 289 is inside, 291 is not.
  EXPECT_TRUE(crt->ContainsWorldPoint({289, 139}));
  EXPECT_FALSE(crt->ContainsWorldPoint({291, 0}));
}

}  // namespace
