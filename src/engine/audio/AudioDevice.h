// AudioDevice: where the Audio facade sends sound. Two implementations: SdlMixerDevice (the speakers,
// through SDL_mixer) and NullAudioDevice (silent; records what it was asked to play, for tests).
//
// A device holds named PCM clips and three kinds of source:
//  - effects: fire-and-forget, several at once, never interrupting the music;
//  - music: one clip at a time, optionally looping; muting silences it while it keeps playing, so
//    unmuting resumes where the tune would be by then;
//  - the loop source: one effect clip repeating until stopped (a ticking countdown).
// Volumes are 0..1 (the facade clamps them); the master volume scales every source.
// Main thread only. The facade validates names, so a device may treat an unknown name as a bug.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Signed 16-bit samples; for more than one channel, interleaved.
struct Pcm {
  std::vector<int16_t> samples;
  int channels = 1;
  int sampleRate = 44100;
  size_t Frames() const { return channels > 0 ? samples.size() / channels : 0; }
  double Seconds() const { return sampleRate > 0 ? static_cast<double>(Frames()) / sampleRate : 0.0; }
};

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;

  // The rate clips should be synthesised at.
  virtual int SampleRate() const = 0;
  // Stores a clip under name, replacing (and stopping) any earlier clip of that name.
  virtual void AddClip(const std::string& name, Pcm pcm) = 0;
  // False for a device that never sounds (the null device): the facade then synthesises nothing and
  // hands it each clip's length through AddClipLength instead of AddClip.
  virtual bool NeedsSamples() const { return true; }
  virtual void AddClipLength(const std::string& name, double seconds) {
    (void)name;
    (void)seconds;
  }

  virtual void PlayEffect(const std::string& name, float volume) = 0;

  // Starts name from its beginning, replacing any music playing.
  virtual void PlayMusic(const std::string& name, bool loop) = 0;
  virtual void StopMusic() = 0;
  virtual void SetMusicVolume(float volume) = 0;
  virtual void SetMusicMuted(bool muted) = 0;
  virtual bool IsMusicPlaying() const = 0;
  // Seconds into the current pass of the music (0 when none plays). Advances while muted.
  virtual double MusicPositionSeconds() const = 0;

  // Starts name repeating on the loop source, replacing whatever it held.
  virtual void StartLoop(const std::string& name, float volume) = 0;
  virtual void StopLoop() = 0;

  virtual void SetMasterVolume(float volume) = 0;

  // Called once a frame with the frame's unscaled seconds. The null device's playback clock runs on it;
  // a real device plays on its own clock and may ignore it.
  virtual void Update(double dt) = 0;
};

}  // namespace engine
