// Sections: the header · sources · the store a session starts from · frames · digests · saved copies.
#include "app/Session.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>

#include "app/ContentCheck.h"
#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PrivateFiles.h"
#include "engine/core/Settings.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/random/Random.h"
#include "engine/record/Recording.h"
#include "engine/render/Renderer.h"
#include "engine/store/PlayerPrefs.h"
#include "engine/time/Clock.h"
#include "platform/CashoutStandin.h"
#include "platform/CrashReporter.h"

#ifndef VOSTREL_VERSION
#define VOSTREL_VERSION "0"
#endif

namespace fs = std::filesystem;
using engine::Recording;

namespace app {
namespace {

// --seed runs start on this calendar instant (2026-03-02 09:00:00 UTC) so day-keyed state is reproducible.
constexpr int64_t kSeedEpochMillis = 1772442000000LL;
constexpr int64_t kFrameMillis = 17;  // the wall clock of a run on the game's clock, per 1/60 s frame
// The settings that change what the game does (never the backend's keys and secrets).
const char* const kBehaviourSettings[] = {"IsDebug", "language", "standins", "NoAd", "cashout_tiers"};


std::string UtcStamp() {
  const std::time_t t = static_cast<std::time_t>(engine::SystemWallClock().NowUnixMillis() / 1000);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char b[32];
  std::strftime(b, sizeof b, "%Y%m%d-%H%M%S", &tm);
  return b;
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> out;
  std::ifstream in(path, std::ios::binary);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) out.push_back(line);
  return out;
}

// Keeps the newest `keep` recordings of `dir` (their names start with the UTC time they began).
void Prune(const fs::path& dir, size_t keep) {
  std::vector<fs::path> all;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().extension() == ".rec" && it->is_regular_file(ec)) all.push_back(it->path());
  std::sort(all.begin(), all.end());
  for (size_t i = 0; i + keep < all.size(); ++i) fs::remove(all[i], ec);
}

// ---- digests ----

void HashTree(const engine::Transform* t, uint64_t& h) {
  const engine::GameObject* go = t->gameObject();
  const std::string& name = go->name();
  const uint64_t n = name.size();
  h = Recording::Hash(&n, sizeof n, h);
  h = Recording::Hash(name.data(), n, h);
  const uint8_t flags = static_cast<uint8_t>(go->activeSelf()) | static_cast<uint8_t>(t->IsRect() ? 2 : 0);
  h = Recording::Hash(&flags, 1, h);
  // UI rects take their place from the layout pass, which runs only when something is drawn: the
  // tree and the world poses are the game's state, the rects' pixels are not.
  if (!t->IsRect()) {
    const float pose[5] = {t->localPosition.x, t->localPosition.y, t->localRotation, t->localScale.x, t->localScale.y};
    h = Recording::Hash(pose, sizeof pose, h);
  }
  const int32_t kids = t->childCount();
  h = Recording::Hash(&kids, sizeof kids, h);
  for (const engine::Transform* c : t->children()) HashTree(c, h);
}

Recording::Digests StateDigests() {
  Recording::Digests d;
  d.emplace_back("store", engine::PlayerPrefs::Digest());
  uint64_t objects = 1469598103934665603ULL, scene = objects;
  if (engine::World::Exists()) {
    engine::World& w = engine::World::Get();
    HashTree(w.SceneRoot(), objects);
    HashTree(w.PersistentRoot(), objects);
    scene = Recording::Hash(w.ActiveSceneName().data(), w.ActiveSceneName().size());
  }
  d.emplace_back("scene", scene);
  d.emplace_back("objects", objects);
  const auto* gen = dynamic_cast<const engine::EngineGenerator*>(&engine::Random::Engine());
  d.emplace_back("random", gen ? gen->StateDigest() : 0);
  const int64_t ms = engine::Clock::UnixMillis();
  d.emplace_back("clock", Recording::Hash(&ms, sizeof ms));
  return d;
}

uint64_t Combined(const Recording::Digests& d) {
  uint64_t h = 1469598103934665603ULL;
  for (const auto& [name, v] : d) h = Recording::Hash(&v, sizeof v, h);
  return h;
}

}  // namespace

// ---------------------------------------------------------------- the header

