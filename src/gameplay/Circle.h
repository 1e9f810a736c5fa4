// Circle: the rotating wooden target of one stage.
//
// The play controller (GamePlayManager::SpawnCircle) instantiates a target template under the
// circleSpawnPoint and scales it; the target then sets itself up in Start: boss difficulty copied from
// its difficulty source, the knife counter, one rotation programme chosen and started, the rim
// cleared, the knives stuck before play, the rewards and (late in a level from level 8) a bomb. It
// turns by its programme as a chain of rotation tweens, receives the knives that touch its wood (Knife
// calls OnKnifeHit), keeps the occupied arcs of its rim, and bursts when the last knife of the supply
// has stuck (RelaseAllKnife), then hands over to GamePlayManager::NextLevel.
//
// Rim angles are whole degrees measured clockwise from the target's local +x axis (90 is the bottom of
// an unrotated target); the rim radius is the radius of the target's CircleCollider2D in local units.
//
// Content (component "Circle" on a target template's root, which also carries a SpriteRenderer, a
// CircleCollider2D tagged "Wood" and a kinematic Rigidbody2D):
//   {"type":"Circle", "totalKnife":5, "isBoss":false, "isGuide":false, "bossName":"",
//    "levelHardConfig":[{"rotationConfig":[{"time":2,"z":-180,"curve":[[0,0],[1,1]]}, ...]}, ...],
//    "levelKnifeConfig":[{"KnifeAngles":[90,270]}, ...],
//    "hitParticle":{"template":...}, "splashParticle":..., "WoodSplatParticle":..., "BlueWoodSplatParticle":...,
//    "woodHitSfx":{"clip":...}, "LasthitSfx":{"clip":...}}
//
// Sections of the implementation:
//   Circle.cpp      content, set-up, rotation, sticking, lost knives, burst, particles, rim placement
//   CircleRim.cpp   rim arcs, free centres, reward tables and the pickup spawns, the bomb's clearing
// Main thread only.
#pragma once
#include <array>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/tween/Tween.h"
#include "gameplay/CircleConfigs.h"
#include "gameplay/RegionItem.h"
#include "state/ItemType.h"

class Knife;

namespace engine {
class SpriteRenderer;
class CircleCollider2D;
}  // namespace engine

class Circle : public engine::Component {
 public:
  // ---- configuration (template content) ----
  int totalKnife = 5;                          // knives the player must stick to clear the target
  std::vector<HardLevel> levelHardConfig;      // rotation programmes; one is chosen per target
  std::vector<LevelVariation> levelKnifeConfig;  // layouts of stuck-before-play knives; one is chosen
  std::string hitParticle;                     // template played where a knife sticks
  std::string splashParticle;                  // template played at the spawn point on each stick but the last
  bool isBoss = false;                         // boss target: copied difficulty, boss reward table
  bool isGuide = false;                        // tutorial target: tutorial rewards, no bomb, own difficulty
  std::string WoodSplatParticle;               // burst effect (bosses, stages 1-4 of each ten)
  std::string BlueWoodSplatParticle;           // burst effect (stages 5-9 of each ten)
  std::string woodHitSfx;                      // sticking sound
  std::string LasthitSfx;                      // last-knife sound
  std::string bossName;                        // a boss look's fitting name (content note; may be empty)

  // ---- run-time state ----
  std::vector<engine::Ref<Knife>> hitedKnife;  // knives thrown and stuck in this target
  int currentRoationIndex = 0;                 // index of the rotation step running
  int currentHardIndex = 0;                    // index of the chosen stuck-knife layout
  int deadKnifes = 0;                          // knives lost to knife-on-knife hits on this target
  std::vector<RotationVariation> randomRotation;  // the chosen rotation programme
  std::array<int, 400> regionTag{};            // 1 marks a rim degree (0..359) covered by some arc
  std::vector<RegionItem> regionList;          // occupied arcs, sorted by left
  int64_t lastHitTime = 0;                     // cleared by a bomb hit; nothing else reads it
  int comboTimes = 0;                          // cleared by a bomb hit; nothing else reads it

