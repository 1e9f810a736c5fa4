// Audio: the game's one way to make sound. A static facade over an AudioDevice.
//
// Start-up: Init(SdlMixerDevice::OpenOrNull()) (tests: a NullAudioDevice), then LoadClips(), which
// synthesises every clip of content/sound/clips.json and every tune of content/sound/music.json.
// Each frame: Update(dt). Exit: Shutdown().
//
// Clips are addressed by name. An unknown name logs one line (once per name) and plays nothing, so a
// content typo costs one sound, not the frame. Volumes are clamped to 0..1. Music mute and music
// volume are separate from the global volume and survive PlayMusic, so a player who turned music off
// stays unheard across scene changes.
// Main thread only.
#pragma once
#include <memory>
#include <string>

#include "engine/audio/AudioDevice.h"

namespace engine {

class Audio {
 public:
  // Takes the device and resets volumes and mute to their defaults (full volume, unmuted). Replaces
  // any earlier device; its clips are gone, so LoadClips again. Shutdown() before opening a second
  // SdlMixerDevice: only one can be open.
  static void Init(std::unique_ptr<AudioDevice> device);
  // Drops the device and every clip. Later calls go to a silent device until the next Init.
  static void Shutdown();
  // The device in use (for tests that read a NullAudioDevice). Never null.
  static AudioDevice& Device();

  // Reads CONTENT/sound/clips.json and music.json and synthesises every clip at the device's rate.
  // On bad content logs one line naming the file, the clip and the field, loads nothing, returns false.
  static bool LoadClips(const std::string& contentDir);
  static bool LoadClips();  // the build's content directory
  // Validates both files now (same errors as LoadClips) and synthesises nothing yet, so start-up neither
  // waits nor holds sound it has not played: a clip is synthesised on the main thread at its first play
  // (the longest shipped clip takes about 3 ms), a tune on a worker thread when PlayMusic first asks for
  // it; Update hands it to the device and starts it (a tune takes some 40 ms). The samples are those
  // LoadClips gives. The cache folder is not used on this path.
  static bool LoadClipsInBackground(const std::string& contentDir);
  // A folder for synthesised sound (the user's cache dir); "" (the default) synthesises every run. The
  // cache is one file keyed by the sound files' bytes, the sample rate and the synthesiser's version, so
  // changed parameters are never played from a stale cache; a damaged cache file is synthesised again.
  // Call before loading.
  static void SetCacheDir(const std::string& dir);
  // True while a tune is still being synthesised.
  static bool IsLoading();
  // Waits for the tune being synthesised and installs it (tests, or before something that must sound).
  static void FinishLoading();
  static bool HasClip(const std::string& name);   // an effect clip
  static bool HasMusic(const std::string& name);  // a tune

  static void PlayEffect(const std::string& name, float volume = 1.0f);

  // Starts the tune from its beginning (restarting it if it already plays).
  static void PlayMusic(const std::string& name, bool loop = true);
  static void StopMusic();
  static bool IsMusicPlaying();
  static double MusicPositionSeconds();
  static void SetMusicVolume(float volume);
  static float GetMusicVolume();
  // Muted music keeps playing at volume 0, so unmuting resumes where the tune has got to.
  static void SetMusicMuted(bool muted);
  static bool IsMusicMuted();

  // The loop source: one effect clip repeating until StopLoop (or the next StartLoop).
  static void StartLoop(const std::string& name, float volume = 1.0f);
  static void StopLoop();

  // Scales every source, 0..1.
  static void SetGlobalVolume(float volume);
  static float GetGlobalVolume();

  // Once a frame, with unscaled seconds (a paused game's music plays on).
  static void Update(double dt);

 private:
  static bool LoadClipsImpl(const std::string& contentDir, bool background);
};

}  // namespace engine
