// Circle: content, set-up, rotation programme, sticking knives, lost knives, the burst, particles and
// rim placement. The rim arcs and the pickup spawns are in CircleRim.cpp.
#include "gameplay/Circle.h"

#include <cmath>

#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/random/Random.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/SpriteRenderer.h"
#include "engine/tween/Tween.h"
#include "engine/tween/Tweens.h"
#include "gameplay/GamePlayManager.h"
#include "gameplay/Knife.h"
#include "gameplay/KnifeCounter.h"
#include "gameplay/WorldUnits.h"
#include "state/G_Configs.h"
#include "state/GameHooks.h"
#include "state/GameManager.h"
#include "foundation/GameTools.h"
#include "ui/SoundManager.h"

VOSTREL_COMPONENT(Circle, "Circle");

namespace {

// The difficulty fields, shared by Configure and the copy of a boss's difficulty from another template.
void ReadDifficulty(const nlohmann::json& j, engine::ContentContext& ctx, int& totalKnife,
                    std::vector<HardLevel>& hard, std::vector<LevelVariation>& knives) {
  ctx.Read(j, "totalKnife", totalKnife);
  if (totalKnife < 1) ctx.Fail("totalKnife", "a target needs at least one knife");
  ReadRandomTable(j, "levelHardConfig", ctx, hard);
  ReadRandomTable(j, "levelKnifeConfig", ctx, knives);
}

// The "Circle" component node of a template's root, following template instances; null when none.
const nlohmann::json* FindCircleNode(const std::string& templateName, std::string& file, int depth = 0) {
  if (depth > 8) return nullptr;
  file = "templates/" + templateName + ".json";
  if (!engine::Content::Exists(file)) return nullptr;
  const nlohmann::json& node = engine::Content::Json(file);
  if (auto comps = node.find("components"); comps != node.end() && comps->is_array()) {
    for (const auto& c : *comps)
      if (c.is_object() && c.value("type", std::string()) == "Circle") return &c;
  }
  if (auto t = node.find("template"); t != node.end() && t->is_string())
    return FindCircleNode(t->get<std::string>(), file, depth + 1);
  return nullptr;
}

void PlaySfx(const std::string& clip, float volume) {
  if (clip.empty()) return;
  if (SoundManager* s = SoundManager::instance.Get()) s->PlaySingle(clip, volume);
}

float Uniform(float lo, float hi) { return engine::Random::Engine().RangeF(lo, hi); }

// The boss stage is the level's last; without a play session a boss target stands for it.
bool IsBossStage(const Circle& c) {
  if (!GameHooks::playSession->LevelStages || GameHooks::playSession->LevelStages().empty()) return c.isBoss;
  return GameManager::Stage() == GameManager::GetCurrentLevelStageConfig().totalStage;
}

// Keeps a reparented object's world scale, as a move under a new parent with the world pose kept does.
void KeepWorldScale(engine::Transform* t, engine::Vec2 worldScale) {
  engine::Transform* p = t->parent();
  engine::Vec2 ps = p ? p->lossyScale() : engine::Vec2{1, 1};
  if (ps.x != 0 && ps.y != 0) t->localScale = {worldScale.x / ps.x, worldScale.y / ps.y};
}

}  // namespace

// ---------------------------------------------------------------- content

void Circle::Configure(const nlohmann::json& j, engine::ContentContext& ctx) {
  ReadDifficulty(j, ctx, totalKnife, levelHardConfig, levelKnifeConfig);
  ctx.Read(j, "isBoss", isBoss);
  ctx.Read(j, "isGuide", isGuide);
  ctx.Read(j, "bossName", bossName);
  ctx.ReadTemplate(j, "hitParticle", hitParticle);
  ctx.ReadTemplate(j, "splashParticle", splashParticle);
  ctx.ReadTemplate(j, "WoodSplatParticle", WoodSplatParticle);
  ctx.ReadTemplate(j, "BlueWoodSplatParticle", BlueWoodSplatParticle);
  ctx.ReadClip(j, "woodHitSfx", woodHitSfx);
  ctx.ReadClip(j, "LasthitSfx", LasthitSfx);
}