  // ---- rotation, knives, burst ----
  // The set-up and ApplyRotation's own completion: advances to the next rotation step and starts it.
  void ApplyRotation();
  // Knife contact: a thrown knife has touched the wood; it sticks.
  void OnKnifeHit(Knife* k);
  // The play controller, for a knife-on-knife hit with lives left: counts the lost knife (the controller
  // gives it back to its supply).
  void OnKnifeDead();
  // Whether the burst sequence has started (the supply then gives no knife back).
  bool IsBursting() const { return bursting_; }
  // OnKnifeHit after the last knife stuck: the burst sequence.
  engine::Routine RelaseAllKnife();
  // The burst of a boss stage, as a delayed call: forwards to GamePlayManager::NextLevel.
  void NextLevel();
  // The play controller when it drops a target: destroys the knives of hitedKnife still alive, then
  // the target with everything attached to it.
  void destroyMeAndAllKnives();
  // Creates `particle` (a template name; "" does nothing) at world position `pos` and plays it.
  void playParticle(engine::Vec2 pos, const std::string& particle);
  // Rim placement of `obj` (a child of `circle`): local position = the target's local position +
  // (cos a, -sin a) * (r + gap), r the collider radius in local units and `gap` in scene units (times
  // kWorldUnit); local rotation = `objAngelOffset` - a degrees.
  static void setPosInCircle(Circle* circle, engine::GameObject* obj, float angle, float spaceBetweenCircleAndObject,
                             float objAngelOffset);
  // The rim angle of a point in a target's local frame: 360 - its counter-clockwise polar angle, whole
  // degrees (atan rounded half to even, then folded by quadrant); 0 and 360 both mean +x.
  static int RimAngleOf(engine::Vec2 local);
  // The rim radius: the circle collider's radius in local units (0 without a collider).
  float RimRadius() const;

  // ---- rim arcs ----
  // Set-up: clears regionTag degrees 0..359 (regionList starts empty with the target).
  void InitRegionList();
  // Records the arc of width `length` centred on `angle` for `obj`, keeps regionList sorted, marks it.
  void InertOneRegion(int angle, int length, ItemType type, engine::GameObject* obj);
  // InertOneRegion: marks in regionTag the degrees of every arc of `list` (ends included).
  void UpdateReginTag(const std::vector<RegionItem>& list);
  // True when `r` overlaps any recorded arc (open intervals; see RegionItem::Overlaps).
  bool isAreadyInRegion(const RegionItem& r) const;
  // A random free centre for an arc of width `length`: a degree whose tag is 0 and whose arc overlaps
  // no recorded arc, drawn uniformly; 0 when there is none.
  int GenerteEnableRegionItem(int length);
  // The order of regionList: by left ascending.
  static bool Comparer(const RegionItem& a, const RegionItem& b);

  // ---- rewards and pickups ----
  // The reward-count table of this target by the money band (boss or normal list of the controller).
  // Empty when the controller or the table is missing.
  std::vector<RandomReward> GetRewardConfigList() const;
  // Set-up of a non-tutorial target: draws and places gold and money.
  void SpawnReward();
  // Set-up of a tutorial target: the fixed rewards of the current stage.
  void SpawnGuideReward();
  // Places one gold / money pickup at item.spAngle and records its arc.
  void SpawnGold(const RewardItem& item);
  void SpawnMoney(const RewardItem& item);
  // Set-up from stage 3 of level 8 on (not a tutorial target): one bomb at a free centre.
  void SpawnBoom();
  // A star at a free centre when GetSpawnStarEnable (no step of the game calls it yet).
  void SpawnStar();
  // Whether a star may be placed on the current stage (quota, stage, money band).
  bool GetSpawnStarEnable();
  // A bomb hit: every recorded arc overlapping boomPoint +- boomRegionLength/2, except the bomb's own
  // centre, loses its object.
  void TriggerBoom(int boomPoint, int boomRegionLength);
  // TriggerBoom: hides obj at once, fades it out over 0.2 s, then destroys it.
  void DestroyBoomItem(engine::GameObject* obj);

  // ---- engine ----
  void Configure(const nlohmann::json& j, engine::ContentContext& ctx) override;
  void Start() override;
  void OnDestroy() override;

 private:
  // Set-up step 1: copies levelHardConfig, levelKnifeConfig and totalKnife from a target template.
  bool CopyDifficultyFrom(const std::string& templateName);
  // Set-up step 5: the knives of the chosen layout.
  void SpawnStuckKnives(const LevelVariation& layout);
  engine::SpriteRenderer* sprite() const;
  engine::CircleCollider2D* collider() const;
  bool bursting_ = false;     // RelaseAllKnife has started
  float baseY_ = 0;           // local y the bounce returns to
  engine::TweenRef bounce_;   // the bounce of the last stick
};
