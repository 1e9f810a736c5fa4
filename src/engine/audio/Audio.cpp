#include "engine/audio/Audio.h"

#include <cassert>
#include <fstream>
#include <future>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/Music.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/audio/Synth.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

using Synthesised = std::vector<std::pair<std::string, Pcm>>;

struct State {
  std::unique_ptr<AudioDevice> device;
  // Background synthesis (start-up does not wait for it): results are handed to the device in Update.
  std::future<Synthesised> pending;
  bool havePendingMusic = false;
  std::string pendingMusic;
  bool pendingLoop = true;
  std::set<std::string> clips, tunes;
  std::set<std::string> reported;  // unknown names already logged
  float globalVolume = 1.0f;
  float musicVolume = 1.0f;
  bool musicMuted = false;
};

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
  s.device.reset();  // the old device goes first: at most one SDL output is open
  s = State{};
  s.device = device ? std::move(device) : std::make_unique<NullAudioDevice>();
  s.device->SetMasterVolume(s.globalVolume);
  s.device->SetMusicVolume(s.musicVolume);
  s.device->SetMusicMuted(s.musicMuted);
}

void Audio::Shutdown() {
  State& s = S();
  if (s.pending.valid()) s.pending.wait();
  s.device.reset();
  s = State{};
}

AudioDevice& Audio::Device() { return Dev(); }

bool Audio::LoadClips() { return LoadClips(VOSTREL_CONTENT_DIR); }

bool Audio::LoadClips(const std::string& contentDir) { return LoadClipsImpl(contentDir, false); }

bool Audio::LoadClipsInBackground(const std::string& contentDir) { return LoadClipsImpl(contentDir, true); }

bool Audio::IsLoading() { return S().pending.valid(); }

void Audio::FinishLoading() {
  State& s = S();
  if (!s.pending.valid()) return;
  Synthesised done = s.pending.get();
  for (auto& [name, pcm] : done) Dev().AddClip(name, std::move(pcm));
  if (s.havePendingMusic) {
    s.havePendingMusic = false;
    Dev().PlayMusic(s.pendingMusic, s.pendingLoop);
  }
}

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
  if (s.pending.valid()) FinishLoading();
  const int rate = dev.SampleRate();
  for (const auto& [name, params] : clips) s.clips.insert(name);
  for (const auto& [name, tune] : tunes) s.tunes.insert(name);
  // The parameters were validated above; synthesis itself cannot fail, so it may run off the main thread.
  auto work = [clips = std::move(clips), tunes = std::move(tunes), rate]() {
    Synthesised out;
    for (const auto& [name, params] : clips) out.emplace_back(name, Pcm{Synthesize(params, rate), 1, rate});
    for (const auto& [name, tune] : tunes) out.emplace_back(name, Pcm{Synthesize(tune, rate), kMusicChannels, rate});
    return out;
  };
  s.pending = std::async(background ? std::launch::async : std::launch::deferred, std::move(work));
  if (!background) FinishLoading();
  return true;
}

bool Audio::HasClip(const std::string& name) { return S().clips.count(name) != 0; }
bool Audio::HasMusic(const std::string& name) { return S().tunes.count(name) != 0; }

void Audio::PlayEffect(const std::string& name, float volume) {
  // While clips are still being synthesised at start-up an effect is skipped (it would be late anyway).
  if (Known(S().clips, name, "clip") && !S().pending.valid()) Dev().PlayEffect(name, Clamp01(volume));
}

void Audio::PlayMusic(const std::string& name, bool loop) {
  if (!Known(S().tunes, name, "music")) return;
  State& s = S();
  if (s.pending.valid()) {  // starts as soon as the tune exists
    s.havePendingMusic = true;
    s.pendingMusic = name;
    s.pendingLoop = loop;
    return;
  }
  Dev().PlayMusic(name, loop);
}

void Audio::StopMusic() {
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
  Dev().Update(dt);
}

}  // namespace engine
