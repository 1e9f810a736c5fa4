// Test kit of the play controller: a harness world with the frame modules the game scene needs, and a
// content root that is the game's own content with the target templates replaced by small stand-ins
// (a Circle with a known knife count and sprite size, no rewards, no rotation), so that a test knows
// which template a stage used by the spawned target's name.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>

#include "engine/core/Content.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics2D.h"
#include "engine/ui/Button.h"
#include "engine/scene/Canvas.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/EventSystem.h"
#include "gameplay/BalanceBox.h"
#include "gameplay/GamePlayManager.h"
#include "harness/Harness.h"
#include "state/GameHooks.h"
#include "state/GameManager.h"
#include "ads/ADManager.h"
#include "ads/MaxAdsController.h"
#include "platform/MediationSdk.h"
#include "state/PlayerInfo.h"
#include "ui/DialogLayerManager.h"

namespace playtest {

namespace fs = std::filesystem;

// A stand-in target: name kept, `knives` to stick, 320 units wide, nothing on its rim.
inline nlohmann::json FixtureTarget(const std::string& name, int knives, bool boss = false, bool guide = false) {
  return {{"name", name},
          {"tag", "Wood"},
          {"components",
           {{{"type", "SpriteRenderer"}, {"sprite", "wood_target_1"}, {"size", {320, 320}}},
            {{"type", "Circle"}, {"totalKnife", knives}, {"isBoss", boss}, {"isGuide", guide}}}}};
}

// The content root of the tests: links to the game's art, sound and templates, with every target
// template of the game scene replaced by a stand-in. Made once per test program run.
class FixtureContent {
 public:
  static const std::string& Root() {
    static FixtureContent instance;
    return instance.root_;
  }

 private:
  FixtureContent() {
    const fs::path real = VOSTREL_CONTENT_DIR;
    const fs::path root = fs::temp_directory_path() / ("vostrel-play-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "templates");
    fs::create_directories(root / "scenes");
    for (const char* d : {"art", "sound", "tables"}) fs::create_directory_symlink(real / d, root / d);
    for (auto& e : fs::directory_iterator(real / "templates"))
      fs::create_symlink(e.path(), root / "templates" / e.path().filename());
    for (auto& e : fs::directory_iterator(real / "scenes"))
      fs::create_symlink(e.path(), root / "scenes" / e.path().filename());

    // Every template name the game scene's controller lists for a target gets a stand-in.
    const nlohmann::json scene = nlohmann::json::parse(std::ifstream(real / "scenes" / "GameScene.json"));
    const nlohmann::json* gpm = nullptr;
    for (auto& o : scene["objects"])
      if (o.contains("components"))
        for (auto& c : o["components"])
          if (c.value("type", "") == "GamePlayManager") gpm = &c;
    auto name = [](const nlohmann::json& v) { return v.is_string() ? v.get<std::string>() : v.at("template").get<std::string>(); };
    auto write = [&](const std::string& n, const nlohmann::json& node) {
      fs::remove(root / "templates" / (n + ".json"));
      std::ofstream(root / "templates" / (n + ".json")) << node.dump(1);
    };
    if (gpm) {
      for (const char* f : {"circlePrefabs", "pre10StageConfigs", "pre10BossConfigs"})
        for (auto& v : gpm->at(f)) write(name(v), FixtureTarget(name(v), 3));
      for (const char* f : {"BossPrefabs", "BossConfigPrefabs"})
        for (auto& b : gpm->at(f)) write(name(b.at("BossPrefab")), FixtureTarget(name(b.at("BossPrefab")), 3, true));
      // Templates the scene names that the game does not have (yet): plain stand-ins.
      for (const char* f : {"knifePrefab", "goldPrefab", "moneyPrefab", "boomPrefab", "spStarPrefab"}) {
        const std::string n = name(gpm->at(f));
        if (!fs::exists(real / "templates" / (n + ".json"))) write(n, {{"name", n}});
      }
      write(name(gpm->at("GuideCircle")), FixtureTarget(name(gpm->at("GuideCircle")), 3, false, true));
      write(name(gpm->at("GuidBoss")), FixtureTarget(name(gpm->at("GuidBoss")), 3, true, true));
    }
    // The energy dialogs, when the game has none yet: empty dialogs under their names.
    for (const char* n : {"OutOfPower", "OutOfTimesLayer"})
      if (!fs::exists(real / "templates" / (std::string(n) + ".json")))
        write(n, {{"name", n}, {"rect", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"size", {0, 0}}}}});
    if (!fs::exists(real / "templates" / "KnifeIcon.json"))
      write("KnifeIcon", {{"name", "KnifeIcon"}, {"rect", {{"size", {28, 64}}}}});
    root_ = root.string();
  }
  ~FixtureContent() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  std::string root_;
};

