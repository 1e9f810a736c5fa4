// A play field in miniature for the target and knife tests: the harness world with physics and tweens,
// the game's own content (knife, pickups, particles), a play controller holding only the fields the
// target and the knives read (its object stays inactive so none of its own play runs), a knife counter,
// a launch point and a target built from an inline fixture.
#pragma once
#include "engine/store/PlayerPrefs.h"
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/ProcessState.h"
#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Physics2D.h"
#include "engine/tween/Tweens.h"
#include "gameplay/Circle.h"
#include "gameplay/GamePlayManager.h"
#include "gameplay/Knife.h"
#include "gameplay/KnifeCounter.h"
#include "gameplay/RandomController.h"
#include "harness/Harness.h"
#include "state/GameHooks.h"
#include "state/GameManager.h"
#include "state/PlayerInfo.h"

namespace circle_test {

using json = nlohmann::json;

// A rotation step for inline target fixtures: linear unless a curve is given.
inline json Step(float time, float z) { return {{"time", time}, {"z", z}, {"curve", {{0, 0, 1, 1}, {1, 1, 1, 1}}}}; }

class TargetWorld : public ::testing::Test {
 protected:
  engine::test::Harness h;
  std::string prevRoot = engine::Content::Root();
  std::vector<LevelData> levels = std::vector<LevelData>(1, LevelData{});  // 5 stages, 3 lives
  GamePlayManager* gm = nullptr;
  engine::GameObject* spawn = nullptr;   // the circleSpawnPoint
  engine::GameObject* launch = nullptr;  // the launch point
  engine::GameObject* rubbish = nullptr;
  KnifeCounter* counter = nullptr;

  void SetUp() override {
    engine::Content::SetRoot(VOSTREL_CONTENT_DIR);
    GameHooks::playSession->LevelStages = [this]() -> const std::vector<LevelData>& { return levels; };
    engine::Physics2D::Install(*h.world);
    engine::Tweens::Install(*h.world);
    GameManager::SetLevel(2);
    GameManager::SetStage(1);
    GameManager::SetCurrentLife(3);
    GameManager::SetMoney(0);
    engine::PlayerPrefs::SetFloat("Player_Money", 0);

    engine::GameObject* gmObj = engine::GameObject::Create("GamePlay");
    gmObj->SetActive(false);
    gm = gmObj->AddComponent<GamePlayManager>();
    GamePlayManager::instance = gm;
    gm->knifePrefab = "Knife";
    gm->goldPrefab = "GoldItem";
    gm->moneyPrefab = "MoneyItem";
    gm->boomPrefab = "BoomItem";
    gm->spStarPrefab = "StarItem";
    gm->circleRewardConfigs.resize(3);  // three bands, no rewards unless a test fills them
    gm->bossRewardConfigs.resize(3);
    spawn = engine::GameObject::Create("CircleSpawnPoint");
    spawn->transform()->localPosition = {0, 200};
    gm->circleSpawnPoint = spawn->transform();
    launch = engine::GameObject::Create("KnifeSpawnPoint");
    launch->transform()->localPosition = {0, -400};
    gm->KnifeSpawnPoint = launch->transform();
    rubbish = engine::GameObject::Create("Rubbish");
    gm->rubbishCenter = rubbish;

    engine::GameObject* counterObj = engine::GameObject::Create("KnifeCounter");
    counter = counterObj->AddComponent<KnifeCounter>();
    counter->knifeIcon = "KnifeIcon";
    engine::GameObject::Create("RandomController")->AddComponent<RandomController>();
  }

  void TearDown() override {
    app::ResetProcessState();  // before the world goes: no hook reads this fixture's levels
    engine::Content::SetRoot(prevRoot);
  }

  // A target with the given Circle fields (a 154-unit rim), made the current one, set up by one frame.
  Circle* MakeTarget(json circleFields, bool runStart = true) {
    circleFields["type"] = "Circle";
    json node = {{"name", "Target"},
                 {"tag", "Wood"},
                 {"components",
                  {{{"type", "SpriteRenderer"}, {"sprite", "wood_target_1"}, {"sortingOrder", 10}},
                   {{"type", "Rigidbody2D"}, {"bodyType", "Kinematic"}},
                   {{"type", "CircleCollider2D"}, {"radius", 154}},
                   circleFields}}};
    engine::GameObject* go = engine::Content::BuildNode(node, spawn->transform(), "test target");
    Circle* c = go->GetComponent<Circle>();
    gm->currentCircle = c;
    if (runStart) h.Step();
    return c;
  }

  // What the play controller's knife supply does once the launch point is empty.
  Knife* Load() {
    gm->totalSpawnKnife += 1;
    engine::GameObject* go = engine::Instantiate("Knife", launch->transform());
    go->transform()->localScale = {0.55f, 0.55f};
    return go->GetComponent<Knife>();
  }

  // What the play controller does on a tap: dims the used knives, then throws.
  void Throw(Knife* k) {
    counter->setHitedKnife(gm->totalSpawnKnife);
    k->ThrowKnife();
  }

  // Steps until `pred` holds (at most `maxFrames`); the frames taken, or -1.
  template <class Pred>
  int StepUntil(Pred pred, int maxFrames = 180) {
    for (int i = 0; i < maxFrames; ++i) {
      h.Step();
      if (pred()) return i + 1;
    }
    return -1;
  }

  // The number of icons drawn in the used colour.
  int Dimmed() const {
    int n = 0;
    for (int i = 0; i < static_cast<int>(counter->iconList.size()); ++i)
      if (counter->IconColor(i) == counter->deactiveColor) ++n;
    return n;
  }
};

}  // namespace circle_test
