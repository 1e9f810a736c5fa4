// SoundManager: music per scene, effects, the timer tick and vibration.
#include "ui/SoundManager.h"

#include <SDL.h>

#include <cmath>
#include <memory>

#include "engine/audio/Audio.h"
#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/Camera.h"
#include "engine/tween/Tween.h"
#include "engine/tween/Tweens.h"
#include "state/GameManager.h"

namespace {
// CheckOutBgm applies this in every scene but HomeScene, in place of the Music.volume that Awake
// sets.
constexpr float kGameMusicVolume = 0.3f;
constexpr float kShakeSeconds = 0.25f;
constexpr float kShakePixels = 10.0f;

// Desktop stand-in for the phone's vibrator: a short shake of the main camera that a player sees, and a
// rumble on a game controller when one with haptics is plugged in.
void Vibrate() {
  if (engine::Camera* cam = engine::Camera::main()) {
    engine::Transform* t = cam->transform();
    // IsTweening finds the running shake because the tween below names t as its target. Starting a
    // second one would read a displaced position as home and leave the camera there at the end.
    // This return also skips the rumble below.
    if (engine::Tweens::IsTweening(t)) return;  // one shake at a time
    const engine::Vec2 home = t->localPosition;
    // The getter and setter lambdas share this value, and the tween calls them after Vibrate has
    // returned, so it can't be a local variable.
    auto progress = std::make_shared<float>(0.0f);
    // v runs from 0 to 1. SetUpdate(true) keeps the shake going while the game's time scale is 0,
    // and OnComplete puts back the exact starting position.
    engine::DOFloat([progress] { return *progress; },
                    [progress, t, home](float v) {
                      *progress = v;
                      // A decaying wobble: a few swings that die out by the end.
                      float amp = kShakePixels * (1.0f - v);
                      // Halfway, v = 0.5 gives amp = 5, so the offset is about 4.6 across and -2.1
                      // down the y axis. The vertical swing is limited to 60% of the horizontal
                      // one.
                      t->localPosition = home + engine::Vec2{amp * std::sin(v * 40.0f), amp * 0.6f * std::cos(v * 33.0f)};
                    },
                    1.0f, kShakeSeconds)
        .SetTarget(t)
        .SetUpdate(true)
        .OnComplete([t, home] { t->localPosition = home; });
  }
  // Checking SDL_WasInit first keeps repeated vibrations from raising SDL's init count for the
  // haptic subsystem.
  if (SDL_WasInit(SDL_INIT_HAPTIC) == 0) SDL_InitSubSystem(SDL_INIT_HAPTIC);
  if (SDL_NumHaptics() > 0) {
    if (SDL_Haptic* h = SDL_HapticOpen(0)) {
      if (SDL_HapticRumbleInit(h) == 0) SDL_HapticRumblePlay(h, 0.6f, 200);
      SDL_HapticClose(h);
    }
  }
}
}  // namespace

VOSTREL_COMPONENT(SoundManager, "SoundManager");

// Without a "Music" object the defaults stay: looping on, volume and pitch 1, and no clips.
void SoundManager::Configure(const nlohmann::json& j, engine::ContentContext& ctx) {
  if (j.contains("Music")) {
    const auto& m = j["Music"];
    ctx.Read(m, "audioName", Music.audioName);
    ctx.ReadClip(m, "audioClip", Music.audioClip);
    ctx.ReadClip(m, "audioInGame", Music.audioInGame);
    ctx.Read(m, "loop", Music.loop);
    ctx.Read(m, "volume", Music.volume);
    ctx.Read(m, "pitch", Music.pitch);
  }
  ctx.ReadClip(j, "btnSfx", btnSfx);
  ctx.ReadClip(j, "timeSfx", timeSfx);
}

void SoundManager::Awake() {
  // A duplicate leaves before it touches the audio, so the survivor's music plays on undisturbed.
  if (instance && instance.Get() != this) {
    engine::Destroy(gameObject());
    return;
  }
  instance = this;
  engine::DontDestroyOnLoad(gameObject());
  // Volume and mute are set before PlayMusic so that the first notes already follow the settings.
  engine::Audio::SetMusicVolume(Music.volume);
  engine::Audio::SetMusicMuted(!GameManager::Music());
  if (!Music.audioClip.empty()) engine::Audio::PlayMusic(Music.audioClip, Music.loop);
}

void SoundManager::OnDestroy() {
  // A duplicate destroyed by Awake also comes through here and must not clear the survivor's
  // reference.
  if (instance.Get() == this) instance.Reset();
}

void SoundManager::PlaySingle(const std::string& clip, float vol) {
  if (!GameManager::Sound() || clip.empty()) return;
  engine::Audio::PlayEffect(clip, vol);
}

void SoundManager::PlaybtnSfx() { PlaySingle(btnSfx, 1.0f); }

void SoundManager::playVibrate() {
  if (GameManager::Vibration()) Vibrate();
}

// flag means "music on", the opposite of the muted state the audio layer takes.
void SoundManager::MusicSwitch(bool flag) { engine::Audio::SetMusicMuted(!flag); }

void SoundManager::PlayTimerSound() {
  if (!GameManager::Sound() || timeSfx.empty()) return;
  engine::Audio::StartLoop(timeSfx, 1.0f);
}

// Not gated by the Sound setting, so a loop started earlier can still be stopped after the setting
// is turned off.
void SoundManager::StopTimerSound() { engine::Audio::StopLoop(); }

// Any scene not named exactly "HomeScene" counts as a game scene. An empty clip starts nothing.
void SoundManager::CheckOutBgm() {
  std::string clip;
  if (engine::World::Get().ActiveSceneName() == "HomeScene") {
    clip = Music.audioClip;
  } else {
    engine::Audio::SetMusicVolume(kGameMusicVolume);
    clip = Music.audioInGame;
  }
  if (!clip.empty()) engine::Audio::PlayMusic(clip, Music.loop);
}
