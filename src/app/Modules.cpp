#include "app/Modules.h"

#include "engine/audio/Audio.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/audio/SdlMixerDevice.h"
#include "engine/core/Content.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"

namespace app {

namespace {
ModuleContext g_ctx{};
bool g_renderEnabled = true;
}  // namespace

bool InstallModules(ModuleContext& ctx, std::string& error) {
  g_ctx = ctx;
  auto& hooks = ctx.world->Hooks();

  // Audio: a real device in a window, silence headless (a CI machine has no sound card to open).
  if (ctx.options->headless)
    engine::Audio::Init(std::make_unique<engine::NullAudioDevice>());
  else
    engine::Audio::Init(engine::SdlMixerDevice::OpenOrNull());
  if (!engine::Audio::LoadClipsInBackground(engine::Content::Root())) {
    error = "content: sound/: the sound clips cannot be loaded (see the log line above)";
    return false;
  }
  engine::Content::SetClipChecker([](const std::string& n) {
    return engine::Audio::HasClip(n) || engine::Audio::HasMusic(n);
  });
  auto prevEnd = hooks.endOfFrame;
  hooks.endOfFrame = [prevEnd] {
    if (prevEnd) prevEnd();
    engine::Audio::Update(engine::Time::unscaledDeltaTime());
  };

  engine::Renderer* r = ctx.renderer;
  hooks.render = [r] {
    if (!g_renderEnabled || r->IsNull()) return;
    r->BeginFrame(engine::Color{0.09f, 0.11f, 0.18f, 1});
    r->EndFrame();
  };
  return true;
}

void UninstallModules() {
  engine::Content::SetClipChecker(nullptr);
  engine::Audio::Shutdown();
  g_ctx = ModuleContext{};
}

void FeedEvent(const SDL_Event&) {}

void SetRenderEnabled(bool on) { g_renderEnabled = on; }

nlohmann::json ReportFields() { return nlohmann::json::object(); }

}  // namespace app
