// Modules: the engine modules and game services the app switches on, in order, and off again.
// Everything the frame loop needs beyond the World itself is wired here, so main and App stay small.
#pragma once
#include <SDL_events.h>

#include <nlohmann/json.hpp>
#include <string>

#include "app/Options.h"

namespace engine {
class World;
class Renderer;
}  // namespace engine

namespace app {

struct ModuleContext {
  engine::World* world;
  engine::Renderer* renderer;
  const Options* options;
  std::string dataDir;
};

// Installs the modules' frame hooks and services. Returns false with `error` on a content error.
bool InstallModules(ModuleContext& ctx, std::string& error);
// Reverse order of installation.
void UninstallModules();
// One window event for the input module.
void FeedEvent(const SDL_Event& ev);
// Lets the loop skip drawing on frames nobody sees (headless --fast).
void SetRenderEnabled(bool on);
// Game facts for the --report file (levels, balances, ...); the app adds frames and times.
nlohmann::json ReportFields();

}  // namespace app
