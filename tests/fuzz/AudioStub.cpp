// The fuzz build's stand-in for the audio facade (engine/audio/Audio.cpp needs the synthesiser, which
// Debian's clang cannot build): silent, with the volume and mute values kept so that callers read back
// what they set. Only the fuzz targets link it.
#include <memory>

#include "engine/audio/Audio.h"
#include "engine/audio/NullAudioDevice.h"

namespace engine {
namespace {
struct StubState {
  std::unique_ptr<AudioDevice> device = std::make_unique<NullAudioDevice>();
  float global = 1.0f, music = 1.0f;
  bool muted = false;
};
StubState& S() {
  static StubState s;
  return s;
}
float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
}  // namespace

void Audio::Init(std::unique_ptr<AudioDevice> device) {
  if (device) S().device = std::move(device);
}
void Audio::Shutdown() {}
AudioDevice& Audio::Device() { return *S().device; }
bool Audio::LoadClips(const std::string&) { return true; }
bool Audio::LoadClips() { return true; }
bool Audio::LoadClipsInBackground(const std::string&) { return true; }
bool Audio::IsLoading() { return false; }
void Audio::FinishLoading() {}
bool Audio::HasClip(const std::string&) { return true; }
bool Audio::HasMusic(const std::string&) { return true; }
void Audio::PlayEffect(const std::string&, float) {}
void Audio::PlayMusic(const std::string&, bool) {}
void Audio::StopMusic() {}
bool Audio::IsMusicPlaying() { return false; }
double Audio::MusicPositionSeconds() { return 0; }
void Audio::SetMusicVolume(float v) { S().music = Clamp01(v); }
float Audio::GetMusicVolume() { return S().music; }
void Audio::SetMusicMuted(bool m) { S().muted = m; }
bool Audio::IsMusicMuted() { return S().muted; }
void Audio::StartLoop(const std::string&, float) {}
void Audio::StopLoop() {}
void Audio::SetGlobalVolume(float v) { S().global = Clamp01(v); }
float Audio::GetGlobalVolume() { return S().global; }
void Audio::Update(double) {}
bool Audio::LoadClipsImpl(const std::string&, bool) { return true; }

}  // namespace engine
