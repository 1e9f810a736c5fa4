#include "app/Modules.h"

#include "engine/core/Math.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"

namespace app {

namespace {
ModuleContext g_ctx{};
bool g_renderEnabled = true;
}  // namespace

bool InstallModules(ModuleContext& ctx, std::string& /*error*/) {
  g_ctx = ctx;
  auto& hooks = ctx.world->Hooks();
  engine::Renderer* r = ctx.renderer;
  hooks.render = [r] {
    if (!g_renderEnabled || r->IsNull()) return;
    r->BeginFrame(engine::Color{0.09f, 0.11f, 0.18f, 1});
    r->EndFrame();
  };
  return true;
}

void UninstallModules() { g_ctx = ModuleContext{}; }

void FeedEvent(const SDL_Event&) {}

void SetRenderEnabled(bool on) { g_renderEnabled = on; }

nlohmann::json ReportFields() { return nlohmann::json::object(); }

}  // namespace app
