// The SDL_mixer device on SDL's dummy output (no sound card needed) and the fall-back to null audio.
#include "engine/audio/SdlMixerDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioTestSupport.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/audio/Synth.h"

namespace engine {
namespace {

using audio_test::LogCapture;

// Sets SDL_AUDIODRIVER for one test and puts the old value back.
class AudioDriver {
 public:
  // Must be constructed before the device opens, since SDL reads the variable when its audio
  // starts. The tests declare it first, so it is destroyed last, after a local device has closed.
  // The old value is copied into a string because setenv may invalidate the pointer getenv
  // returned.
  explicit AudioDriver(const char* driver) {
    if (const char* old = std::getenv("SDL_AUDIODRIVER")) old_ = old, hadOld_ = true;
    setenv("SDL_AUDIODRIVER", driver, 1);
  }
  ~AudioDriver() {
    if (hadOld_) setenv("SDL_AUDIODRIVER", old_.c_str(), 1);
    else unsetenv("SDL_AUDIODRIVER");
  }

 private:
  std::string old_;
  // Tells a variable that was unset from one set to an empty string, so the destructor knows
  // whether to restore it or remove it.
  bool hadOld_ = false;
};

// Waits (up to a few seconds of wall time) for SDL's audio thread to make cond true.
bool WaitFor(const std::function<bool()>& cond) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    if (cond()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // One last look after the deadline, in case the condition came true during the final sleep.
  return cond();
}

// Mono at 44100 Hz. Only the sustain is set, so the clip runs longer than the given seconds by
// whatever decay it has.
Pcm Beep(double seconds) {
  ClipParams p;
  p.wave = Wave::Sine;
  p.sustain = static_cast<float>(seconds);
  return Pcm{Synthesize(p), 1, 44100};
}

TEST(AudioSdlMixerTest, OpensOnTheDummyDriverAndPlaysAnEffect) {
  AudioDriver driver("dummy");
  LogCapture log;
  std::unique_ptr<SdlMixerDevice> device = SdlMixerDevice::Open();
  ASSERT_NE(device, nullptr) << (log.lines.empty() ? "" : log.lines[0]);
  device->AddClip("beep", Beep(0.5));
  device->PlayEffect("beep", 0.8f);
  // Channel -1 asks SDL_mixer for the number of channels playing. The half-second beep is long
  // enough to still be sounding at the second count.
  EXPECT_GE(Mix_Playing(-1), 1);
  device->PlayEffect("beep", 0.8f);
  EXPECT_GE(Mix_Playing(-1), 2) << "effects overlap";
  EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

TEST(AudioSdlMixerTest, ManyEffectsAtOnceNeverStopTheMusicOrTheLoop) {
  AudioDriver driver("dummy");
  std::unique_ptr<SdlMixerDevice> device = SdlMixerDevice::Open();
  ASSERT_NE(device, nullptr);
  device->AddClip("beep", Beep(1.0));
  device->AddClip("tune", Beep(2.0));
  device->PlayMusic("tune", true);
  device->StartLoop("beep", 0.5f);
  // Asks for three times as many effects as there are channels, after the music and the loop have
  // started, so a device that took over any busy channel would cut one of them off.
  for (int i = 0; i < 3 * SdlMixerDevice::kChannels; ++i) device->PlayEffect("beep", 1.0f);
  EXPECT_TRUE(device->IsMusicPlaying());
  EXPECT_EQ(Mix_Playing(1), 1) << "the loop source";
  // The one-second beeps cannot have finished yet, so every channel should still be busy.
  EXPECT_EQ(Mix_Playing(-1), SdlMixerDevice::kChannels);
  device->StopLoop();
  EXPECT_EQ(Mix_Playing(1), 0);
}

TEST(AudioSdlMixerTest, MusicPositionFollowsPlaybackAndRunsOnWhileMuted) {
  AudioDriver driver("dummy");
  std::unique_ptr<SdlMixerDevice> device = SdlMixerDevice::Open();
  ASSERT_NE(device, nullptr);
  device->AddClip("tune", Beep(3.0));
  device->PlayMusic("tune", true);
  // The position moves only once SDL's audio thread asks for samples, so the test waits for it
  // instead of reading it straight after PlayMusic.
  ASSERT_TRUE(WaitFor([&] { return device->MusicPositionSeconds() > 0.05; })) << "SDL never pulled the music";
  device->SetMusicMuted(true);
  const double atMute = device->MusicPositionSeconds();
  // Muting must silence the music without stopping its clock. The tune lasts at least three
  // seconds, so the extra 0.1 s is reached well before it wraps.
  EXPECT_TRUE(WaitFor([&] { return device->MusicPositionSeconds() > atMute + 0.1; })) << "muting paused the music";
  EXPECT_TRUE(device->IsMusicPlaying());
  device->SetMusicMuted(false);
  device->StopMusic();
  EXPECT_FALSE(device->IsMusicPlaying());
  EXPECT_DOUBLE_EQ(device->MusicPositionSeconds(), 0.0);
}

TEST(AudioSdlMixerTest, TheFacadeRunsTheShippedContentOnIt) {
  AudioDriver driver("dummy");
  LogCapture log;
  Audio::Init(SdlMixerDevice::OpenOrNull());
  // OpenOrNull hides a failed open behind a null device. Without this cast the rest of the test
  // could pass without touching SDL.
  EXPECT_NE(dynamic_cast<SdlMixerDevice*>(&Audio::Device()), nullptr);
  ASSERT_TRUE(Audio::LoadClips());
  Audio::PlayMusic("home_music");
  Audio::SetMusicMuted(true);
  Audio::PlayEffect("coin", 0.7f);
  Audio::StartLoop("timer_tick");
  Audio::SetGlobalVolume(0.5f);
  EXPECT_TRUE(Audio::IsMusicPlaying());
  Audio::StopLoop();
  // Reloading replaces clips that are playing; their samples must outlive the chunks.
  ASSERT_TRUE(Audio::LoadClips());
  Audio::PlayEffect("bomb");
  // Shutting down before the log check means that complaints made while closing are caught too,
  // and it happens while the dummy driver setting is still in place.
  Audio::Shutdown();
  EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

TEST(AudioSdlMixerTest, NoOutputFallsBackToNullAudioWithOneLine) {
  // Once SDL audio is running, changing the environment variable no longer selects a driver, so
  // the failure this test needs could not be provoked.
  if (SDL_WasInit(SDL_INIT_AUDIO)) GTEST_SKIP() << "SDL audio is already up in this process";
  AudioDriver driver("vostrel_no_such_driver");
  LogCapture log;
  std::unique_ptr<AudioDevice> device = SdlMixerDevice::OpenOrNull();
  EXPECT_NE(dynamic_cast<NullAudioDevice*>(device.get()), nullptr);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("sound"), std::string::npos) << log.lines[0];
}

}  // namespace
}  // namespace engine
