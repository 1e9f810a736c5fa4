// EnergyFixture: a harness world for the energy widget and dialogs.
//
// - A content root of the test's own that holds the game's art, sound, templates and text table and
//   stand-in scenes named "HomeScene", "GameScene" and "Elsewhere" (an empty object each), so rules that
//   depend on the active scene run without the real screens.
// - A persistent dialog root carrying the DialogLayerManager, as the shell has (dialogs are made there).
// - The text table loaded, every state hook and event channel empty, analytics events recorded, the ad
//   facade reset with its debug shortcut off.
// - Widget(): the energy widget built from a small node (figure, countdown, filled bar, add button).
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/ProcessState.h"
#include "ads/ADManager.h"
#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/UIImage.h"
#include "engine/scene/UIText.h"
#include "engine/ui/Button.h"
#include "gameplay/OutOfPowerLayer.h"
#include "harness/Harness.h"
#include "native/Platform.h"
#include "state/G_Configs.h"
#include "state/GameConst.h"
#include "state/GameHooks.h"
#include "state/GameManager.h"
#include "state/PlayerInfo.h"
#include "state/PowerTimeManager.h"
#include "ui/DialogLayerManager.h"
#include "foundation/EventCenter.h"
#include "foundation/GameTools.h"
#include "ui/LanguageManager.h"

namespace energytest {

using json = nlohmann::json;

// 2026-01-01 00:00:00 UTC (a UTC+8 day runs until 16:00 UTC).
constexpr int64_t kNow = 1767225600;

// The game's content with stand-in scenes, as the content root for the life of the object.
class StandInContent {
 public:
  StandInContent() {
    static int serial = 0;
    real_ = engine::Content::Root();
    dir_ = std::filesystem::temp_directory_path() /
           ("vostrel-energy-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    std::filesystem::create_directories(dir_ / "scenes");
    for (const char* d : {"art", "sound", "templates", "CSV", "tables"})
      if (std::filesystem::exists(std::filesystem::path(real_) / d))
        std::filesystem::create_directory_symlink(std::filesystem::path(real_) / d, dir_ / d);
    for (const char* s : {"HomeScene", "GameScene", "Elsewhere"})
      std::ofstream(dir_ / "scenes" / (std::string(s) + ".json")) << json{{"objects", {{{"name", s}}}}}.dump();
    engine::Content::SetRoot(dir_.string());
    engine::Content::ClearCache();
  }
  ~StandInContent() {
    engine::Content::SetRoot(real_);
    engine::Content::ClearCache();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  StandInContent(const StandInContent&) = delete;
  StandInContent& operator=(const StandInContent&) = delete;

 private:
  std::string real_;
  std::filesystem::path dir_;
};

class EnergyFixture : public ::testing::Test {
 protected:
  EnergyFixture() : h(kNow) {
    engine::Log::EnableStderr(false);
    engine::Log::SetSink([this](engine::LogLevel, const std::string& l) { logLines.push_back(l); });
    GameHooks::energyDialogs = {this, &OutOfPowerLayer::OpenDialog};  // as the shell binds it
    GameManager::SetPlayerPowerDisplay(0);
    Platform::AddEventSink([this](const std::string& e) { events.push_back(e); });
    LanguageManager::Instance()->Setup();
    engine::GameObject* dialogs = engine::GameObject::Create("Dialogs", nullptr, true);
    dialogs->AddComponent<DialogLayerManager>();
    LoadScene("HomeScene");
  }
  ~EnergyFixture() override {
    h.world.reset();
    app::ResetProcessState();  // no sink or hook reads this fixture once it goes
    engine::Log::SetSink(nullptr);
    engine::Log::EnableStderr(true);
  }

  void LoadScene(const std::string& name) { ASSERT_TRUE(h.world->LoadSceneNow(name)) << name; }

  // The widget as the top bar carries it, under a persistent object so it outlives scene loads.
  PowerTimeManager* Widget() {
    auto box = [](const char* name, json comps) {
      return json{{"name", name}, {"rect", {{"size", {100, 40}}}}, {"components", comps}};
    };
    json node = {
        {"name", "PlayerPower"},
        {"rect", {{"size", {236, 50}}}},
        {"components",
         {{{"type", "PowerTimeManager"},
           {"timeText", {{"path", "./Time"}}},
           {"powerNums", {{"path", "./Nums"}}},
           {"powerBar", {{"path", "./Bar"}}},
           {"btnAddPower", {{"path", "./Add"}}}}}},
        {"children",
         {box("Nums", {{{"type", "Text"}, {"text", "?"}}}),
          box("Time", {{{"type", "Text"}, {"text", "?"}}}),
          box("Bar", {{{"type", "Image"}, {"imageType", "filled"}, {"fillMethod", "horizontal"}, {"fillAmount", 0.5}}}),
          box("Add", {{{"type", "Image"}}, {{"type", "Button"}}})}}};
    engine::GameObject* go = engine::Content::BuildNode(node, nullptr, "energy fixture");
    engine::DontDestroyOnLoad(go);
    return go->GetComponent<PowerTimeManager>();
  }

  // What the widget shows.
  static std::string Figure(PowerTimeManager* w) { return w->powerNums->text; }
  static bool CountdownShown(PowerTimeManager* w) { return w->timeText->gameObject()->activeSelf(); }
  static std::string Countdown(PowerTimeManager* w) { return CountdownShown(w) ? w->timeText->text : "hidden"; }
  static float Bar(PowerTimeManager* w) { return w->powerBar->fillAmount; }
  static bool AddShown(PowerTimeManager* w) { return w->btnAddPower->gameObject()->activeSelf(); }

  // The open dialog of that name under the dialog root (null when none).
  engine::GameObject* OpenDialog(const std::string& name) const {
    DialogLayerManager* d = DialogLayerManager::intance.Get();
    if (!d) return nullptr;
    for (engine::Transform* c : d->transform()->children())
      if (c->gameObject()->name() == name && !c->gameObject()->IsDestroyed()) return c->gameObject();
    return nullptr;
  }
  int DialogCount() const {
    DialogLayerManager* d = DialogLayerManager::intance.Get();
    int n = 0;
    if (d)
      for (engine::Transform* c : d->transform()->children()) n += !c->gameObject()->IsDestroyed();
    return n;
  }

  // Energy as play leaves it: below the cap, the recovery clock was stamped when it first dropped (here:
  // now). Without a stamp the recovery loop would refill to the cap at once.
  void SetEnergy(int stored, int shown) {
    if (stored < G_Configs::MaxPlayerPower) PlayerInfo::SetRevocerStartTime(static_cast<int>(GameTools::GetCurrentTimestamp()));
    GameManager::SetPlayerPower(stored);
    GameManager::SetPlayerPowerDisplay(shown);
  }

  // Energy videos watched today (the day's counter), set directly.
  static void WatchedToday(int n) {
    while (PlayerInfo::GetCurrentDayVideoTimes() < n) PlayerInfo::AddCurrentDayVideoTimes();
  }
  bool Sent(const std::string& e) const { return std::find(events.begin(), events.end(), e) != events.end(); }

  StandInContent content;
  engine::test::Harness h;
  std::vector<std::string> events;
  std::vector<std::string> logLines;
};

}  // namespace energytest
