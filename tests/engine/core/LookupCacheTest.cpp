// The kept answers of the object model: the per-class cast table behind GetComponent, FindObjectOfType's
// remembered answer, the frame lists' places, and templates instantiated from their prepared form.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "harness/Harness.h"

using namespace engine;

namespace {

struct Base : Component {};
struct Derived : Base {};
struct Unrelated : Component {};
struct Marker {
  virtual ~Marker() = default;
  int mark = 7;
};
// The Marker part sits after the Component part, so a wrong cast would give a wrong address.
struct Marked : Component, Marker {};

TEST(ComponentCast, AnswersAsDynamicCastDoesAndKeepsAnsweringSo) {
  test::Harness h;
  GameObject* a = GameObject::Create("a");
  GameObject* b = GameObject::Create("b");
  auto* derived = a->AddComponent<Derived>();
  auto* marked = b->AddComponent<Marked>();
  for (int round = 0; round < 2; ++round) {  // the second round reads the table the first one filled
    SCOPED_TRACE(round);
    EXPECT_EQ(a->GetComponent<Base>(), derived) << "a base class finds the derived component";
    EXPECT_EQ(a->GetComponent<Derived>(), derived);
    EXPECT_EQ(a->GetComponent<Marker>(), nullptr);
    EXPECT_EQ(a->GetComponent<Unrelated>(), nullptr);
    EXPECT_EQ(b->GetComponent<Base>(), nullptr);
    Marker* m = b->GetComponent<Marker>();
    ASSERT_EQ(m, dynamic_cast<Marker*>(static_cast<Component*>(marked)));
    EXPECT_EQ(m, static_cast<Marker*>(marked));
    EXPECT_EQ(m->mark, 7);
    EXPECT_EQ(b->GetComponent<Component>(), b->transform()) << "the Transform comes first";
  }
  EXPECT_EQ(ComponentCast<Base>(nullptr), nullptr);
}

TEST(ComponentCast, AddingAndRemovingComponentsIsSeen) {
  test::Harness h;
  GameObject* go = GameObject::Create("go");
  EXPECT_EQ(go->GetComponent<Base>(), nullptr);
  auto* first = go->AddComponent<Base>();
  auto* second = go->AddComponent<Derived>();
  EXPECT_EQ(go->GetComponent<Base>(), first);
  std::vector<Base*> all;
  go->GetComponentsInChildren(all);
  EXPECT_EQ(all, (std::vector<Base*>{first, second}));
  engine::Destroy(first);
  h.Step();
  EXPECT_EQ(go->GetComponent<Base>(), second) << "the next one once the first is gone";
  EXPECT_EQ(go->GetComponent<Derived>(), second);
  engine::Destroy(second);
  h.Step();
  EXPECT_EQ(go->GetComponent<Base>(), nullptr);
}

struct Masked : Component {
  Masked() { AddRole(kRectMask); }
};

TEST(ComponentRoles, FindRoleFollowsTheComponentsAddedAndRemoved) {
  test::Harness h;
  GameObject* go = GameObject::Create("go");
  EXPECT_EQ(go->FindRole(Component::kRectMask), nullptr);
  auto* first = go->AddComponent<Masked>();
  auto* second = go->AddComponent<Masked>();
  go->AddComponent<Base>();
  EXPECT_EQ(go->FindRole(Component::kRectMask), first);
  EXPECT_EQ(go->FindRole(Component::kCanvas), nullptr);
  engine::Destroy(first);
  h.Step();
  EXPECT_EQ(go->FindRole(Component::kRectMask), second);
  engine::Destroy(second);
  h.Step();
  EXPECT_EQ(go->FindRole(Component::kRectMask), nullptr);
  EXPECT_FALSE(go->MayHaveRole(Component::kRectMask)) << "the last one with the role is gone";
  auto* third = go->AddComponent<Masked>();
  EXPECT_EQ(go->FindRole(Component::kRectMask), third);
}

// ---- FindObjectOfType's kept answer

struct Found : Component {};
// Looks for a Found while its object is being destroyed (after the Found on it was marked destroyed).
struct LooksOnDestroy : Component {
  Found** seen = nullptr;
  void OnDestroy() override { *seen = World::Get().FindObjectOfType<Found>(); }
};

TEST(FindObjectOfType, TheKeptAnswerFollowsEveryChangeThatCouldAlterIt) {
  test::Harness h;
  World& w = *h.world;
  EXPECT_EQ(w.FindObjectOfType<Found>(), nullptr);
  GameObject* a = GameObject::Create("a");
  GameObject* b = GameObject::Create("b");
  auto* fb = b->AddComponent<Found>();
  EXPECT_EQ(w.FindObjectOfType<Found>(), fb) << "a component added";
  auto* fa = a->AddComponent<Found>();
  EXPECT_EQ(w.FindObjectOfType<Found>(), fa) << "an earlier object's component comes first";
  b->transform()->SetSiblingIndex(0);
  EXPECT_EQ(w.FindObjectOfType<Found>(), fb) << "siblings reordered";
  b->SetActive(false);
  EXPECT_EQ(w.FindObjectOfType<Found>(), fa) << "an inactive object is passed over";
  EXPECT_EQ(w.FindObjectOfType<Found>(true), fb) << "unless inactive ones are included";
  a->transform()->SetParent(b->transform());
  EXPECT_EQ(w.FindObjectOfType<Found>(), nullptr) << "reparented under the inactive one";
  b->SetActive(true);
  EXPECT_EQ(w.FindObjectOfType<Found>(), fb);
  engine::Destroy(fb);
  h.Step();
  EXPECT_EQ(w.FindObjectOfType<Found>(), fa) << "a destroyed component is not found";

  // During OnDestroy the object's other components are already destroyed: not found although the
  // tree itself has not changed since the last search.
  GameObject* c = GameObject::Create("c");
  c->transform()->SetSiblingIndex(0);
  auto* fc = c->AddComponent<Found>();
  Found* seen = fc;
  c->AddComponent<LooksOnDestroy>()->seen = &seen;
  EXPECT_EQ(w.FindObjectOfType<Found>(), fc);
  engine::Destroy(c);
  h.Step();
  EXPECT_EQ(seen, fa);
  EXPECT_EQ(w.FindObjectOfType<Found>(), fa);
}

// ---- the frame lists

std::vector<std::string>* g_calls = nullptr;
struct Counted : Component {
  std::string id;
  void Update() override { g_calls->push_back(id + ".U"); }
  void LateUpdate() override { g_calls->push_back(id + ".L"); }
};
struct Quiet : Component {};  // no callbacks at all
struct LoudQuiet : Quiet {  // a subclass that has them: its class is not Quiet's
  void Start() override { g_calls->push_back("loud.S"); }
  void LateUpdate() override { g_calls->push_back("loud.L"); }
};

TEST(FrameLists, DestroysInAnyOrderLeaveTheOthersRunningInOrder) {
  test::Harness h;
  std::vector<std::string> calls;
  g_calls = &calls;
  std::vector<GameObject*> objs;
  for (int i = 0; i < 6; ++i) {
    objs.push_back(GameObject::Create("o" + std::to_string(i)));
    objs.back()->AddComponent<Quiet>();
    objs.back()->AddComponent<Counted>()->id = std::to_string(i);
  }
  h.Step();
  h.Step();  // the Quiet ones have left the lists by now
  // Oldest, newest and middle ones, over two frames, with a compaction in between.
  engine::Destroy(objs[0]);
  engine::Destroy(objs[5]);
  h.Step();
  engine::Destroy(objs[2]->GetComponent<Counted>());
  engine::Destroy(objs[3]);
  h.Step();
  calls.clear();
  h.Step();
  EXPECT_EQ(calls, (std::vector<std::string>{"1.U", "4.U", "1.L", "4.L"}));
  GameObject* late = GameObject::Create("late");
  late->AddComponent<Counted>()->id = "n";
  calls.clear();
  h.Step();
  EXPECT_EQ(calls, (std::vector<std::string>{"1.U", "4.U", "n.U", "1.L", "4.L", "n.L"}));
  g_calls = nullptr;
}

TEST(FrameLists, AClassSeenWithoutCallbacksSkipsOnlyItsOwnComponents) {
  test::Harness h;
  std::vector<std::string> calls;
  g_calls = &calls;
  GameObject::Create("q")->AddComponent<Quiet>();
  h.Step();
  h.Step();  // Quiet is now known to have no Start, Update, EarlyUpdate or LateUpdate
  // Made while inactive (never started), then shown: a subclass with its own callbacks still gets them.
  GameObject* hidden = GameObject::Create("hidden");
  hidden->SetActive(false);
  hidden->AddComponent<Quiet>();
  hidden->AddComponent<LoudQuiet>();
  h.Step();
  h.Step();
  EXPECT_TRUE(calls.empty());
  hidden->SetActive(true);
  h.Step();
  EXPECT_EQ(calls, (std::vector<std::string>{"loud.S", "loud.L"}));
  g_calls = nullptr;
}

// ---- prepared templates

int g_configured = 0;
struct TestProbe2 : Component {
  float speed = 1;
  std::string label;
  Ref<GameObject> self, target;
  void Configure(const nlohmann::json& j, ContentContext& ctx) override {
    ++g_configured;
    ctx.Read(j, "speed", speed);
    ctx.Read(j, "label", label);
    ctx.BindObject(j, "self", self);
    ctx.BindObject(j, "target", target);
  }
};
VOSTREL_COMPONENT(TestProbe2, "PreparedProbe");

// Everything content sets on a tree, with references named by their path inside `root`.
std::string PathIn(GameObject* root, GameObject* g) {
  if (!g) return "null";
  std::string p;
  for (Transform* t = g->transform(); t && t != root->transform(); t = t->parent()) p = "/" + t->gameObject()->name() + p;
  return "~" + p;
}
void Describe(GameObject* root, GameObject* g, std::ostringstream& o, int depth) {
  Transform* t = g->transform();
  o << std::string(depth * 2, ' ') << g->name() << " tag=" << g->tag() << " layer=" << g->layer()
    << " active=" << g->activeSelf() << " pos=" << t->localPosition.x << "," << t->localPosition.y
    << " rot=" << t->localRotation << " scale=" << t->localScale.x << "," << t->localScale.y << " z=" << t->localZ;
  if (RectTransform* r = g->rectTransform())
    o << " rect=" << r->anchorMin.x << "," << r->anchorMin.y << "," << r->anchorMax.x << "," << r->anchorMax.y << ","
      << r->pivot.x << "," << r->pivot.y << "," << r->sizeDelta.x << "," << r->sizeDelta.y << ","
      << r->anchoredPosition.x << "," << r->anchoredPosition.y;
  o << "\n";
  for (auto& c : g->components()) {
    if (c.get() == t) continue;
    o << std::string(depth * 2 + 1, ' ') << c->TypeName() << " enabled=" << c->enabled();
    if (auto* p = dynamic_cast<TestProbe2*>(c.get()))
      o << " speed=" << p->speed << " label=" << p->label << " self=" << PathIn(root, p->self.Get())
        << " target=" << PathIn(root, p->target.Get());
    o << "\n";
  }
  for (Transform* k : t->children()) Describe(root, k->gameObject(), o, depth + 1);
}
std::string Describe(GameObject* g) {
  std::ostringstream o;
  Describe(g, g, o, 0);
  return o.str();
}

class PreparedTemplates : public ::testing::Test {
 protected:
  void SetUp() override {
    previousRoot = Content::Root();
    Content::SetRoot(std::string(VOSTREL_TEST_DATA) + "/prepared");
  }
  void TearDown() override { Content::SetRoot(previousRoot); }
  std::string previousRoot;
  test::Harness h;
};

TEST_F(PreparedTemplates, EachInstanceIsIndependentAndEqualToAFreshBuild) {
  GameObject* fresh = Content::BuildNode(Content::Json("templates/Board.json"), nullptr, "templates/Board.json");
  ASSERT_NE(fresh, nullptr);
  const std::string want = Describe(fresh);
  ASSERT_NE(want.find("Life tag=Life layer=2 active=0 pos=9,0"), std::string::npos) << want;
  ASSERT_NE(want.find("Slot tag=Slot "), std::string::npos) << "a null tag keeps the name read before it\n" << want;
  std::vector<GameObject*> copies;
  for (int i = 0; i < 3; ++i) {  // the first from the JSON, the others from the prepared form
    g_configured = 0;
    copies.push_back(Instantiate("Board"));
    ASSERT_NE(copies.back(), nullptr);
    EXPECT_EQ(Describe(copies.back()), want) << "copy " << i;
    EXPECT_EQ(g_configured, 4) << "every component reads its fields, copy " << i;
  }
  // Independent: each copy's references point into itself, and changing one leaves the others.
  for (GameObject* c : copies) {
    auto* p = c->GetComponent<TestProbe2>();
    EXPECT_EQ(p->self.Get(), c->Find("Slot/Inner"));
    EXPECT_EQ(c->Find("Life")->GetComponent<TestProbe2>()->self.Get(), c->Find("Life/Glow"));
    EXPECT_EQ(c->Find("Life/Extra")->GetComponent<TestProbe2>()->target.Get(), c->Find("Slot"));
  }
  copies[1]->GetComponent<TestProbe2>()->speed = 99;
  copies[1]->Find("Slot")->transform()->localPosition = {0, 0};
  EXPECT_EQ(Describe(copies[2]), want);
  EXPECT_EQ(Describe(copies[0]), want);
}

}  // namespace
