// The frame's phases: World::Step runs the hooks and its own component passes in the order of
// kFramePhases, whatever order the slots were filled in.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "harness/Harness.h"

using namespace engine;

namespace {

std::string g_log;

// Writes its passes into the log: e(arlyUpdate), U(pdate), L(ateUpdate).
class PhaseProbe : public Component {
 public:
  void EarlyUpdate() override { g_log += "e"; }
  void Update() override { g_log += "U"; }
  void LateUpdate() override { g_log += "L"; }
};

TEST(FramePhases, HooksRunInTheTableOrderNotTheOrderTheyWereFilled) {
  g_log.clear();
  test::Harness h;
  FrameHooks& hooks = h.world->Hooks();
  // Filled last phase first: a chained install order would run them backwards.
  hooks.render = [] { g_log += "R"; };
  hooks.endOfFrame = [] { g_log += "E"; };
  hooks.lateUpdate = [] { g_log += "l"; };
  hooks.tweens = [] { g_log += "t"; };
  hooks.contacts = [] { g_log += "c"; };
  hooks.physics = [](float) { g_log += "p"; };
  hooks.uiEvents = [] { g_log += "u"; };
  hooks.input = [] { g_log += "i"; };
  GameObject::Create("probe")->AddComponent<PhaseProbe>();

  h.Step();  // 1/60 s: exactly one fixed physics step
  EXPECT_EQ(g_log, "iupcUtLlER");
  // From its second frame (once started) the component's EarlyUpdate runs after the UI events, before
  // the physics steps.
  g_log.clear();
  h.Step();
  EXPECT_EQ(g_log, "iuepcUtLlER");
}

}  // namespace
