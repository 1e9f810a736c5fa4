/*
 * Simulates particles in one unordered vector and draws them. Play resets the clock and the
 * fractional emission count, Update ages and moves what lives and then emits for the time that
 * passed, and Draw blends size and colour from each particle's age. Play, the emission rate and
 * the bursts all go through Emit, which holds the particle limit. Positions are in world space, so
 * Draw has to undo the emitter's own transform.
 */
#include "engine/scene/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/random/Random.h"
#include "engine/scene/Graphics.h"

namespace engine {

VOSTREL_COMPONENT(ParticleSystem, "ParticleSystem");

namespace {
// Equal ends return without taking a random number, so turning a fixed value into a range shifts
// the sequence of later draws. The ends may come in either order.
float Pick(Vec2 range) {
  if (range.x == range.y) return range.x;
  return Random::Engine().RangeF(std::min(range.x, range.y), std::max(range.x, range.y));
}
Color Mix(const Color& a, const Color& b, float t) {
  return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}
}  // namespace

void ParticleSystem::Configure(const nlohmann::json& j, ContentContext& ctx) {
  std::string name;
  ctx.ReadSprite(j, "sprite", name);
  sprite_.Set(name);
  ctx.Read(j, "duration", duration);
  ctx.Read(j, "looping", looping);
  ctx.Read(j, "playOnAwake", playOnAwake);
  ctx.Read(j, "emissionRate", emissionRate);
  if (auto it = j.find("bursts"); it != j.end()) {
    if (!it->is_array()) ctx.Fail("bursts", "expected a list of {\"time\":t, \"count\":n}");
    bursts.clear();
    for (size_t i = 0; i < it->size(); ++i) {
      const auto& b = (*it)[i];
      std::string f = "bursts[" + std::to_string(i) + "]";
      if (!b.is_object()) ctx.Fail(f, "expected {\"time\":t, \"count\":n}");
      Burst burst;
      ctx.Read(b, "time", burst.time);
      ctx.Require(b, "count", burst.count);
      if (burst.count < 0) ctx.Fail(f, "count must not be negative");
      bursts.push_back(burst);
    }
  }
  ctx.Read(j, "maxParticles", maxParticles);
  ctx.Read(j, "startLifetime", startLifetime);
  ctx.Read(j, "startSpeed", startSpeed);
  ctx.Read(j, "startSize", startSize);
  ctx.Read(j, "endSize", endSize);
  ctx.Read(j, "startColor", startColor);
  // Must follow the read of startColor, so that content without an endColor keeps one colour
  // throughout.
  endColor = startColor;
  ctx.Read(j, "endColor", endColor);
  ctx.Read(j, "gravity", gravity);
  ctx.Read(j, "direction", direction);
  ctx.Read(j, "spread", spread);
  ctx.Read(j, "shapeRadius", shapeRadius);
  ctx.Read(j, "startRotation", startRotation);
  ctx.Read(j, "rotationSpeed", rotationSpeed);
  ctx.Read(j, "sortingOrder", sortingOrder);
  ctx.Read(j, "useUnscaledTime", useUnscaledTime);
  ctx.Read(j, "destroyWhenDone", destroyWhenDone);
  if (duration <= 0) ctx.Fail("duration", "must be positive");
  if (maxParticles < 0) ctx.Fail("maxParticles", "must not be negative");
  // The smaller end is tested because Pick accepts reversed ranges; Draw divides by the lifetime.
  if (std::min(startLifetime.x, startLifetime.y) <= 0) ctx.Fail("startLifetime", "must be positive");
}

void ParticleSystem::Awake() { particles_.reserve(static_cast<size_t>(std::max(0, maxParticles))); }

void ParticleSystem::Start() {
  if (playOnAwake && !everPlayed_) Play();
}

void ParticleSystem::Play() {
  playing_ = everPlayed_ = true;
  time_ = 0;
  emitDebt_ = 0;
  // Update's burst interval excludes its lower end, which is 0 on the first step, so bursts at
  // time 0 must come out here.
  for (const Burst& b : bursts)
    if (b.time <= 0) Emit(b.count);
}

void ParticleSystem::Stop() { playing_ = false; }

void ParticleSystem::Clear() {
  playing_ = false;
  particles_.clear();
}

void ParticleSystem::EmitBursts(float from, float to) {
  for (const Burst& b : bursts)
    if (b.time > from && b.time <= to) Emit(b.count);
}

void ParticleSystem::Emit(int n) {
  Vec2 origin = transform()->position();
  // Particles beyond the limit are dropped, not postponed.
  for (int i = 0; i < n && static_cast<int>(particles_.size()) < maxParticles; ++i) {
    Particle p;
    p.pos = origin;
    if (shapeRadius > 0) {
      // The square root spreads particles evenly over the disc: a draw of 0.25 gives half the
      // radius, and that inner disc is a quarter of the area.
      float a = Pick({0, 360}), r = shapeRadius * std::sqrt(Pick({0, 1}));
      p.pos += Vec2{r, 0}.Rotated(a);
    }
    float dir = direction + Pick({-spread * 0.5f, spread * 0.5f});
    p.vel = Vec2{Pick(startSpeed), 0}.Rotated(dir);
    p.life = Pick(startLifetime);
    p.size0 = Pick(startSize);
    p.size1 = endSize < 0 ? p.size0 : endSize;
    p.rot = Pick(startRotation);
    p.spin = Pick(rotationSpeed);
    particles_.push_back(p);
  }
}

void ParticleSystem::Update() {
  float dt = useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
  // Age first, so particles emitted this frame start at age 0.
  for (size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.life) {
      p = particles_.back();  // order does not matter: particles of one system overlap freely
      particles_.pop_back();
      // i stays put, because the particle moved into this slot has not been aged yet.
      continue;
    }
    p.vel += gravity * dt;
    p.pos += p.vel * dt;
    p.rot += p.spin * dt;
    ++i;
  }
  if (playing_ && dt > 0) {
    float from = time_;
    time_ += dt;
    // Carries the fraction between frames: at rate 6 and steps of 0.25 s, 1.5 emits 1 and keeps
    // 0.5, then 2.0 emits 2.
    emitDebt_ += emissionRate * dt;
    int n = static_cast<int>(emitDebt_);
    emitDebt_ -= static_cast<float>(n);
    Emit(n);
    EmitBursts(from, std::min(time_, duration));
    if (time_ >= duration) {
      if (looping) {
        // Keeps the overshoot: with duration 1, a step from 0.75 to 1.25 emits the bursts in
        // (0.75, 1], then the new cycle's up to 0.25.
        time_ -= duration;
        EmitBursts(-1, time_);  // the next cycle's early bursts, time 0 included
      } else {
        playing_ = false;
      }
    }
  }
  // everPlayed_ spares an emitter that is still waiting for its first Play.
  if (destroyWhenDone && everPlayed_ && !IsAlive()) Destroy(gameObject());
}

void ParticleSystem::Draw(const DrawContext& ctx, const Affine& local) {
  if (particles_.empty()) return;
  const Sprite* s = sprite_.Get();
  if (!s && !sprite_.empty()) return;
  // Particles live in world space; `local` maps this object into the pass's space.
  Affine worldToPass = local * transform()->LocalToWorld().Inverse();
  Affine toScreen = ctx.toScreen * worldToPass;
  float longest = s ? std::max(s->size.x, s->size.y) : 1;
  DrawQuad q;
  q.sprite = s;
  if (s) q.pivot = s->pivot;
  for (const Particle& p : particles_) {
    float t = p.age / p.life;
    float size = Lerp(p.size0, p.size1, t);
    if (size <= 0) continue;
    Color c = Mix(startColor, endColor, t);
    c.a = Clamp01(c.a) * Clamp01(ctx.alpha);
    if (c.a <= 0) continue;
    q.tint = c;
    // The particle's size sets the longer side: a 40x20 sprite at size 20 is drawn 20x10.
    q.size = s ? s->size * (size / longest) : Vec2{size, size};
    q.xf = toScreen * Affine::TRS(p.pos, p.rot, {1, 1});
    ctx.graphics->Submit(q);
  }
}

}  // namespace engine