// A boss's difficulty comes from another target template's "Circle" fields, read from its content with
// the same reader as Configure (nothing is instantiated, so no set-up of the source ever runs).
bool Circle::CopyDifficultyFrom(const std::string& templateName) {
  std::string file;
  const nlohmann::json* node = templateName.empty() ? nullptr : FindCircleNode(templateName, file);
  if (!node) {
    engine::Log::Error("Circle: boss difficulty source '" + templateName + "' has no Circle; keeping '" +
                       gameObject()->name() + "' as it is");
    return false;
  }
  int knives = 5;
  std::vector<HardLevel> hard;
  std::vector<LevelVariation> layouts;
  try {
    engine::ContentContext ctx(file, nullptr);
    ReadDifficulty(*node, ctx, knives, hard, layouts);
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("Circle: boss difficulty source unreadable: ") + e.what());
    return false;
  }
  totalKnife = knives;
  levelHardConfig = std::move(hard);
  levelKnifeConfig = std::move(layouts);
  return true;
}

// ---------------------------------------------------------------- set-up

void Circle::Start() {
  GamePlayManager* gm = GamePlayManager::instance.Get();
  baseY_ = transform()->localPosition.y;

  // 1. Boss difficulty from its source.
  if (isBoss && !isGuide && gm) {
    const int level = GameManager::Level();
    if (level >= 9) {
      const int i = gm->GetBossConfigIndexByLevel(level);
      if (i >= 0 && i < static_cast<int>(gm->BossConfigPrefabs.size()))
        CopyDifficultyFrom(gm->BossConfigPrefabs[i].BossPrefab);
    } else {
      const int i = level - 2;
      if (i >= 0 && i < static_cast<int>(gm->pre10BossConfigs.size()))
        CopyDifficultyFrom(gm->pre10BossConfigs[i]);
      else
        engine::Log::Error("Circle: no boss difficulty source for level " + std::to_string(level) +
                           " in pre10BossConfigs; the boss keeps its own");
    }
    if (Circle* cur = gm->currentCircle.Get()) cur->totalKnife = totalKnife;
  }

  // 2. The counter.
  if (KnifeCounter* counter = KnifeCounter::intance.Get()) counter->setUpCounter(totalKnife);

  // 3. Rotation: ApplyRotation advances the index once more, so a fresh target starts at step 2 mod count.
  if (!levelHardConfig.empty()) {
    const int pick = GameTools::GetRandomByTween(0, static_cast<int>(levelHardConfig.size()) - 1);
    randomRotation = levelHardConfig[pick].rotationConfig;
    if (!randomRotation.empty()) {
      currentRoationIndex = (currentRoationIndex + 1) % static_cast<int>(randomRotation.size());
      ApplyRotation();
    }
  }

  // 4. The rim is empty.
  InitRegionList();

  // 5. Knives stuck before play.
  if (!levelKnifeConfig.empty()) {
    currentHardIndex = engine::Random::Engine().Range(0, static_cast<int32_t>(levelKnifeConfig.size()));
    const LevelVariation& layout = levelKnifeConfig[currentHardIndex];
    if (!layout.KnifeAngles.empty()) SpawnStuckKnives(layout);
  }

  // 6. Rewards, 7. the bomb.
  if (isGuide)
    SpawnGuideReward();
  else
    SpawnReward();
  if (GameManager::Stage() >= 3 && !isGuide && GameManager::Level() >= 8) SpawnBoom();
}

void Circle::SpawnStuckKnives(const LevelVariation& layout) {
  GamePlayManager* gm = GamePlayManager::instance.Get();
  if (!gm || gm->knifePrefab.empty()) {
    engine::Log::Error("Circle: no knife template to stick knives before play");
    return;
  }
  for (int a : layout.KnifeAngles) {
    engine::GameObject* go = engine::Instantiate(gm->knifePrefab, transform());
    if (!go) continue;
    if (Knife* k = go->GetComponent<Knife>()) {
      k->isHitted = true;
      k->isFire = true;
      k->SetCollidersEnabled(true);
    }
    setPosInCircle(this, go, static_cast<float>(a), 0, 90);
    InertOneRegion(a, G_Configs::KnifeRegion, ItemType::Knife, go);
    go->transform()->localScale = {0.68f, 0.68f};
  }
}

// ---------------------------------------------------------------- rotation

