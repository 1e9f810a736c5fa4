// NullAudioDevice: plays nothing, remembers everything. Used by tests, by the headless game, and as the
// fallback when no sound device opens.
//
// Its playback clock advances only through Update(dt), so a test steps time and reads the music
// position exactly; a one-shot tune ends when its clip's length has passed. Effects are recorded in
// call order until ClearEffects(), the most recent kRecentEffects of them: a long headless game plays
// effects all along and keeps no more than those.
#pragma once
#include <cstddef>
#include <deque>
#include <map>
#include <string>

#include "engine/audio/AudioDevice.h"

namespace engine {

class NullAudioDevice : public AudioDevice {
 public:
  struct PlayedEffect {
    std::string name;
    float volume = 1.0f;
  };

  int SampleRate() const override { return 44100; }
  void AddClip(const std::string& name, Pcm pcm) override;
  // It needs only each clip's length (the facade computes it without synthesising).
  bool NeedsSamples() const override { return false; }
  void AddClipLength(const std::string& name, double seconds) override;
  void PlayEffect(const std::string& name, float volume) override;
  void PlayMusic(const std::string& name, bool loop) override;
  void StopMusic() override;
  void SetMusicVolume(float volume) override { musicVolume_ = volume; }
  void SetMusicMuted(bool muted) override { musicMuted_ = muted; }
  bool IsMusicPlaying() const override { return !music_.empty(); }
  double MusicPositionSeconds() const override { return musicPosition_; }
  void StartLoop(const std::string& name, float volume) override;
  void StopLoop() override;
  void SetMasterVolume(float volume) override { masterVolume_ = volume; }
  void Update(double dt) override;

  static constexpr size_t kRecentEffects = 256;

  // What was asked of it.
  const std::deque<PlayedEffect>& Effects() const { return effects_; }
  void ClearEffects() { effects_.clear(); }
  bool HasClip(const std::string& name) const { return clipSeconds_.count(name) != 0; }
  const std::string& Music() const { return music_; }  // empty when none plays
  bool MusicLooping() const { return musicLoop_; }
  bool MusicMuted() const { return musicMuted_; }
  float MusicVolume() const { return musicVolume_; }
  const std::string& LoopClip() const { return loop_; }  // empty when the loop source is stopped
  float LoopVolume() const { return loopVolume_; }
  float MasterVolume() const { return masterVolume_; }

 private:
  std::map<std::string, double> clipSeconds_;
  std::deque<PlayedEffect> effects_;  // oldest first
  std::string music_;
  bool musicLoop_ = false;
  bool musicMuted_ = false;
  float musicVolume_ = 1.0f;
  double musicPosition_ = 0;
  std::string loop_;
  float loopVolume_ = 1.0f;
  float masterVolume_ = 1.0f;
};

}  // namespace engine
