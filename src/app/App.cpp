// App: start-up, the frame loop and shut-down.
//   Start    data dir, log file, settings, store, clock/random, renderer, engine modules, first scene
//   Loop     events -> World::Step -> pacing (window: 60 fps cap; headless: real time unless --fast)
//   Shutdown screenshot, report, modules down, store closed
#include "app/App.h"

#include <SDL.h>
#include <signal.h>

#include <atomic>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "app/DataDir.h"
#include "foundation/GameTools.h"
#include "app/ContentCheck.h"
#include "app/DataDirLock.h"
#include "app/StoreCheck.h"
#include "app/HookCheck.h"
#include "app/ProcessState.h"
#include "engine/audio/Audio.h"
#include "engine/audio/NullAudioDevice.h"
#include "app/autoplay/Autoplay.h"
#include "app/Modules.h"
#include "app/Services.h"
#include "app/Session.h"
#include "engine/record/Recording.h"
#include "shell/GeneralFunction.h"
#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/random/Random.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Graphics.h"
#include "engine/store/PlayerPrefs.h"
#include "engine/time/Clock.h"
#include "platform/StandinHost.h"
#include "ui/LanguageManager.h"
#include "ui/Toast.h"

namespace app {

namespace {
constexpr int kRefW = 720, kRefH = 1280;
constexpr float kFrame = 1.0f / 60.0f;

double MonotonicSeconds() {
  return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
}

// The process's resident memory now, in KiB (VmRSS of /proc/self/status); -1 where it cannot be read.
long ResidentKib() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

bool HaveDisplay() {
  const char* d = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (d && *d) || (w && *w);
}
}  // namespace

App::App(Options o) : opt_(std::move(o)), processStart_(MonotonicSeconds()) {}
App::~App() { Shutdown(); }

bool App::Start(std::string& error) {
  // A new game starts from a fresh process's state, also when it is not the first game of the process.
  ResetProcessState();
  // A replay takes its options from the recording and a data dir of its own.
  if (!session_.PrepareReplay(opt_, error)) return false;
  if (!PrepareDataDir(opt_.dataDir, dataDir_, error)) return false;
  error = PrepareCacheDir();
  if (!error.empty()) return false;
  // Before anything in the folder is touched (the log file included): a second copy changes nothing.
  if (!dataDirLock_.Acquire(dataDir_, error)) return false;
  engine::Log::SetFile(dataDir_ + "/vostrel.log");
  engine::Log::EnableDebug(opt_.verbose);
  if (!engine::Settings::Load(opt_.settings, &error)) return false;
  if (engine::Settings::GetBool("IsDebug", false)) engine::Log::EnableDebug(true);
  engine::Log::Info("settings: " + engine::Settings::Describe());
  if (!opt_.contentDir.empty()) engine::Content::SetRoot(opt_.contentDir);
  if (!engine::Content::Exists("game.json")) {
    error = "content folder " + engine::Content::Root() + " has no game.json";
    return false;
  }
  if (!session_.CheckReplay(error)) return false;
  // All content once, before play: a broken folder is refused before the first scene, not in the middle
  // of a level. A folder that passed at an earlier start and has not changed since is not read again.
  // Its slow half runs while the store, the renderer and the modules are made.
  const std::string cache = UserCacheDir();
  ContentCheckRun contentCheck(cache.empty() ? std::string() : cache + "/content-checked");

  // A window records its session by default (into the data dir); --record FILE records any run.
  const bool willRecord = !opt_.record.empty() || (opt_.replay.empty() && !opt_.headless && HaveDisplay());
  session_.InstallSources(opt_, willRecord);

  std::string moved = engine::PlayerPrefs::Open(dataDir_ + "/prefs.db");
  if (!engine::PlayerPrefs::IsOpen()) {
    error = "the preference store " + dataDir_ + "/prefs.db cannot be opened";
    return false;
  }
  (void)moved;  // the store logs where a corrupt file went
  // Crash testing (tests/e2e): the run dies right after that commit of the store, as a killed phone app.
  if (!session_.RestoreStore(dataDir_, error)) return false;
  if (const int64_t n = engine::Settings::GetInt("killAfterCommit", 0); n > 0)
    engine::PlayerPrefs::KillAfterCommit(n, engine::Settings::GetString("killAfterCommitWith", ""));

  // Renderer: a window when asked and possible; otherwise headless (software) or null.
  if (!opt_.headless) {
    if (!HaveDisplay()) {
      std::printf("No display found: running headless instead.\n");
      opt_.headless = true;
    }
  }
  // A replay draws at the size the recorded window had: the layout, and so the game, depends on it.
  const int outW = session_.ReplayWidth() > 0 ? session_.ReplayWidth() : 0;
  const int outH = session_.ReplayHeight() > 0 ? session_.ReplayHeight() : 0;
  if (opt_.nullRender || (outW > 0 && opt_.headless && opt_.screenshot.empty())) {
    renderer_ = engine::CreateNullRenderer(outW > 0 ? outW : kRefW, outH > 0 ? outH : kRefH);
  } else if (opt_.headless) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    renderer_ = engine::CreateHeadlessRenderer(outW > 0 ? outW : kRefW / 2, outH > 0 ? outH : kRefH / 2);
  } else {
    renderer_ = engine::CreateWindowRenderer("Vostrel", outW > 0 ? outW : opt_.width, outH > 0 ? outH : opt_.height, true);
    windowed_ = renderer_ != nullptr;
    if (!renderer_) {
      engine::Log::Warn("no window could be opened; running headless");
      opt_.headless = true;
      renderer_ = engine::CreateHeadlessRenderer(kRefW / 2, kRefH / 2);
    }
  }
  if (!renderer_) {
    error = "no renderer could be created";
    return false;
  }

