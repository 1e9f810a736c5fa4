// SdlMixerDevice: sound through SDL_mixer at 44100 Hz, 16-bit stereo.
//
// Every clip is a chunk over PCM this device owns (mono clips are widened to stereo once, at load).
// Channel 0 is reserved for music and channel 1 for the loop source; effects take the other channels,
// and when all are busy the oldest effect gives way. Music is a chunk, not an SDL_mixer music stream,
// so muting is channel volume 0 while the chunk keeps playing: the position SDL reports through an
// effect callback on channel 0 keeps counting and unmuting resumes mid-tune.
#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioDevice.h"

struct Mix_Chunk;

namespace engine {

class SdlMixerDevice : public AudioDevice {
 public:
  static constexpr int kChannels = 16;

  // Opens the output chosen by SDL (SDL_AUDIODRIVER selects the driver, e.g. "dummy" in CI). On
  // failure logs one line and returns nullptr. At most one may be open at a time.
  static std::unique_ptr<SdlMixerDevice> Open();
  // Open(), or a NullAudioDevice when no output opens, so the game always has a device.
  static std::unique_ptr<AudioDevice> OpenOrNull();

  ~SdlMixerDevice() override;
  SdlMixerDevice(const SdlMixerDevice&) = delete;
  SdlMixerDevice& operator=(const SdlMixerDevice&) = delete;

  int SampleRate() const override { return 44100; }
  void AddClip(const std::string& name, Pcm pcm) override;
  void PlayEffect(const std::string& name, float volume) override;
  void PlayMusic(const std::string& name, bool loop) override;
  void StopMusic() override;
  void SetMusicVolume(float volume) override;
  void SetMusicMuted(bool muted) override;
  bool IsMusicPlaying() const override;
  double MusicPositionSeconds() const override;
  void StartLoop(const std::string& name, float volume) override;
  void StopLoop() override;
  void SetMasterVolume(float volume) override;
  void Update(double) override {}

 private:
  struct Clip {
    std::vector<int16_t> stereo;  // the chunk points into this; it lives as long as the chunk
    Mix_Chunk* chunk = nullptr;
    double seconds = 0;
  };

  SdlMixerDevice() = default;
  Clip* Find(const std::string& name);
  void ApplyMusicVolume();
  static void CountMusicFrames(int channel, void* stream, int len, void* self);

  std::map<std::string, std::unique_ptr<Clip>> clips_;
  std::string music_;
  bool musicLoop_ = false;
  double musicSeconds_ = 0;
  float musicVolume_ = 1.0f;
  bool musicMuted_ = false;
  std::atomic<uint64_t> musicFrames_{0};  // written by SDL's audio thread
  uint64_t effectSerial_ = 0;
  uint64_t effectStarted_[kChannels] = {};
};

}  // namespace engine
