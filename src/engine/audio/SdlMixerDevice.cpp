#include "engine/audio/SdlMixerDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/audio/NullAudioDevice.h"
#include "engine/core/Log.h"
#include "engine/core/SharedLibrary.h"

namespace engine {

namespace {
// SDL_mixer is opened with the first device (a headless run never opens one), with the types of its header.
#define VOSTREL_MIXER_FUNCTIONS(X)                                                               \
  X(Mix_AllocateChannels) X(Mix_CloseAudio) X(Mix_FreeChunk) X(Mix_GetChunk) X(Mix_HaltChannel)  \
  X(Mix_MasterVolume) X(Mix_OpenAudioDevice) X(Mix_PlayChannel) X(Mix_Playing) X(Mix_QuerySpec)  \
  X(Mix_QuickLoad_RAW) X(Mix_RegisterEffect) X(Mix_ReserveChannels) X(Mix_UnregisterAllEffects)  \
  X(Mix_Volume)
struct MixerFunctions {
#define VOSTREL_DECLARE_FUNCTION(f) decltype(&::f) f;
  VOSTREL_MIXER_FUNCTIONS(VOSTREL_DECLARE_FUNCTION)
#undef VOSTREL_DECLARE_FUNCTION
};

const MixerFunctions& Mixer() {
  static const MixerFunctions f = [] {
    static SharedLibrary lib("libSDL2_mixer-2.0.so.0", "the game's sound is played with it");
    MixerFunctions t;
#define VOSTREL_RESOLVE(fn) t.fn = lib.Function<decltype(&::fn)>(#fn);
    VOSTREL_MIXER_FUNCTIONS(VOSTREL_RESOLVE)
#undef VOSTREL_RESOLVE
    return t;
  }();
  return f;
}
}  // namespace

namespace {

constexpr int kRate = 44100;
constexpr int kMusicChannel = 0;
constexpr int kLoopChannel = 1;
constexpr int kFirstEffectChannel = 2;
constexpr int kBytesPerFrame = 2 * sizeof(int16_t);

bool g_open = false;  // SDL_mixer has one output per process

// Scales 0..1 to SDL_mixer's 0..128, so 0.5 gives 64. The clamp matters below zero too: Mix_Volume
// takes a negative value as a query and would leave the old volume in place.
int MixVolume(float volume) { return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

}  // namespace

std::unique_ptr<SdlMixerDevice> SdlMixerDevice::Open() {
  assert(!g_open && "close the open SdlMixerDevice (Audio::Shutdown) before opening another");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Warn(std::string("Audio: no sound output (") + SDL_GetError() + "); continuing without sound");
    return nullptr;
  }
  // No format changes allowed: SDL converts for the hardware, so our PCM is always the chunks' format.
  if (Mixer().Mix_OpenAudioDevice(kRate, AUDIO_S16SYS, 2, 1024, nullptr, 0) != 0) {
    Log::Warn(std::string("Audio: cannot open the sound output (") + Mix_GetError() + "); continuing without sound");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  int rate = 0, channels = 0;
  Uint16 format = 0;
  Mixer().Mix_QuerySpec(&rate, &format, &channels);
  assert(rate == kRate && format == AUDIO_S16SYS && channels == 2);
  Mixer().Mix_AllocateChannels(kChannels);
  Mixer().Mix_ReserveChannels(kFirstEffectChannel);
  g_open = true;
  return std::unique_ptr<SdlMixerDevice>(new SdlMixerDevice());
}

std::unique_ptr<AudioDevice> SdlMixerDevice::OpenOrNull() {
  if (auto device = Open()) return device;
  return std::make_unique<NullAudioDevice>();
}

SdlMixerDevice::~SdlMixerDevice() {
  Mixer().Mix_HaltChannel(-1);
  for (auto& [name, clip] : clips_) Mixer().Mix_FreeChunk(clip->chunk);
  Mixer().Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  g_open = false;
}

SdlMixerDevice::Clip* SdlMixerDevice::Find(const std::string& name) {
  auto it = clips_.find(name);
  assert(it != clips_.end() && "the Audio facade filters unknown clips");
  return it == clips_.end() ? nullptr : it->second.get();
}

void SdlMixerDevice::AddClip(const std::string& name, Pcm pcm) {
  assert(pcm.sampleRate == kRate && (pcm.channels == 1 || pcm.channels == 2));
  if (auto old = clips_.find(name); old != clips_.end()) {
    // A playing chunk must not lose its samples.
    for (int ch = 0; ch < kChannels; ++ch)
      if (Mixer().Mix_GetChunk(ch) == old->second->chunk) Mixer().Mix_HaltChannel(ch);
    if (music_ == name) music_.clear();
    Mixer().Mix_FreeChunk(old->second->chunk);
    clips_.erase(old);
  }
  auto clip = std::make_unique<Clip>();
  if (pcm.channels == 2) {
    clip->stereo = std::move(pcm.samples);
  } else {
    clip->stereo.resize(pcm.samples.size() * 2);
    for (size_t i = 0; i < pcm.samples.size(); ++i) clip->stereo[2 * i] = clip->stereo[2 * i + 1] = pcm.samples[i];
  }
  clip->seconds = static_cast<double>(clip->stereo.size() / 2) / kRate;
  if (clip->stereo.empty()) clip->stereo.assign(2, 0);  // SDL_mixer refuses an empty chunk
  clip->chunk = Mixer().Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(clip->stereo.data()),
                                  static_cast<Uint32>(clip->stereo.size() * sizeof(int16_t)));
  if (!clip->chunk) {
    Log::Error("Audio: cannot make a chunk for clip \"" + name + "\" (" + Mix_GetError() + ")");
    return;
  }
  clips_[name] = std::move(clip);
}

void SdlMixerDevice::PlayEffect(const std::string& name, float volume) {
  Clip* clip = Find(name);
  if (!clip || !clip->chunk) return;
  // Pick an idle effect channel, else the one whose effect started longest ago.
  int channel = kFirstEffectChannel;
  for (int ch = kFirstEffectChannel; ch < kChannels; ++ch) {
    if (!Mixer().Mix_Playing(ch)) {
      channel = ch;
      break;
    }
    if (effectStarted_[ch] < effectStarted_[channel]) channel = ch;
  }
  Mixer().Mix_HaltChannel(channel);
  Mixer().Mix_Volume(channel, MixVolume(volume));  // set before starting, so no sample plays at the old volume
  if (Mixer().Mix_PlayChannel(channel, clip->chunk, 0) < 0) return;
  effectStarted_[channel] = ++effectSerial_;
}

void SdlMixerDevice::CountMusicFrames(int, void*, int len, void* self) {
  // len is in bytes, 4 to a stereo frame, so 4096 bytes add 1024 frames. Relaxed order is enough
  // because the counter guards no other data.
  static_cast<SdlMixerDevice*>(self)->musicFrames_.fetch_add(static_cast<uint64_t>(len / kBytesPerFrame),
                                                              std::memory_order_relaxed);
}

void SdlMixerDevice::PlayMusic(const std::string& name, bool loop) {
  Clip* clip = Find(name);
  if (!clip || !clip->chunk) return;
  Mixer().Mix_HaltChannel(kMusicChannel);  // also drops the channel's effect callback
  musicFrames_.store(0);
  music_ = name;
  musicLoop_ = loop;
  musicSeconds_ = clip->seconds;
  ApplyMusicVolume();
  Mixer().Mix_RegisterEffect(kMusicChannel, &SdlMixerDevice::CountMusicFrames, nullptr, this);
  if (Mixer().Mix_PlayChannel(kMusicChannel, clip->chunk, loop ? -1 : 0) < 0) {
    Log::Error("Audio: cannot play music \"" + name + "\" (" + Mix_GetError() + ")");
    Mixer().Mix_UnregisterAllEffects(kMusicChannel);
    music_.clear();
  }
}

void SdlMixerDevice::StopMusic() {
  Mixer().Mix_HaltChannel(kMusicChannel);
  music_.clear();
  musicFrames_.store(0);
}

void SdlMixerDevice::ApplyMusicVolume() { Mixer().Mix_Volume(kMusicChannel, musicMuted_ ? 0 : MixVolume(musicVolume_)); }

void SdlMixerDevice::SetMusicVolume(float volume) {
  musicVolume_ = volume;
  ApplyMusicVolume();
}

void SdlMixerDevice::SetMusicMuted(bool muted) {
  musicMuted_ = muted;
  ApplyMusicVolume();
}

bool SdlMixerDevice::IsMusicPlaying() const { return !music_.empty() && Mixer().Mix_Playing(kMusicChannel); }

double SdlMixerDevice::MusicPositionSeconds() const {
  if (!IsMusicPlaying()) return 0;
  const double played = static_cast<double>(musicFrames_.load(std::memory_order_relaxed)) / kRate;
  // The frame count keeps growing across repeats: 1102500 frames are 25 s, which in a 10 s loop is
  // position 5. A one-shot is capped at its length.
  return musicLoop_ && musicSeconds_ > 0 ? std::fmod(played, musicSeconds_) : std::min(played, musicSeconds_);
}

void SdlMixerDevice::StartLoop(const std::string& name, float volume) {
  Clip* clip = Find(name);
  if (!clip || !clip->chunk) return;
  Mixer().Mix_HaltChannel(kLoopChannel);
  Mixer().Mix_Volume(kLoopChannel, MixVolume(volume));
  Mixer().Mix_PlayChannel(kLoopChannel, clip->chunk, -1);
}

void SdlMixerDevice::StopLoop() { Mixer().Mix_HaltChannel(kLoopChannel); }

void SdlMixerDevice::SetMasterVolume(float volume) { Mixer().Mix_MasterVolume(MixVolume(volume)); }

}  // namespace engine