  // Seeded and fast headless runs take every outside answer on the game clock: no stand-in thread, so
  // the frame an answer lands on depends on the game alone. A real-time unseeded run keeps the phone's
  // way; a replay does as its session did.
  const bool gameClock = opt_.replay.empty() ? opt_.seed.has_value() || (opt_.headless && opt_.fast)
                                             : session_.ReplayGameClock();
  StandinHost::SetAnswersOnGameClock(gameClock);
  if (!opt_.replay.empty() && (renderer_->Width() != outW || renderer_->Height() != outH))
    engine::Log::Warn("replay: the output is " + std::to_string(renderer_->Width()) + "x" +
                      std::to_string(renderer_->Height()) + ", the recorded one " + std::to_string(outW) + "x" +
                      std::to_string(outH) + "; the replay may differ");
  if (willRecord || !opt_.replay.empty()) session_.BeginRecording(opt_, dataDir_, *renderer_, gameClock);

  world_ = std::make_unique<engine::World>();
  world_->SetRenderer(renderer_.get());
  ModuleContext mc{world_.get(), renderer_.get(), &opt_, dataDir_};
  if (!InstallModules(mc, error)) return false;
  // The scenes and templates are built once the clip names are known (the modules are installed).
  error = contentCheck.Finish();
  if (!error.empty()) return false;

  // The player's language, before the first scene: its labels are filled from the table as they appear.
  const std::string language = engine::Settings::GetString("language", "IND");
  if (!LanguageManager::SetStartLanguage(language)) {
    error = "settings: language: \"" + language.substr(0, 40) + "\" is neither \"IND\" nor \"EN\"";
    return false;
  }
  if (LanguageManager* lm = LanguageManager::Instance()) lm->Setup();

  std::string first = opt_.scene;
  if (first.empty()) {
    try {
      const auto& g = engine::Content::Json("game.json");
      first = g.value("firstScene", std::string());
    } catch (const engine::ContentError& e) {
      error = e.what();
      return false;
    }
  }
  if (first.empty()) {
    error = "content: game.json: firstScene: missing";
    return false;
  }
  StartServicesBeforeScene(first);
  // The load logs its content error; the caller prints it once as the program's own line.
  engine::Log::EnableStderr(false);
  bool loaded = world_->LoadSceneNow(first, &error);
  engine::Log::EnableStderr(true);
  if (!loaded) return false;
  // The first frame's art is drawn on worker threads while the frame is built: the scene's now, the
  // shell's once it is made.
  if (engine::Graphics* g = engine::Graphics::Current()) g->PrefetchSceneArt();
  // A run started in a later scene (--scene) gets the shell the loading scene would have left it.
  if (!GeneralFunction::intance && !engine::Instantiate("Shell")) {
    error = "content: templates/Shell.json: the shell cannot be made (see the log)";
    return false;
  }
  if (opt_.autoplay) {
    autoplay::Skill skill;
    const bool skilled = autoplay::SkillByName(opt_.botSkill, skill);
    autoplay::Bot::Install(*world_, opt_.botAds, skilled ? &skill : nullptr, opt_.seed.value_or(0));
  }
  if (engine::Graphics* g = engine::Graphics::Current()) g->PrefetchSceneArt();
  return true;
}

