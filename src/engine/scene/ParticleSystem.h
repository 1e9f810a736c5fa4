// ParticleSystem: simple world-space particles — chips, sparks and coin bursts.
//
// While playing it emits `emissionRate` particles per second and the `bursts` at their times, for
// `duration` seconds (again and again when looping). Each particle starts at the emitter (within
// `shapeRadius`), flies at a speed from `startSpeed` in a direction within `spread` degrees around
// `direction` (degrees, 90 = up), falls by `gravity`, turns by `rotationSpeed`, and over its lifetime
// goes from the start size and colour to the end ones; then it dies. At most `maxParticles` live at
// once. Particles stay where they were emitted (world space) when the emitter moves. All draws come
// from engine::Random::Engine(), so a seeded run repeats exactly. Simulated in Update (scaled time,
// unless useUnscaledTime); drawn like a SpriteRenderer (by sortingOrder in the world, or in a canvas's
// tree order). With playOnAwake it starts in Start unless code played it first; destroyWhenDone removes
// the object once it has stopped and its last particle died (one-shot effects).
// Ranges are [min, max] or one number. Content: {"type":"ParticleSystem", "sprite":"chip", "duration":1,
//   "looping":false, "playOnAwake":true, "emissionRate":0, "bursts":[{"time":0,"count":12}],
//   "maxParticles":100, "startLifetime":[0.5,1], "startSpeed":[200,400], "startSize":[16,24],
//   "endSize":-1 (keep), "startColor":"#FFFFFF", "endColor":"#FFFFFF00", "gravity":[0,-900],
//   "direction":90, "spread":360, "shapeRadius":0, "startRotation":[0,360], "rotationSpeed":[0,0],
//   "sortingOrder":0, "useUnscaledTime":false, "destroyWhenDone":false}
#pragma once
#include <string>
#include <vector>

#include "engine/scene/Drawable.h"
#include "engine/scene/SpriteRef.h"

namespace engine {

class ParticleSystem : public Drawable {
 public:
  struct Burst {
    float time = 0;
    int count = 0;
  };
  struct Particle {
    Vec2 pos, vel;
    float rot = 0, spin = 0;
    float age = 0, life = 1;
    float size0 = 1, size1 = 1;
  };

  float duration = 1;
  bool looping = false;
  bool playOnAwake = true;
  float emissionRate = 0;
  std::vector<Burst> bursts;
  int maxParticles = 100;
  Vec2 startLifetime{1, 1};
  Vec2 startSpeed{100, 100};
  Vec2 startSize{16, 16};
  float endSize = -1;  // < 0: each particle keeps its start size
  Color startColor = Color::White();
  Color endColor = Color::White();
  Vec2 gravity;
  float direction = 90;
  float spread = 360;
  float shapeRadius = 0;
  Vec2 startRotation{0, 0};
  Vec2 rotationSpeed{0, 0};
  int sortingOrder = 0;
  bool useUnscaledTime = false;
  bool destroyWhenDone = false;

  // Starts (or restarts) emitting from time 0; bursts at time 0 come out at once.
  void Play();
  // Stops emitting; living particles finish their lives.
  void Stop();
  // Stops and removes every particle.
  void Clear();
  // Emits `n` particles now (up to maxParticles).
  void Emit(int n);
  // Emitting now.
  bool isPlaying() const { return playing_; }
  // Playing or any particle still alive.
  bool IsAlive() const { return playing_ || !particles_.empty(); }
  // The living particles (world space) and their number.
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }
  // The particles' art ("": solid squares).
  const std::string& sprite() const { return sprite_.name(); }
  void SetSprite(const std::string& name) { sprite_.Set(name); }

  void Configure(const nlohmann::json& j, ContentContext& ctx) override;
  void Awake() override;
  void Start() override;
  void Update() override;
  int SortingOrder() const override { return sortingOrder; }
  void Draw(const DrawContext& ctx, const Affine& local) override;
  const std::string& ArtName() const override { return sprite_.name(); }

 private:
  void EmitBursts(float from, float to);  // bursts with time in (from, to]

  SpriteRef sprite_;
  std::vector<Particle> particles_;
  float time_ = 0;
  float emitDebt_ = 0;
  bool playing_ = false;
  bool everPlayed_ = false;
};

}  // namespace engine