// A game scene under test: harness, modules, the fixture content, fresh game state.
class PlayWorld {
 public:
  explicit PlayWorld(bool fixtureTargets = true) {
    previousRoot_ = engine::Content::Root();
    if (fixtureTargets) engine::Content::SetRoot(FixtureContent::Root());
    GameHooks::ClearAll();
    BalanceBox::ClearBalance();
    GameManager::isGameOver = false;
    GameManager::SetPlayerPowerDisplay(GameManager::PlayerPower());
    engine::Input::Install(*h.world);
    engine::EventSystem::Install(*h.world);
    engine::Physics2D::Install(*h.world);
    engine::Tweens::Install(*h.world);
    // The dialog layer of the shell, kept across scene loads as the shell's is.
    engine::GameObject* shell = engine::GameObject::Create("ShellCanvas", nullptr, true);
    shell->AddComponent<engine::Canvas>()->sortingOrder = 10;
    engine::GameObject* layers = engine::GameObject::Create("Dialogs", shell->transform(), true);
    engine::RectTransform* rt = layers->rectTransform();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->sizeDelta = {0, 0};
    layers->AddComponent<DialogLayerManager>();
    engine::DontDestroyOnLoad(shell);
  }
  // The dialog the shell shows now under `name` (null when none).
  engine::GameObject* Dialog(const std::string& name) const {
    DialogLayerManager* dlm = DialogLayerManager::intance.Get();
    if (!dlm) return nullptr;
    for (engine::Transform* c : dlm->transform()->children())
      if (c->gameObject()->name() == name && !c->gameObject()->IsDestroyed()) return c->gameObject();
    return nullptr;
  }
  ~PlayWorld() {
    h.world->ClearScene();
    GameHooks::ClearAll();
    engine::Content::SetRoot(previousRoot_);
  }
  // Loads the game scene now; the controller starts the game on the next frame.
  GamePlayManager* Load(const std::string& scene = "GameScene") {
    std::string error;
    EXPECT_TRUE(h.world->LoadSceneNow(scene, &error)) << error;
    h.Step();
    return GamePlayManager::instance.Get();
  }
  // The name of the target under the spawn point (empty when none).
  std::string TargetName() const {
    GamePlayManager* gm = GamePlayManager::instance.Get();
    if (!gm || !gm->circleSpawnPoint || gm->circleSpawnPoint->childCount() == 0) return {};
    return gm->circleSpawnPoint->GetChild(gm->circleSpawnPoint->childCount() - 1)->gameObject()->name();
  }

  engine::test::Harness h;

 private:
  std::string previousRoot_;
};

// ---- rewarded videos: a scripted mediation SDK with a video always ready ----
class ScriptedMediation : public MediationSdk {
 public:
  void SetListener(MediationListener l) override { listener = std::move(l); }
  void SetUserId(const std::string&) override {}
  void SetVerboseLogging(bool) override {}
  void SetSdkKey(const std::string&) override {}
  void InitializeSdk() override {
    if (listener.OnSdkInitialized) listener.OnSdkInitialized();
  }
  void LoadRewardedAd(const std::string& unit) override {
    if (listener.OnRewardedAdLoaded) listener.OnRewardedAdLoaded(unit, Info(unit));
  }
  bool IsRewardedAdReady(const std::string&) override { return true; }
  void ShowRewardedAd(const std::string& unit, const std::string& placement) override {
    showing = unit;
    lastPlacement = placement;
    ++shown;
  }
  void LoadInterstitial(const std::string&) override {}
  bool IsInterstitialReady(const std::string&) override { return false; }
  void ShowInterstitial(const std::string&, const std::string&) override {}

  // The video on screen ends: watched to its reward, or closed early.
  void Finish(bool rewarded) {
    const std::string unit = showing;
    showing.clear();
    if (rewarded && listener.OnRewardedAdReceivedReward) listener.OnRewardedAdReceivedReward(unit, "1", Info(unit));
    if (listener.OnRewardedAdHidden) listener.OnRewardedAdHidden(unit, Info(unit));
  }
  static MediationAdInfo Info(const std::string& unit) { return {unit, "Scripted", 0.01, ""}; }

  MediationListener listener;
  std::string showing;
  std::string lastPlacement;
  int shown = 0;
};

// The ad manager over the scripted SDK, for one test.
class Ads {
 public:
  Ads() : sdk(std::make_shared<ScriptedMediation>()) {
    ADManager::ResetForTests();
    MediationSdk::Install(sdk);
    MaxAdsController::Instance()->InitMaxAds("reward-unit", "inters-unit");
  }
  ~Ads() {
    MediationSdk::Install(nullptr);
    ADManager::ResetForTests();
  }
  // The rewarded video now on screen ends (watched to its reward or closed early).
  void Finish(bool rewarded) { sdk->Finish(rewarded); }
  bool Showing() const { return !sdk->showing.empty(); }
  std::shared_ptr<ScriptedMediation> sdk;
};

}  // namespace playtest