bool Session::PrepareReplay(Options& opt, std::string& error) {
  if (opt.replay.empty()) return true;
  if (!Recording::StartReplay(opt.replay, header_, error)) return false;
  replay_ = true;
  const nlohmann::json o = header_.value("options", nlohmann::json::object());
  const nlohmann::json screen = header_.value("screen", nlohmann::json());
  auto size = [&](size_t i) { return screen[i].is_number_integer() && screen[i].get<int>() > 0 && screen[i].get<int>() <= 16384; };
  if (!header_.contains("seed") || !header_["seed"].is_number_unsigned() || !o.is_object() || !screen.is_array() ||
      screen.size() != 2 || !size(0) || !size(1) || !header_.value("clock_start_ms", nlohmann::json()).is_number_integer()) {
    error = opt.replay + ": the recording's header is damaged";
    return false;
  }
  try {
    (void)o.value("autoplay", false), (void)o.value("bot_ads", false), (void)o.value("scene", std::string());
    (void)o.value("bot_skill", std::string());
    (void)o.value("crash_at_frame", int64_t{-1}), (void)header_.value("zone", 0), (void)header_.value("game_clock", false);
  } catch (const nlohmann::json::exception&) {
    error = opt.replay + ": the recording's header is damaged";
    return false;
  }
  // Another build or other content would take another path from the first frame: refused at once.
  const std::string build = header_.value("build", std::string()), here = Recording::BuildId();
  if (build != here) {
    error = opt.replay + " was recorded by another build of the game (" + build.substr(0, 16) + ", this is " +
            here.substr(0, 16) + ")";
    return false;
  }
  if (!opt.contentDir.empty()) engine::Content::SetRoot(opt.contentDir);
  if (header_.value("content", std::string()) != ContentDigest()) {
    error = opt.replay + " was recorded with other content than " + engine::Content::Root();
    return false;
  }
  opt.seed = header_["seed"].get<uint64_t>();
  opt.clockStart.reset();
  opt.autoplay = o.value("autoplay", false);
  opt.botAds = o.value("bot_ads", false);
  opt.botSkill = o.value("bot_skill", std::string());
  opt.scene = o.value("scene", std::string());
  opt.crashAtFrame = o.value("crash_at_frame", int64_t{-1});
  // A session that ended plays to its end; one that crashed, to at most one checkpoint past the last
  // thing it recorded (it crashed before writing the next one).
  opt.frames = Recording::EndedNormally() ? Recording::LastFrame() : Recording::LastFrame() + kCheckpointFrames;
  opt.seconds = -1;
  // Never the player's own save: a folder of the replay's own.
  if (opt.dataDir.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/vostrel-replay-XXXXXX";
    if (!mkdtemp(tmpl.data())) {
      error = "no folder for the replay's data could be made";
      return false;
    }
    opt.dataDir = tmpl;
    ownDataDir_ = tmpl;
  } else if (fs::exists(fs::path(opt.dataDir) / "prefs.db")) {
    error = "--replay needs a data dir of its own: " + opt.dataDir + " already holds a store";
    return false;
  }
  return true;
}

bool Session::CheckReplay(std::string& error) {
  (void)error;
  if (!replay_) return true;
  const nlohmann::json s = header_.value("settings", nlohmann::json::object());
  for (const char* key : kBehaviourSettings) {
    if (s.is_object() && s.contains(key))
      engine::Settings::SetValue(key, s[key]);
    else
      engine::Settings::SetValue(key, nullptr);
  }
  if (header_.value("backend", false))
    engine::Log::Warn("replay: the session talked to a backend; its answers are not in the recording and the replay "
                      "runs without one");
  engine::Settings::SetValue("adminUrl", nullptr);
  return true;
}

int Session::ReplayWidth() const { return replay_ ? header_["screen"][0].get<int>() : 0; }
int Session::ReplayHeight() const { return replay_ ? header_["screen"][1].get<int>() : 0; }
bool Session::ReplayGameClock() const { return header_.value("game_clock", false); }
int64_t Session::ReplayEndFrame() const { return replay_ ? Recording::LastFrame() : -1; }

// ---------------------------------------------------------------- sources

