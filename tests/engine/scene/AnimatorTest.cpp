// Animator: states played from content — keyed values between and past their keys, loops, sprite
// frames, completion, bool parameters choosing states, and what happens on activation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/Animator.h"
#include "engine/scene/SpriteRenderer.h"
#include "engine/scene/UIImage.h"
#include "engine/scene/SceneTestKit.h"

using namespace scene_test;

namespace {

// Builds an object with a SpriteRenderer and an Animator from JSON, so the tests go through the
// content loader. Each test picks a state with Play, SetBool or the default state, steps the
// harness h and reads the result from the transform, the sprite renderer or the Animator itself.
// The last test skips Heart and builds deliberately wrong Animators.
class SceneAnimator : public UiWorld {
 protected:
  // A heart: pops (scale 1 -> 1.5 -> 1) and fades out over 0.5 s; "beat" loops its scale; "flash" flips sprites.
  GameObject* Heart(json extra = json::object()) {
    // Scale keys are {time, x, y} and alpha keys {time, value}. The three frames of "flash" fill
    // 0.75 s of its 1 s length, leaving time in which the last one is held.
    json anim = {{"type", "Animator"},
                 {"states",
                  {{"heart_lose", {{"length", 0.5}, {"scale", {{0, 1, 1}, {0.25, 1.5, 1.5}, {0.5, 1, 1}}}, {"alpha", {{0, 1}, {0.5, 0}}}}},
                   {"beat", {{"length", 0.4}, {"loop", true}, {"scale", {{0, 1, 1}, {0.4, 2, 2}}}}},
                   {"flash", {{"length", 1}, {"sprites", {{"fps", 4}, {"frames", {"square", "target", "knife"}}}}}}}},
                 {"bools", {{"addone", {{"true", "beat"}, {"false", "heart_lose"}}}}}};
    // Merges top-level keys only: an extra "defaultState" is added, but an extra "states" would
    // replace the whole set above.
    anim.update(extra);
    return Build({{"name", "Heart"},
                  {"components", {{{"type", "SpriteRenderer"}, {"sprite", "square"}}, anim}}});
  }
};

}  // namespace

TEST_F(SceneAnimator, KeysMoveLinearlyAndTheEndHolds) {
  GameObject* go = Heart();
  auto* a = go->GetComponent<Animator>();
  auto* sr = go->GetComponent<SpriteRenderer>();
  std::vector<std::string> done;
  a->onComplete.AddListener([&](const std::string& s) { done.push_back(s); });
  a->Play("heart_lose");
  struct Step {
    float seconds;  // to step before checking
    float scale, alpha;
  };
  // Steps add up. At 0.15 s scale is 1 + 0.5 * 0.15 / 0.25 = 1.3 and alpha 1 - 0.15 / 0.5 = 0.7;
  // at 0.30 s scale is 0.05 s past its peak, 1.5 - 0.5 * 0.2 = 1.4. The last step runs to 0.95 s,
  // well past the end, where the final keys must hold.
  const Step steps[] = {{0.15f, 1.3f, 0.7f}, {0.15f, 1.4f, 0.4f}, {0.15f, 1.1f, 0.1f}, {0.5f, 1, 0}};
  for (const Step& s : steps) {
    h.StepSeconds(s.seconds);
    SCOPED_TRACE(a->time());
    EXPECT_NEAR(go->transform()->localScale.x, s.scale, 0.02f);
    EXPECT_NEAR(sr->color.a, s.alpha, 0.02f);
  }
  EXPECT_FALSE(a->IsPlaying());
  EXPECT_EQ(done, std::vector<std::string>{"heart_lose"}) << "completion is told once";
}

TEST_F(SceneAnimator, LoopsStartOverAndFramesFollowTheirRate) {
  GameObject* go = Heart();
  auto* a = go->GetComponent<Animator>();
  a->Play("beat");
  h.StepSeconds(0.5);  // 0.1 s into the second round
  EXPECT_NEAR(go->transform()->localScale.x, 1.25f, 0.03f);
  EXPECT_TRUE(a->IsPlaying());

  a->Play("flash");
  auto* sr = go->GetComponent<SpriteRenderer>();
  std::vector<std::string> seen;
  for (int i = 0; i < 60; ++i) {
    h.Step();
    // Only changes are recorded, so a held frame appears once and a wrap back to "square" would
    // add a fourth entry.
    if (seen.empty() || seen.back() != sr->sprite()) seen.push_back(sr->sprite());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"square", "target", "knife"})) << "4 frames a second, the last held";
}

