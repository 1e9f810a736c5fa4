#include "engine/audio/NullAudioDevice.h"

#include <cassert>
#include <cmath>

namespace engine {

void NullAudioDevice::AddClip(const std::string& name, Pcm pcm) { AddClipLength(name, pcm.Seconds()); }

void NullAudioDevice::AddClipLength(const std::string& name, double seconds) {
  if (music_ == name) StopMusic();
  if (loop_ == name) StopLoop();
  clipSeconds_[name] = seconds;
}

void NullAudioDevice::PlayEffect(const std::string& name, float volume) {
  assert(HasClip(name) && "the Audio facade filters unknown clips");
  effects_.push_back({name, volume});
  if (effects_.size() > kRecentEffects) effects_.pop_front();
}

void NullAudioDevice::PlayMusic(const std::string& name, bool loop) {
  assert(HasClip(name) && "the Audio facade filters unknown clips");
  music_ = name;
  musicLoop_ = loop;
  musicPosition_ = 0;
}

void NullAudioDevice::StopMusic() {
  music_.clear();
  musicPosition_ = 0;
}

void NullAudioDevice::StartLoop(const std::string& name, float volume) {
  assert(HasClip(name) && "the Audio facade filters unknown clips");
  loop_ = name;
  loopVolume_ = volume;
}

void NullAudioDevice::StopLoop() { loop_.clear(); }

void NullAudioDevice::Update(double dt) {
  assert(dt >= 0);
  if (music_.empty()) return;
  // Muting does not pause: the tune runs on silently, as on a real device.
  const double length = clipSeconds_[music_];
  musicPosition_ += dt;
  if (musicPosition_ < length) return;
  // fmod covers a step longer than the tune: 1.5 s plus 5 s in a 2 s loop lands on 0.5 s. A zero
  // length would give NaN, so such a loop stops instead.
  if (musicLoop_ && length > 0) {
    musicPosition_ = std::fmod(musicPosition_, length);
  } else {
    StopMusic();
  }
}

}  // namespace engine