void Session::InstallSources(const Options& opt, bool willRecord) {
  std::optional<uint64_t> seed;
  int64_t start = 0;
  int32_t zone = 0;
  bool virtualClock = false;
  if (replay_) {
    seed = header_["seed"].get<uint64_t>();
    start = header_.value("clock_start_ms", kSeedEpochMillis);
    zone = header_.value("zone", 0);
    virtualClock = true;
  } else {
    seed = opt.seed;
    if (opt.seed || opt.clockStart) {
      start = opt.clockStart ? *opt.clockStart * 1000 : kSeedEpochMillis;
      virtualClock = true;
    }
    if (willRecord && !seed) {
      // One seed for the whole session, drawn from the system's secure source: the draws stay
      // unpredictable to the player and repeat from the recording.
      seed = (static_cast<uint64_t>(engine::Random::Crypto().NextU32()) << 32) | engine::Random::Crypto().NextU32();
    }
    if (willRecord && !virtualClock) {
      const engine::SystemWallClock real;
      start = real.NowUnixMillis();
      zone = real.LocalOffsetSeconds();
      virtualClock = true;
      followWall_ = true;
    }
  }
  if (virtualClock) {
    clock_ = std::make_shared<engine::VirtualWallClock>(start, zone);
    engine::Clock::Install(clock_);
  }
  if (seed) {
    engine::Random::InstallEngine(std::make_shared<engine::EngineGenerator>(*seed));
    engine::Random::InstallCrypto(std::make_shared<engine::ScriptedSource>(std::vector<uint32_t>{}, *seed ^ 0x9e3779b97f4a7c15ULL));
  }
  header_["seed"] = seed.value_or(0);
  header_["clock_start_ms"] = start;
  header_["zone"] = zone;
}

// ---------------------------------------------------------------- the store a session starts from

bool Session::RestoreStore(const std::string& dataDir, std::string& error) {
  if (!replay_) return true;
  const nlohmann::json rows = header_.value("store", nlohmann::json::array());
  bool ok = true;
  engine::PlayerPrefs::Transaction([&] {
    for (const auto& r : rows) {
      if (!r.is_array() || r.size() != 3 || !r[0].is_string() || !r[1].is_string() || !r[2].is_string()) {
        ok = false;
        continue;
      }
      const std::string key = r[0], type = r[1], value = r[2];
      try {
        if (type == "i") engine::PlayerPrefs::SetInt(key, std::stoi(value));
        else if (type == "f") engine::PlayerPrefs::SetFloat(key, std::stof(value));
        else engine::PlayerPrefs::SetString(key, value);
      } catch (const std::exception&) {
        ok = false;
      }
    }
  });
  if (!ok) {
    error = Recording::Path() + ": the store the session started from is damaged";
    return false;
  }
  const nlohmann::json history = header_.value("cashout_history", nlohmann::json::array());
  if (!history.empty()) {
    std::string lines;
    for (const auto& line : history)
      if (line.is_string()) lines += line.get<std::string>() + "\n";
    std::string why;
    if (!engine::PrivateFiles::WriteWhole((fs::path(dataDir) / CashoutStandin::kHistoryFile).string(), lines,
                                          false, &why)) {
      error = Recording::Path() + ": cannot write the cash-out history the session started from: " + why;
      return false;
    }
  }
  return true;
}

void Session::BeginRecording(const Options& opt, const std::string& dataDir, const engine::Renderer& renderer,
                             bool gameClock) {
  Recording::SetCopyFolder((fs::path(dataDir) / "saved-sessions").string());
  lastW_ = renderer.Width();
  lastH_ = renderer.Height();
  if (replay_) {
    CrashReporter::SetRecording(Recording::Path());
    return;
  }
  std::error_code absEc;
  // Absolute: the crash report names it wherever the report is read.
  std::string path = opt.record.empty() ? std::string() : fs::absolute(opt.record, absEc).string();
  const bool byDefault = path.empty();
  const fs::path folder = fs::path(dataDir) / "recordings";
  if (byDefault) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
    path = (folder / ("session-" + UtcStamp() + "-" + std::to_string(::getpid()) + ".rec")).string();
  }
  nlohmann::json h = header_;  // seed and clock from InstallSources
  h["vostrel_recording"] = 1;
  h["build"] = Recording::BuildId();
  h["version"] = VOSTREL_VERSION;
  h["content"] = ContentDigest();
  h["follow_wall_clock"] = followWall_;
  h["game_clock"] = gameClock;
  h["screen"] = {lastW_, lastH_};
  h["checkpoint_frames"] = kCheckpointFrames;
  nlohmann::json settings = nlohmann::json::object();
  for (const char* key : kBehaviourSettings)
    if (engine::Settings::Has(key)) settings[key] = engine::Settings::Get(key);
  h["settings"] = settings;
  h["backend"] = !engine::Settings::GetString("adminUrl").empty();
  h["options"] = {{"autoplay", opt.autoplay}, {"bot_ads", opt.botAds}, {"bot_skill", opt.botSkill}, {"scene", opt.scene},
                  {"crash_at_frame", opt.crashAtFrame}};
  nlohmann::json rows = nlohmann::json::array();
  for (const auto& r : engine::PlayerPrefs::Snapshot()) rows.push_back({r.key, std::string(1, r.type), r.value});
  h["store"] = rows;
  h["cashout_history"] = ReadLines((fs::path(dataDir) / CashoutStandin::kHistoryFile).string());
  std::string error;
  if (!Recording::StartRecording(path, h, error)) {
    engine::Log::Warn("recording: " + error + "; this session is not recorded");
    return;
  }
  engine::Log::Info("recording: " + path);
  CrashReporter::SetRecording(path);
  if (byDefault) Prune(folder, kKeptSessions);
}

