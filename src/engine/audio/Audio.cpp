#include "engine/audio/Audio.h"

#include <atomic>
#include <cassert>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/Music.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/audio/SoundCache.h"
#include "engine/audio/Synth.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

using Synthesised = std::vector<std::pair<std::string, Pcm>>;

struct State {
  std::unique_ptr<AudioDevice> device;
  std::string cacheDir;
  // Set at shut-down so a synthesis still running stops between clips instead of holding up the exit.
  std::shared_ptr<std::atomic<bool>> cancel;
  // Background synthesis (start-up does not wait for it): results are handed to the device in Update.
  std::future<Synthesised> pending;
  bool havePendingMusic = false;
  std::string pendingMusic;
  bool pendingLoop = true;
  std::set<std::string> clips, tunes;
  // On-demand sound (the game's background load on a sounding device): nothing is synthesised at load;
  // a clip is synthesised on the main thread when first played (a few ms at most), a tune on a worker
  // when first asked for, and handed to the device in Update. Only what has sounded is held.
  bool onDemand = false;
  std::map<std::string, ClipParams> clipParams;
  std::map<std::string, MusicParams> tuneParams;
  std::set<std::string> installed;  // names the device holds samples for
  std::future<Pcm> tuneJob;
  std::string tuneJobName;
  std::set<std::string> reported;  // unknown names already logged
  float globalVolume = 1.0f;
  float musicVolume = 1.0f;
  bool musicMuted = false;
};

// Built on first use, so a call from another static's initialiser still finds it constructed.
State& S() {
  static State s;
  return s;
}

float Clamp01(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }  // NaN reads as 0

AudioDevice& Dev() {
  State& s = S();
  if (!s.device) s.device = std::make_unique<NullAudioDevice>();
  return *s.device;
}

// The kind is part of the logged key, so a name missing both as a clip and as music is reported
// once for each.
bool Known(const std::set<std::string>& names, const std::string& name, const char* kind) {
  if (names.count(name)) return true;
  if (S().reported.insert(std::string(kind) + name).second)
    Log::Warn(std::string("Audio: no ") + kind + " named \"" + name + "\"; it stays silent");
  return false;
}

// Reads one sound file: an object of name -> parameters. Logs the first fault and returns false.
template <typename Params>
bool ReadSoundFile(const std::string& path, const char* kind, std::map<std::string, Params>& out) {
  std::ifstream in(path);
  if (!in) {
    Log::Error(path + ": cannot be read");
    return false;
  }
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(in);
  } catch (const nlohmann::json::parse_error& e) {
    Log::Error(path + ": not valid JSON (" + e.what() + ")");
    return false;
  }
  if (!doc.is_object()) {
    Log::Error(path + ": expected an object of " + kind + " names, got " + doc.type_name());
    return false;
  }
  for (const auto& [name, params] : doc.items()) {
    try {
      // Overload resolution on Params picks the reader for clips or for tunes. The entry is
      // created before it is read, so after a failure `out` holds a partial map that the caller
      // must discard.
      from_json(params, out[name]);
    } catch (const SoundContentError& e) {
      Log::Error(path + ": " + kind + " \"" + name + "\": " + e.what());
      return false;
    }
  }
  return true;
}

}  // namespace

void Audio::Init(std::unique_ptr<AudioDevice> device) {
  assert(device && "Audio::Init needs a device (a NullAudioDevice for silence)");
  State& s = S();
  if (s.pending.valid()) s.pending.wait();
  if (s.tuneJob.valid()) s.tuneJob.wait();
  s.device.reset();  // the old device goes first: at most one SDL output is open
  s = State{};
  s.device = device ? std::move(device) : std::make_unique<NullAudioDevice>();
  s.device->SetMasterVolume(s.globalVolume);
  s.device->SetMusicVolume(s.musicVolume);
  s.device->SetMusicMuted(s.musicMuted);
}

void Audio::Shutdown() {
  State& s = S();
  if (s.cancel) s.cancel->store(true);
  if (s.pending.valid()) s.pending.wait();
  if (s.tuneJob.valid()) s.tuneJob.wait();
  s.device.reset();
  s = State{};
}

AudioDevice& Audio::Device() { return Dev(); }

bool Audio::LoadClips() { return LoadClips(VOSTREL_CONTENT_DIR); }

bool Audio::LoadClips(const std::string& contentDir) { return LoadClipsImpl(contentDir, false); }

bool Audio::LoadClipsInBackground(const std::string& contentDir) { return LoadClipsImpl(contentDir, true); }

bool Audio::IsLoading() { return S().pending.valid() || S().tuneJob.valid(); }

