// SoundManager: the game's one audio service — scene music, one-shot effects gated by the Sound setting,
// the button click, the ticking timer sound and vibration gated by the Vibration setting.
// One per process (the first created survives scene loads; later ones destroy themselves).
// Clips are names of the synthesised clips in content/sound. Main thread only.
#pragma once
#include <string>

#include "engine/core/Component.h"

class SoundManager : public engine::Component {
 public:
  struct _sounds {
    std::string audioName;
    std::string audioClip;    // the home music
    std::string audioInGame;  // the game-scene music
    bool loop = true;
    float volume = 1.0f;
    float pitch = 1.0f;
  };

  // static: a weak handle to the one live object (null once gone); cleared by the app reset
  static inline engine::Ref<SoundManager> instance;

  _sounds Music;
  std::string btnSfx;
  std::string timeSfx;

  // Plays `clip` once at `vol` when the Sound setting is on and the clip is set.
  void PlaySingle(const std::string& clip, float vol = 1.0f);
  void PlaybtnSfx();
  // One default-length vibration when the Vibration setting is on.
  void playVibrate();
  // Mutes (false) or unmutes (true) the music, keeping its position.
  void MusicSwitch(bool flag);
  void PlayTimerSound();
  void StopTimerSound();
  // Picks and restarts the active scene's music.
  void CheckOutBgm();

  void Configure(const nlohmann::json& j, engine::ContentContext& ctx) override;
  void Awake() override;
  void OnDestroy() override;
};