void Circle::ApplyRotation() {
  if (randomRotation.empty()) return;
  currentRoationIndex = (currentRoationIndex + 1) % static_cast<int>(randomRotation.size());
  const RotationVariation& step = randomRotation[currentRoationIndex];
  // The step starts from the current angle read in 0..360 (the same orientation, so nothing jumps).
  float z = std::fmod(transform()->localRotation, 360.0f);
  if (z < 0) z += 360.0f;
  transform()->localRotation = z;
  auto tw = engine::DOLocalRotate(transform(), z + step.z, step.time, engine::RotateMode::FastBeyond360);
  if (step.curve.empty())
    tw.SetEase(engine::Ease::Linear);
  else
    tw.SetEase(step.curve);
  tw.OnComplete([this] { ApplyRotation(); });
}

// ---------------------------------------------------------------- knives

int Circle::RimAngleOf(engine::Vec2 p) {
  if (p.x == 0 && p.y == 0) return 0;
  // On the vertical axis (either sign of zero: y / -0.0 would turn the angle the wrong way round).
  if (p.x == 0) return p.y > 0 ? 270 : 90;
  // atan(y / x) in degrees, rounded half to even (the default rounding mode); x = 0 gives +-90.
  const double t = std::nearbyint(std::atan(static_cast<double>(p.y) / static_cast<double>(p.x)) * 180.0 / M_PI);
  const int d = static_cast<int>(t);
  if (p.x < 0) return 180 - d;  // left half: ccw 180 + d
  if (p.y < 0) return -d;       // lower right: ccw 360 + d
  return 360 - d;               // upper right, and +x itself (360)
}

float Circle::RimRadius() const {
  engine::CircleCollider2D* c = collider();
  return c ? c->radius() : 0.0f;
}

void Circle::setPosInCircle(Circle* circle, engine::GameObject* obj, float angle, float spaceBetweenCircleAndObject,
                            float objAngelOffset) {
  assert(circle && obj && "setPosInCircle needs a target and an object");
  const float a = angle * engine::kDeg2Rad;
  const float r = circle->RimRadius() + spaceBetweenCircleAndObject * kWorldUnit;
  engine::Transform* t = obj->transform();
  t->localPosition = circle->transform()->localPosition + engine::Vec2{std::cos(a), -std::sin(a)} * r;
  t->localRotation = objAngelOffset - angle;
}

void Circle::OnKnifeHit(Knife* k) {
  if (!k) return;
  GamePlayManager* gm = GamePlayManager::instance.Get();
  engine::Transform* kt = k->transform();

  // 1. The knife stays in the wood and turns with the target from now on.
  if (engine::Rigidbody2D* rb = k->rb.Get()) {
    rb->SetBodyType(engine::RigidbodyType2D::Kinematic);
    rb->SetVelocity({0, 0});
    rb->SetAngularVelocity(0);
  }
  const engine::Vec2 worldScale = kt->lossyScale();
  kt->SetParent(transform(), true);
  KeepWorldScale(kt, worldScale);
  k->isHitted = true;
  hitedKnife.push_back(k);
  playParticle(kt->position(), hitParticle);

  // 2, 3. Its rim arc.
  InertOneRegion(RimAngleOf(kt->localPosition), G_Configs::KnifeRegion, ItemType::Knife, k->gameObject());

  // 4. The target gives a little. A bounce still running is ended first so quick hits do not stack
  // their offsets into a lasting shift.
  if (bounce_.IsActive()) bounce_.Kill();
  transform()->localPosition.y = baseY_;
  bounce_ = engine::DOLocalMoveY(transform(), baseY_ + 0.1f * kWorldUnit, 0.05f).SetLoops(2, engine::LoopType::Yoyo);

  if (!gm) return;
  if (gm->totalSpawnKnife < totalKnife) {
    // 5. More knives to come.
    if (engine::Transform* sp = gm->circleSpawnPoint.Get()) playParticle(sp->position(), splashParticle);
    if (k->isBoomed) return;
    const bool doubled = gm->OnKnifeHit();
    PlaySfx(doubled ? gm->doubleHit : woodHitSfx, 1);
  } else {
    // 6. The last knife of the supply.
    if (!k->isBoomed) gm->OnKnifeHit();
    if (GameManager::isGameOver) return;
    if (bursting_) return;
    bursting_ = true;
    StartCoroutine(RelaseAllKnife());
    PlaySfx(LasthitSfx, 1);
  }
}

