// Shared set-up for the tween suites: a harness World with the tween phase installed, object helpers, and
// a fake widget that can be faded and tinted (the UI module's widgets implement the same interfaces).
#pragma once
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/tween/Fadable.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "engine/tween/Tweens.h"
#include "harness/Harness.h"

namespace tween_test {

using namespace engine;

// A widget stand-in: a Component, so tweens on it end with its object. Counts writes into `writes`.
class FakeWidget : public Component, public Fadable, public Tintable {
 public:
  float alpha = 1;
  Color color = Color::White();
  int* writes = nullptr;
  float GetAlpha() const override { return alpha; }
  void SetAlpha(float a) override {
    alpha = a;
    if (writes) ++*writes;
  }
  Color GetColor() const override { return color; }
  void SetColor(const Color& c) override {
    color = c;
    if (writes) ++*writes;
  }
};

// Counts each kind of callback a tween or sequence makes.
struct Calls {
  int start = 0, update = 0, step = 0, complete = 0, kill = 0;
};

template <class R>
R Watch(R t, Calls& c) {
  return t.OnStart([&c] { ++c.start; })
      .OnUpdate([&c] { ++c.update; })
      .OnStepComplete([&c] { ++c.step; })
      .OnComplete([&c] { ++c.complete; })
      .OnKill([&c] { ++c.kill; });
}

class TweenFixture : public ::testing::Test {
 protected:
  TweenFixture() { Tweens::Install(*h.world); }

  // A root object at world position `pos`.
  GameObject* Make(const char* name, Vec2 pos = {}) {
    GameObject* go = GameObject::Create(name);
    go->transform()->localPosition = pos;
    return go;
  }
  Transform* MakeT(const char* name, Vec2 pos = {}) { return Make(name, pos)->transform(); }

  engine::test::Harness h;
};

}  // namespace tween_test