TEST_F(SceneAnimator, BoolsChooseStatesAndActivationPlaysTheDefault) {
  GameObject* go = Heart({{"defaultState", "beat"}});
  auto* a = go->GetComponent<Animator>();
  EXPECT_EQ(a->currentState(), "beat");
  // The switch is immediate: no step runs between SetBool and the check.
  a->SetBool("addone", false);
  EXPECT_EQ(a->currentState(), "heart_lose");
  a->SetBool("addone", true);
  EXPECT_EQ(a->currentState(), "beat");
  EXPECT_TRUE(a->GetBool("addone"));

  go->SetActive(false);
  go->SetActive(true);
  EXPECT_EQ(a->currentState(), "beat") << "activation starts the default state";
  go->SetActive(false);
  a->Play("heart_lose");  // chosen while hidden, as code shows an effect and plays it
  go->SetActive(true);
  EXPECT_EQ(a->currentState(), "heart_lose");
  EXPECT_EQ(a->time(), 0);

  std::vector<std::string> warnings;
  // The sink refers to the local vector, so it is removed before the assertions, one of which can
  // leave the test early.
  Log::SetSink([&](LogLevel l, const std::string& s) {
    if (l >= LogLevel::Warn) warnings.push_back(s);
  });
  a->Play("no_such_state");
  Log::SetSink(nullptr);
  EXPECT_EQ(a->currentState(), "heart_lose");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("no_such_state"), std::string::npos);
}

TEST_F(SceneAnimator, ContentErrorsNameTheField) {
  struct Case {
    json anim;
    const char* field;
  };
  // Each case breaks one rule: states named by defaultState or bools must exist, length must be
  // above zero, a scale key needs x and y, alpha keys must be in time order, and frames must name
  // known sprites.
  const Case cases[] = {
      {{{"defaultState", "missing"}}, "defaultState"},
      {{{"states", {{"s", {{"length", 0}}}}}}, "states.s.length"},
      {{{"states", {{"s", {{"scale", {{0, 1}}}}}}}}, "scale"},
      {{{"states", {{"s", {{"alpha", {{0.5, 1}, {0.2, 0}}}}}}}}, "alpha"},
      {{{"states", {{"s", {{"sprites", {{"frames", {"nope"}}}}}}}}}, "frames"},
      {{{"bools", {{"b", {{"true", "ghost"}}}}}}, "bools.b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.anim.dump());
    json anim = c.anim;
    anim["type"] = "Animator";
    try {
      Build({{"name", "X"}, {"components", {anim}}});
      // Reached only if the build did not throw. An exception of another type is not caught here
      // and fails the test too.
      ADD_FAILURE() << "accepted";
    } catch (const ContentError& e) {
      EXPECT_NE(std::string(e.what()).find(c.field), std::string::npos) << e.what();
    }
  }
}

// The playing state and what it writes to are found once, not per frame: a state replaced while it
// plays, and an image added after it started, are still the ones used.
TEST_F(SceneAnimator, AStateReplacedWhileItPlaysAndAnImageAddedLaterAreUsed) {
  GameObject* go = Build({{"name", "Box"}, {"rect", {{"size", {10, 10}}}}});
  auto* a = go->AddComponent<Animator>();
  Animator::Clip flash;
  flash.loop = true;
  flash.fps = 2;
  flash.frames = {"square", "target"};
  flash.alpha = {{0, {0.5f, 0}}, {1, {0.5f, 0}}};
  a->SetClip("flash", flash);
  a->Play("flash");
  h.Step();
  auto* img = go->AddComponent<UIImage>();
  h.StepSeconds(0.6f);  // into the second frame
  EXPECT_EQ(img->sprite(), "target");
  EXPECT_NEAR(img->color.a, 0.5f, 1e-4);

  Animator::Clip grow;
  grow.loop = true;
  grow.scale = {{0, {3, 3}}, {1, {3, 3}}};
  a->SetClip("flash", grow);
  h.Step();
  EXPECT_NEAR(go->transform()->localScale.x, 3, 1e-4);
  EXPECT_TRUE(a->IsPlaying());
}