void Circle::OnKnifeDead() { ++deadKnifes; }

// ---------------------------------------------------------------- burst

engine::Routine Circle::RelaseAllKnife() {
  GamePlayManager* gm = GamePlayManager::instance.Get();
  const bool bossStage = IsBossStage(*this);

  // 1. The target stops and splits.
  if (gm) {
    if (bossStage) {
      if (engine::GameObject* door = gm->spLevelDoor.Get()) door->SetActive(false);
    } else if (GameManager::PlayerPower() <= 1) {
      gm->spDoorLock = true;  // this stage is about to cost the last energy point
    }
  }
  engine::Tweens::Kill(transform());
  const std::string& splat =
      (isBoss || GameManager::Stage() % 10 < 5) ? WoodSplatParticle : BlueWoodSplatParticle;
  playParticle(transform()->position(), splat);
  engine::SpriteRenderer* own = sprite();
  if (own) own->SetEnabled(false);
  co_await engine::Seconds(0.02);

  // 2. Everything attached falls away, drawn above where the target was.
  const int order = (own ? own->sortingOrder : 0) + 1;
  std::vector<engine::Transform*> attached(transform()->children().begin(), transform()->children().end());
  for (engine::Transform* ch : attached) {
    engine::GameObject* go = ch->gameObject();
    if (go->IsDestroyed()) continue;
    const std::string& tag = go->tag();
    const bool isKnife = tag == "Knife";
    const bool isCoin = tag == "Gold" || tag == "Money";
    const bool isOther = tag == "Boom" || tag == "Star";
    if (!isKnife && !isCoin && !isOther) continue;
    std::vector<engine::SpriteRenderer*> renderers;
    go->GetComponentsInChildren(renderers, true);
    for (auto* r : renderers) r->sortingOrder = order;
    if (isKnife) {
      if (Knife* k = go->GetComponent<Knife>()) k->SetCollidersEnabled(false);
    } else if (auto* cc = go->GetComponent<engine::CircleCollider2D>()) {
      cc->SetEnabled(false);
    }
    engine::Rigidbody2D* rb = go->GetComponentInChildren<engine::Rigidbody2D>();
    if (rb) {
      rb->SetBodyType(engine::RigidbodyType2D::Dynamic);
      rb->SetGravityScale(2.5f);
      if (!isOther) rb->SetFreezeRotation(false);
      rb->SetAngularVelocity(Uniform(-20, 20) * 35);
      const float spread = isKnife ? 10.0f : 6.0f;
      rb->AddImpulse(engine::Vec2{Uniform(-spread, spread), Uniform(3, 10)} * kWorldUnit);
    }
    if (isKnife)
      if (Knife* k = go->GetComponent<Knife>()) k->DestroyMe();
  }
  if (engine::CircleCollider2D* c = collider()) c->SetEnabled(false);
  co_await engine::Seconds(1.5);

  // 3. The next stage (a boss stage a little later).
  if (bossStage) {
    Invoke("NextLevel", [this] { NextLevel(); }, 0.5f);
  } else if (GamePlayManager* g = GamePlayManager::instance.Get()) {
    g->NextLevel();
  }
}

void Circle::NextLevel() {
  if (GamePlayManager* gm = GamePlayManager::instance.Get()) gm->NextLevel();
}

void Circle::destroyMeAndAllKnives() {
  for (auto& k : hitedKnife)
    if (Knife* knife = k.Get()) engine::Destroy(knife->gameObject());
  engine::Destroy(gameObject());
}

void Circle::playParticle(engine::Vec2 pos, const std::string& particle) {
  if (particle.empty()) return;
  engine::GameObject* go = engine::Instantiate(particle, nullptr);
  if (!go) return;
  go->transform()->SetPosition(pos);
  if (auto* ps = go->GetComponentInChildren<engine::ParticleSystem>()) ps->Play();
}

void Circle::OnDestroy() {
  // The rotation and the bounce are tweens of this transform; they go with it.
  engine::Tweens::Kill(transform());
}

engine::SpriteRenderer* Circle::sprite() const { return GetComponent<engine::SpriteRenderer>(); }

engine::CircleCollider2D* Circle::collider() const { return GetComponent<engine::CircleCollider2D>(); }