namespace {
// Set by SIGTERM, SIGHUP or SIGINT: the loop ends as when the window is closed (store committed, report
// written, exit 0). Only a flag is touched in the handler.
// static: a flag the signal handler may write; holds no game state
volatile sig_atomic_t g_stopSignal = 0;
void OnStopSignal(int sig) { g_stopSignal = sig; }

void InstallStopSignals() {
  struct sigaction sa = {};
  sa.sa_handler = &OnStopSignal;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) ::sigaction(sig, &sa, nullptr);
}
}  // namespace

void App::Loop() {
  InstallStopSignals();  // after SDL's start, which installs its own for two of them
  const double wallStart = MonotonicSeconds();
  double next = wallStart;
  const bool realTime = windowed_ || !opt_.fast;
  const int64_t frameLimit = opt_.frames >= 0 ? opt_.frames
                             : opt_.seconds >= 0 ? static_cast<int64_t>(opt_.seconds * 60.0 + 0.5)
                                                 : -1;
  const bool replaying = !opt_.replay.empty();
  bool firstFrame = true;
  while (!world_->QuitRequested() && world_->ContentFault().empty()) {
    if (g_stopSignal) {
      engine::Log::Info(std::string("signal ") + std::to_string(g_stopSignal) + ": closing as the window would");
      break;
    }
    if (frameLimit >= 0 && frames_ >= frameLimit) break;
    SDL_Event ev;
    while (windowed_ && SDL_PollEvent(&ev)) {
      if (ev.type == SDL_QUIT) world_->Quit();
      if (ev.type == SDL_WINDOWEVENT) {
        if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) world_->SetFocus(true);
        if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) world_->SetFocus(false);
        // Unchanged frames are not presented again; a window shown again or resized needs one.
        if (ev.window.event == SDL_WINDOWEVENT_EXPOSED || ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            ev.window.event == SDL_WINDOWEVENT_RESTORED)
          if (auto* g = engine::Graphics::Current()) g->Invalidate();
      }
      // A replay's inputs are the recorded ones; the window's own are not the session's.
      if (!replaying) FeedEvent(ev);
    }
    // Headless --fast runs draw only the last frame (the screenshot); everything else is simulated.
    bool last = frameLimit >= 0 && frames_ + 1 >= frameLimit;
    SetRenderEnabled(!opt_.headless || !opt_.fast || last || opt_.nullRender);
    session_.BeforeStep(frames_, *renderer_);
    if (frames_ == opt_.crashAtFrame) {
      engine::Log::Error("crash knob: ending the run with SIGSEGV at frame " + std::to_string(frames_));
      std::raise(SIGSEGV);
    }
    world_->Step(kFrame);
    if (!session_.AfterStep(frames_)) {
      diverged_ = true;
      ++frames_;
      break;
    }
    ++frames_;
    if (frames_ % 120 == 0) WatchStore();
    if (frames_ % 60 == 0) GameTools::WatchDay();  // a day that begins in play reopens the daily rewards
    simSeconds_ += kFrame;
    CheckHooks();
    if (!hookError_.empty()) break;
    if (firstFrame) {
      firstFrame = false;
      startupMs_ = (MonotonicSeconds() - processStart_) * 1000.0;
      engine::Log::Info("first frame " + std::to_string(static_cast<int>(startupMs_ + 0.5)) + " ms after start");
    }
    if (realTime) {
      next += kFrame;
      double now = MonotonicSeconds();
      if (next > now)
        std::this_thread::sleep_for(std::chrono::duration<double>(next - now));
      else if (now - next > 0.25)
        next = now;  // a long stall: don't try to catch up
    }
  }
  wallSeconds_ = MonotonicSeconds() - wallStart;
}

void App::CheckHooks() {
  if (frames_ == 1) hookError_ = MissingHooksLine(GameHooks::Scope::Process);
  const std::string& scene = world_->ActiveSceneName();
  if (hookError_.empty() && scene != checkedScene_ && scene == "GameScene")
    hookError_ = MissingHooksLine(GameHooks::Scope::GameScene);
  checkedScene_ = scene;
}

void App::WatchStore() {
  if (!engine::PlayerPrefs::FileUnavailable()) return;
  if (engine::PlayerPrefs::RetryOpen()) return;
  // While it lasts the player is told, every few seconds, that progress is not being kept.
  if (frames_ % 600 != 0) return;
  LanguageManager* lm = LanguageManager::Instance();
  std::string text = lm ? lm->GetTextWithKey("string_cannot_save") : std::string();
  if (text.empty() || text == "string_cannot_save") text = "Progres tidak dapat disimpan saat ini";
  Toast::ShowMessage(text, 3.0f);
}

