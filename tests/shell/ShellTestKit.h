// Shared set-up for the shell and UI-helper suites: a harness World with every game hook and event
// channel empty, a scratch content folder the test writes templates and scenes into (removed afterwards),
// captured log lines and a recorder of analytics events.
#pragma once
#include "app/ProcessState.h"
#include "harness/LogCapture.h"
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/scene/Screen.h"
#include "engine/ui/EventSystem.h"
#include "harness/Harness.h"
#include "native/Platform.h"
#include "state/GameHooks.h"
#include "foundation/EventCenter.h"

namespace shelltest {

using json = nlohmann::json;

// A content folder of the test's own, under the system's temporary directory.
class ScratchContent {
 public:
  ScratchContent() {
    static int serial = 0;
    dir_ = std::filesystem::temp_directory_path() /
           ("vostrel-shell-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    std::filesystem::create_directories(dir_ / "templates");
    std::filesystem::create_directories(dir_ / "scenes");
    std::filesystem::create_directories(dir_ / "art");
  }
  ~ScratchContent() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  void Write(const std::string& relative, const json& j) const {
    std::error_code ec;
    std::filesystem::remove(dir_ / relative, ec);  // a link to the game's file is replaced, not written through
    std::ofstream(dir_ / relative) << j.dump(1);
  }
  void Template(const std::string& name, const json& node) const { Write("templates/" + name + ".json", node); }
  // Makes this folder a copy of the game's content (links to its files), so a test can run the real
  // scenes and templates and still replace single files (Write over a link replaces the link).
  void MirrorGameContent() const {
    const std::filesystem::path game = engine::Content::Root();
    for (const auto& e : std::filesystem::recursive_directory_iterator(game)) {
      const auto rel = std::filesystem::relative(e.path(), game);
      if (e.is_directory())
        std::filesystem::create_directories(dir_ / rel);
      else if (!std::filesystem::exists(dir_ / rel))  // files the test wrote first stay
        std::filesystem::create_symlink(e.path(), dir_ / rel);
    }
  }
  void Scene(const std::string& name, const json& objects) const {
    Write("scenes/" + name + ".json", json{{"objects", objects}});
  }
  std::string Dir() const { return dir_.string(); }

 private:
  std::filesystem::path dir_;
};

using engine::test::LogCapture;  // log lines for the life of the object

// Analytics events in the order sent.
struct EventLog {
  std::vector<std::string> names;
  EventLog() {
    Platform::ClearSinks();
    Platform::AddEventSink([this](const std::string& n) { names.push_back(n); });
  }
  ~EventLog() { Platform::ClearSinks(); }
};

// A UI node anchored at its parent's centre.
inline json Ui(const std::string& name, json components = json::array(), json children = json::array(),
               json rect = json::object()) {
  return {{"name", name}, {"rect", rect}, {"components", components}, {"children", children}};
}
// A UI node stretched over its parent.
inline json Stretch(const std::string& name, json components = json::array(), json children = json::array()) {
  return Ui(name, components, children, {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"size", {0, 0}}});
}

class ShellWorld : public ::testing::Test {
 protected:
  ShellWorld() : prevRoot_(engine::Content::Root()) {
    engine::Log::EnableStderr(false);
  }
  ~ShellWorld() override {
    if (input_) {
      engine::Input::Reset();
      engine::EventSystem::Reset();
    }
    engine::Content::SetRoot(prevRoot_);
    app::ResetProcessState();  // before the world goes: no hook or handler reads this fixture
  }
  // Switches content to the scratch folder (after the test wrote what it needs there, or before).
  void UseScratch() {
    engine::Content::SetRoot(scratch.Dir());
    engine::Content::ClearCache();
  }
  engine::GameObject* Build(const json& node) { return engine::Content::BuildNode(node, nullptr, "inline"); }
  // Pointer input and the UI event system on the harness world (taps in canvas units).
  void InstallInput() {
    input_ = true;
    engine::Screen::Reset();
    engine::Input::Install(*h.world);
    engine::EventSystem::Install(*h.world);
  }
  // Down this frame, up the next: two frames.
  void Tap(engine::Vec2 canvas) {
    engine::Input::InjectTapCanvas(canvas);
    h.Step(2);
  }

  ScratchContent scratch;
  engine::test::Harness h;

 private:
  std::string prevRoot_;
  bool input_ = false;
};

}  // namespace shelltest