// ---------------------------------------------------------------- frames

void Session::BeforeStep(int64_t frame, engine::Renderer& renderer) {
  Recording::SetFrame(frame);
  CrashReporter::NoteFrame(frame);
  if (clock_) {
    clock_->AdvanceMillis(kFrameMillis);
    int64_t ms = 0;
    if (replay_) {
      if (Recording::ClockNow(ms)) clock_->SetUnixMillis(ms);
    } else if (followWall_) {
      // The game's clock runs with its frames; a stall or a suspended machine puts it back on time,
      // and the recording keeps when.
      ms = engine::SystemWallClock().NowUnixMillis();
      if (std::llabs(ms - clock_->NowUnixMillis()) > kClockDriftMillis) {
        clock_->SetUnixMillis(ms);
        Recording::NoteClock(ms);
      }
    }
  }
  if (replay_) {
    int w = 0, h = 0;
    if (Recording::ScreenNow(w, h) && !renderer.Resize(w, h))
      engine::Log::Warn("replay: the window went to " + std::to_string(w) + "x" + std::to_string(h) +
                        " here; this output cannot follow, so the replay may differ");
    for (const Recording::Input& in : Recording::InputsNow()) engine::Input::FeedRecorded(in);
  } else if (renderer.Width() != lastW_ || renderer.Height() != lastH_) {
    lastW_ = renderer.Width();
    lastH_ = renderer.Height();
    Recording::NoteScreen(lastW_, lastH_);
  }
}

bool Session::AfterStep(int64_t frame) {
  if (Recording::mode() == Recording::Mode::Off) return true;
  if (replay_ && !Recording::Divergence().empty()) {
    std::fprintf(stderr, "replay: frame %lld: %s\n", static_cast<long long>(frame), Recording::Divergence().c_str());
    return false;
  }
  if ((frame + 1) % kCheckpointFrames != 0) return true;
  const Recording::Digests d = StateDigests();
  if (!replay_) {
    Recording::NoteCheckpoint(d);
    return true;
  }
  bool had = false;
  const std::string differ = Recording::CheckpointNow(d, had);
  if (!had) return true;
  if (!differ.empty()) {
    std::fprintf(stderr, "replay: frame %lld: the game's state differs from the recording in: %s (%s)\n",
                 static_cast<long long>(frame), differ.c_str(),
                 lastMatch_ < 0 ? "no checkpoint matched before"
                                : ("it last matched at frame " + std::to_string(lastMatch_)).c_str());
    return false;
  }
  lastMatch_ = frame;
  return true;
}

bool Session::Finish(int64_t frames, bool normalEnd) {
  if (Recording::mode() == Recording::Mode::Off) return true;
  Recording::SetFrame(frames);
  const Recording::Digests d = StateDigests();
  finalDigest_ = Recording::Hex(Combined(d));
  if (!replay_) {
    if (normalEnd) Recording::NoteCheckpoint(d);
    Recording::Finish(normalEnd, finalDigest_);
    return true;
  }
  bool ok = true;
  bool had = false;
  const std::string differ = Recording::CheckpointNow(d, had);
  if (!Recording::Divergence().empty()) {
    std::fprintf(stderr, "replay: frame %lld: %s\n", static_cast<long long>(frames), Recording::Divergence().c_str());
    ok = false;
  } else if (!Recording::EndedNormally()) {
    std::fprintf(stderr,
                 "replay: frame %lld: the recording ends here without an end (the session crashed or was killed); "
                 "the replay went on to this frame without crashing\n",
                 static_cast<long long>(frames));
    ok = false;
  } else if (had && !differ.empty()) {
    std::fprintf(stderr, "replay: frame %lld: the game's final state differs from the recording in: %s\n",
                 static_cast<long long>(frames), differ.c_str());
    ok = false;
  } else {
    std::printf("replay: %lld frames played as recorded; final state %s\n", static_cast<long long>(frames),
                finalDigest_.c_str());
  }
  if (!ownDataDir_.empty()) engine::Log::Info("replay: its data stays in " + ownDataDir_);
  Recording::Finish(false);
  return ok;
}

}  // namespace app