int App::CheckContentOnly() {
  if (!opt_.contentDir.empty()) engine::Content::SetRoot(opt_.contentDir);
  std::string error;
  if (!engine::Content::Exists("game.json")) {
    error = "content folder " + engine::Content::Root() + " has no game.json";
  } else {
    // Only what building content needs: a world to build in and the sound tables (clip names).
    engine::PlayerPrefs::OpenInMemory();
    engine::World world;
    engine::Audio::Init(std::make_unique<engine::NullAudioDevice>());
    if (!engine::Audio::LoadClipsInBackground(engine::Content::Root())) {
      error = "content: sound/: the sound clips cannot be loaded (see the log line above)";
    } else {
      engine::Content::SetClipChecker([](const std::string& n) {
        return engine::Audio::HasClip(n) || engine::Audio::HasMusic(n);
      });
      engine::Log::EnableStderr(false);  // the one line below says it
      error = CheckContent();
      engine::Log::EnableStderr(true);
      engine::Content::SetClipChecker(nullptr);
    }
    engine::Audio::Shutdown();
    engine::PlayerPrefs::Close();
  }
  if (!error.empty()) {
    std::fprintf(stderr, "vostrel: %s\n", error.c_str());
    return 2;
  }
  std::printf("content: ok (%s)\n", engine::Content::Root().c_str());
  return 0;
}

int App::Run() {
  if (opt_.checkContent) return CheckContentOnly();
  if (!opt_.checkStore.empty()) return CheckStoreOnly(opt_.checkStore);
  std::string error;
  if (!Start(error)) {
    std::fprintf(stderr, "vostrel: %s\n", error.c_str());
    return 2;  // every start-up failure: one line, exit code 2
  }
  Loop();
  // Broken content met in play ends the run like the start-up check: one line, exit code 2 (so does a
  // hook nobody filled).
  const std::string fault = !world_->ContentFault().empty() ? world_->ContentFault() : hookError_;
  if (!fault.empty()) {
    std::fprintf(stderr, "vostrel: %s\n", fault.c_str());
    Shutdown();
    return 2;
  }
  int code = 0;
  if (diverged_) {
    code = 1;  // the line naming the frame is out
    engine::Recording::Finish(false);
  } else if (!session_.Finish(frames_, true)) {
    code = 1;
  }
  if (!opt_.screenshot.empty()) {
    if (renderer_->IsNull()) {
      engine::Log::Warn("--screenshot with --null-render: nothing is drawn, no screenshot written");
    } else if (renderer_->SaveScreenshot(opt_.screenshot)) {
      std::printf("screenshot: %s\n", opt_.screenshot.c_str());
    } else {
      code = 1;
    }
  }
  WriteReport();
  // Values that never reached the file are lost with the process: named in the log, and the run fails.
  const std::vector<std::string> unsaved = engine::PlayerPrefs::UnsavedKeys();
  if (!unsaved.empty()) {
    std::string names;
    for (size_t i = 0; i < unsaved.size() && i < 50; ++i) names += (i ? ", " : "") + unsaved[i];
    if (unsaved.size() > 50) names += ", ...";
    engine::Log::Error("store: " + std::to_string(unsaved.size()) + " value(s) could not be saved: " + names);
    code = 3;
  }
  Shutdown();
  return code;
}

void App::WriteReport() {
  if (opt_.report.empty()) return;
  nlohmann::json r = ReportFields();
  if (opt_.autoplay) r.update(autoplay::Bot::Report());
  r["frames"] = frames_;
  r["sim_seconds"] = simSeconds_;
  r["wall_seconds"] = wallSeconds_;
  r["scene"] = world_ ? world_->ActiveSceneName() : "";
  r["startup_ms"] = startupMs_;
  r["store_commits"] = engine::PlayerPrefs::Commits();  // so far: the shutdown's own commits come after
  // Machine data, not the game's: in the log, so that two seeded reports stay byte for byte the same.
  engine::Log::Info("resident memory at exit: " + std::to_string(ResidentKib()) + " KiB");
  std::ofstream out(opt_.report);
  out << r.dump(2) << "\n";
  if (!out) engine::Log::Error("report " + opt_.report + " cannot be written");
  else std::printf("report: %s\n", opt_.report.c_str());
}

void App::Shutdown() {
  if (world_) {
    UninstallModules();
    world_.reset();
  }
  renderer_.reset();
  engine::PlayerPrefs::Close();
  dataDirLock_.Release();
}

}  // namespace app