namespace {

// On demand: gives the device the clip's samples the first time it is needed (main thread).
void EnsureClip(const std::string& name) {
  State& s = S();
  if (!s.onDemand || s.installed.count(name)) return;
  auto it = s.clipParams.find(name);
  if (it == s.clipParams.end()) return;
  const int rate = Dev().SampleRate();
  Dev().AddClip(name, Pcm{Synthesize(it->second, rate), 1, rate});
  s.installed.insert(name);
}

// On demand: hands a finished tune to the device, then starts the music asked for if it is there, or
// puts its tune on the worker. wait: block until the worker is done (FinishLoading).
void PumpTunes(bool wait) {
  State& s = S();
  if (!s.onDemand) return;
  for (;;) {
    if (s.tuneJob.valid()) {
      if (!wait && s.tuneJob.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
      Pcm pcm = s.tuneJob.get();
      Dev().AddClip(s.tuneJobName, std::move(pcm));
      s.installed.insert(s.tuneJobName);
    }
    if (!s.havePendingMusic) return;
    if (s.installed.count(s.pendingMusic)) {
      s.havePendingMusic = false;
      Dev().PlayMusic(s.pendingMusic, s.pendingLoop);
      return;
    }
    auto it = s.tuneParams.find(s.pendingMusic);
    if (it == s.tuneParams.end()) {
      s.havePendingMusic = false;
      return;
    }
    s.tuneJobName = s.pendingMusic;
    const int rate = Dev().SampleRate();
    s.tuneJob = std::async(std::launch::async, [tune = it->second, rate] {
      return Pcm{Synthesize(tune, rate), kMusicChannels, rate};
    });
    if (!wait) return;
  }
}

}  // namespace

void Audio::FinishLoading() {
  State& s = S();
  PumpTunes(true);
  if (!s.pending.valid()) return;
  Synthesised done = s.pending.get();
  for (auto& [name, pcm] : done) Dev().AddClip(name, std::move(pcm));
  if (s.havePendingMusic) {
    s.havePendingMusic = false;
    Dev().PlayMusic(s.pendingMusic, s.pendingLoop);
  }
}

namespace {

// Bump when the synthesiser's output for the same parameters changes.
constexpr uint32_t kSynthVersion = 1;

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// FNV-1a: a cache key, not a security measure.
uint64_t Fnv1a(const std::string& bytes, uint64_t h = 1469598103934665603ULL) {
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ULL;
  return h;
}

// Chains one hash through both files and then a text such as "44100/1" (rate/version), so a change
// to any of them gives another file name. The name takes 26 characters plus the terminator, within
// the 40 reserved.
std::string CachePath(const std::string& dir, const std::string& clipsPath, const std::string& musicPath,
                      int rate) {
  uint64_t h = Fnv1a(FileBytes(clipsPath));
  h = Fnv1a(FileBytes(musicPath), h);
  h = Fnv1a(std::to_string(rate) + "/" + std::to_string(kSynthVersion), h);
  char name[40];
  std::snprintf(name, sizeof name, "sound-%016llx.pcm", static_cast<unsigned long long>(h));
  return dir + "/" + name;
}

}  // namespace

void Audio::SetCacheDir(const std::string& dir) { S().cacheDir = dir; }

bool Audio::LoadClipsImpl(const std::string& contentDir, bool background) {
  const std::string clipsPath = contentDir + "/sound/clips.json";
  const std::string musicPath = contentDir + "/sound/music.json";
  std::map<std::string, ClipParams> clips;
  std::map<std::string, MusicParams> tunes;
  if (!ReadSoundFile(clipsPath, "clip", clips) || !ReadSoundFile(musicPath, "music", tunes)) return false;
  for (const auto& [name, tune] : tunes) {
    if (clips.count(name)) {
      Log::Error(musicPath + ": music \"" + name + "\": the name is already a clip in clips.json");
      return false;
    }
  }

  AudioDevice& dev = Dev();
  State& s = S();
  FinishLoading();
  s.onDemand = false;
  s.clipParams.clear();
  s.tuneParams.clear();
  s.installed.clear();
  const int rate = dev.SampleRate();
  for (const auto& [name, params] : clips) s.clips.insert(name);
  for (const auto& [name, tune] : tunes) s.tunes.insert(name);
  if (!dev.NeedsSamples()) {
    // A silent device (headless runs, the simulation) gets lengths: no synthesis, no cache file read.
    for (const auto& [name, params] : clips)
      dev.AddClipLength(name, static_cast<double>(SynthesizedFrames(params, rate)) / rate);
    for (const auto& [name, tune] : tunes)
      dev.AddClipLength(name, static_cast<double>(SynthesizedFrames(tune, rate)) / rate);
    return true;
  }
  if (background) {
    // Nothing is synthesised now: each sound is made when it is first needed (see State::onDemand).
    s.onDemand = true;
    s.clipParams = std::move(clips);
    s.tuneParams = std::move(tunes);
    return true;
  }
  // What a kept file must hold: every clip (mono, at most a minute) and tune (at most its loop cap).
  std::map<std::string, SoundCacheEntry> names;
  for (const auto& [name, params] : clips) names[name] = {1, ClipSeconds(params) + 1};
  for (const auto& [name, tune] : tunes) names[name] = {kMusicChannels, tune.LoopSeconds() + 1};
  std::string cache = s.cacheDir.empty() ? std::string() : CachePath(s.cacheDir, clipsPath, musicPath, rate);
  s.cancel = std::make_shared<std::atomic<bool>>(false);
  // The parameters were validated above; synthesis itself cannot fail, so it may run off the main thread.
  auto work = [clips = std::move(clips), tunes = std::move(tunes), rate, cache, names = std::move(names),
               cancel = s.cancel]() {
    Synthesised out;
    if (!cache.empty() && ReadSoundCache(cache, rate, names, out)) return out;
    for (const auto& [name, params] : clips) {
      if (cancel->load()) return Synthesised{};
      out.emplace_back(name, Pcm{Synthesize(params, rate), 1, rate});
    }
    for (const auto& [name, tune] : tunes) {
      if (cancel->load()) return Synthesised{};
      out.emplace_back(name, Pcm{Synthesize(tune, rate), kMusicChannels, rate});
    }
    if (!cache.empty()) WriteSoundCache(cache, out);
    return out;
  };
  s.pending = std::async(background ? std::launch::async : std::launch::deferred, std::move(work));
  if (!background) FinishLoading();
  return true;
}

// True from the moment a load is accepted, even while the samples are still being made.
bool Audio::HasClip(const std::string& name) { return S().clips.count(name) != 0; }
bool Audio::HasMusic(const std::string& name) { return S().tunes.count(name) != 0; }

void Audio::PlayEffect(const std::string& name, float volume) {
  // While clips are still being synthesised at start-up an effect is skipped (it would be late anyway).
  if (!Known(S().clips, name, "clip") || S().pending.valid()) return;
  EnsureClip(name);
  Dev().PlayEffect(name, Clamp01(volume));
}

void Audio::PlayMusic(const std::string& name, bool loop) {
  if (!Known(S().tunes, name, "music")) return;
  State& s = S();
  if (s.pending.valid() || (s.onDemand && !s.installed.count(name))) {  // starts as soon as the tune exists
    s.havePendingMusic = true;
    s.pendingMusic = name;
    s.pendingLoop = loop;
    if (s.onDemand) {
      Dev().StopMusic();  // the music asked for before this one does not play on meanwhile
      PumpTunes(false);
    }
    return;
  }
  s.havePendingMusic = false;
  Dev().PlayMusic(name, loop);
}

void Audio::StopMusic() {
  // Without this, a tune requested during loading would start after it had been stopped.
  S().havePendingMusic = false;
  Dev().StopMusic();
}
bool Audio::IsMusicPlaying() { return Dev().IsMusicPlaying(); }
double Audio::MusicPositionSeconds() { return Dev().MusicPositionSeconds(); }

void Audio::SetMusicVolume(float volume) {
  S().musicVolume = Clamp01(volume);
  Dev().SetMusicVolume(S().musicVolume);
}
float Audio::GetMusicVolume() { return S().musicVolume; }

void Audio::SetMusicMuted(bool muted) {
  S().musicMuted = muted;
  Dev().SetMusicMuted(muted);
}
bool Audio::IsMusicMuted() { return S().musicMuted; }

void Audio::StartLoop(const std::string& name, float volume) {
  if (!Known(S().clips, name, "clip")) return;
  if (S().pending.valid()) FinishLoading();  // a loop must not be lost: wait for the clips once
  EnsureClip(name);
  Dev().StartLoop(name, Clamp01(volume));
}
void Audio::StopLoop() { Dev().StopLoop(); }

void Audio::SetGlobalVolume(float volume) {
  S().globalVolume = Clamp01(volume);
  Dev().SetMasterVolume(S().globalVolume);
}
float Audio::GetGlobalVolume() { return S().globalVolume; }

void Audio::Update(double dt) {
  State& s = S();
  if (s.pending.valid() && s.pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
    FinishLoading();
  PumpTunes(false);
  Dev().Update(dt);
}

}  // namespace engine
