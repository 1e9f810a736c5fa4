// One frame of a 200-object fixture scene in the null renderer: sprites, physics bodies, a looping tween
// and a routine on every object. Measures World::Step with every engine module installed.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/NullRenderer.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Graphics.h"
#include "engine/scene/SpriteRenderer.h"
#include "engine/store/PlayerPrefs.h"
#include "engine/tween/Tween.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/EventSystem.h"

using namespace engine;

namespace {

// A routine that wakes every half second, as a typical game component's timed loop does.
struct Pulse : Component {
  int beats = 0;
  Routine Beat() {
    for (;;) {
      co_await Seconds(0.5);
      ++beats;
    }
  }
  void Start() override { StartCoroutine(Beat()); }
};

struct Fixture {
  std::unique_ptr<World> world;
  std::unique_ptr<Renderer> renderer;
  std::unique_ptr<Graphics> graphics;

  explicit Fixture(int objects) {
    PlayerPrefs::OpenInMemory();
    world = std::make_unique<World>();
    renderer = CreateNullRenderer(720, 1280);
    Input::Install(*world);
    EventSystem::Install(*world);
    Physics2D::Install(*world, Physics2DDef{{0, 0}});  // no gravity: bodies drift, nothing piles up
    Tweens::Install(*world);
    graphics = Graphics::Install(*world, *renderer, VOSTREL_CONTENT_DIR);
    GameObject::Create("Main Camera")->AddComponent<Camera>();
    const char* sprites[] = {"gold", "money", "knife", "star"};
    for (int i = 0; i < objects; ++i) {
      GameObject* go = GameObject::Create("obj" + std::to_string(i));
      go->transform()->localPosition = {static_cast<float>((i % 20) * 34 - 340), static_cast<float>((i / 20) * 110 - 500)};
      go->AddComponent<SpriteRenderer>()->SetSprite(sprites[i % 4]);
      if (i % 4 == 0) {  // a quarter carry bodies, as knives and pickups do
        auto* rb = go->AddComponent<Rigidbody2D>();
        rb->SetBodyType(i % 8 == 0 ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic);
        go->AddComponent<CircleCollider2D>()->SetRadius(12);
      }
      DORotate(go->transform(), 360, 2.0f + 0.01f * i, RotateMode::FastBeyond360).SetLoops(-1);
      go->AddComponent<Pulse>();
    }
    for (int i = 0; i < 5; ++i) world->Step(1.0f / 60);  // Start, first physics contacts
  }
  ~Fixture() {
    graphics.reset();
    Tweens::Shutdown();
    Physics2D::Shutdown();
    world.reset();
    PlayerPrefs::Close();
  }
};

void BM_Frame200NullRenderer(benchmark::State& state) {
  Fixture f(200);
  for (auto _ : state) f.world->Step(1.0f / 60);
}
BENCHMARK(BM_Frame200NullRenderer)->Unit(benchmark::kMicrosecond);

}  // namespace
