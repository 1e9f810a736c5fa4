#include "app/Modules.h"

#include "app/DataDir.h"
#include "app/autoplay/ReportFigures.h"
#include "app/Services.h"
#include "state/GameManager.h"

#include "engine/audio/Audio.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/audio/SdlMixerDevice.h"
#include "engine/core/Content.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/ArtCache.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Graphics.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/EventSystem.h"

namespace app {

namespace {
// static: the modules the app built for the process; replaced by the next app::BuildModules
ModuleContext g_ctx{};
bool g_renderEnabled = true;
std::unique_ptr<engine::Graphics> g_graphics;
}  // namespace

bool InstallModules(ModuleContext& ctx, std::string& error) {
  g_ctx = ctx;
  auto& hooks = ctx.world->Hooks();

  // Audio: a real device in a window, silence headless (a CI machine has no sound card to open).
  if (ctx.options->headless)
    engine::Audio::Init(std::make_unique<engine::NullAudioDevice>());
  else
    engine::Audio::Init(engine::SdlMixerDevice::OpenOrNull());
  engine::Audio::SetCacheDir(UserCacheDir());
  // Rasterised art is kept next to the sound clips, at the scale the game starts with (a window's, or
  // the headless renderer's smaller one): a warm start reads its first frame's art without librsvg.
  engine::ArtCache::SetDiskCache(UserCacheDir().empty() ? std::string() : UserCacheDir() + "/art");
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

  // The frame modules; each fills its own phase slot, so their order here does not matter (the order
  // of a frame is engine::kFramePhases).
  engine::Input::Install(*ctx.world);
  engine::EventSystem::Install(*ctx.world);
  engine::Physics2D::Install(*ctx.world);
  engine::Tweens::Install(*ctx.world);
  g_graphics = engine::Graphics::Install(*ctx.world, *ctx.renderer, engine::Content::Root());
  if (!g_graphics) {
    error = "the drawing service cannot start";
    return false;
  }
  StartServices(ctx.dataDir);
  return true;
}

void UninstallModules() {
  StopServices();
  g_graphics.reset();
  engine::Tweens::Shutdown();
  engine::Physics2D::Shutdown();
  engine::Content::SetClipChecker(nullptr);
  engine::Audio::Shutdown();
  g_ctx = ModuleContext{};
}

void FeedEvent(const SDL_Event& ev) { engine::Input::Feed(ev); }

void SetRenderEnabled(bool on) {
  g_renderEnabled = on;
  if (g_graphics) g_graphics->SetDrawing(on);
}

nlohmann::json ReportFields() {
  // What any run can tell; the autoplay bot adds its own counts.
  return {{"level", GameManager::Level()},
          {"stage", GameManager::Stage()},
          {"gold", GameManager::Gold()},
          {"money", autoplay::Cents(GameManager::Money())},
          {"sp_level_progress", GameManager::PlayerSpLevelPro()}};
}

}  // namespace app
