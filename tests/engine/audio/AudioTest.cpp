// The Audio facade over the null device: loading content, effects, music with mute, the loop source and
// volumes, as the game's sound service uses them.
#include "engine/audio/Audio.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <thread>
#include <chrono>
#include <vector>

#include "engine/audio/AudioTestSupport.h"
#include "engine/audio/NullAudioDevice.h"

namespace engine {
namespace {

using audio_test::LogCapture;
using audio_test::TempContent;

// Two small clips and a two-second tune (four beats at 120).
constexpr const char* kClips = R"({"beep": {"wave":"sine","sustain":0.05,"decay":0.05},
                                   "tick": {"layers":[{"sustain":0.01,"decay":0.02}],"length":1.0}})";
// At tempo 120 a beat lasts 0.5 seconds. The notes of "tune" add up to 1 + 1 + 2 = 4 beats, or 2
// seconds, and the single note of "other" lasts just as long. The position checks below rest on
// that length.
constexpr const char* kMusic = R"({"tune": {"tempo":120,"tracks":[{"voice":{},"notes":"C4:1 E4:1 G4:2"}]},
                                   "other": {"tempo":120,"tracks":[{"voice":{},"notes":"C5:4"}]}})";

// Gives each test a new null device behind the static Audio facade. Tests call Audio and then look
// through null_ at what reached the device, so both sides of a call can be checked. No content is
// loaded here; a test that needs sounds calls LoadSmall or loads its own.
class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto device = std::make_unique<NullAudioDevice>();
    // Taken before the move, after which the local unique_ptr is empty. Audio owns the device from
    // then on, so null_ must not be used after Shutdown or another Init.
    null_ = device.get();
    Audio::Init(std::move(device));
  }
  void TearDown() override { Audio::Shutdown(); }
  // The content folder object lives just until this returns, so later steps work with what
  // LoadClips has already taken in. The ASSERT leaves this helper alone, not the test that called
  // it.
  void LoadSmall() {
    TempContent content(kClips, kMusic);
    ASSERT_TRUE(Audio::LoadClips(content.Dir()));
  }
  NullAudioDevice* null_ = nullptr;
};

TEST_F(AudioTest, LoadsEveryShippedClipAndTune) {
  LogCapture log;
  ASSERT_TRUE(Audio::LoadClips());
  // front() is evaluated just when the expectation fails, that is, when there is a line to show.
  EXPECT_TRUE(log.lines.empty()) << log.lines.front();
  for (const char* clip : {"knife_throw", "wood_hit", "knife_hit_knife", "target_break", "boss_break", "coin",
                           "cash", "bomb", "star", "button_click", "timer_tick", "lose_life", "level_win",
                           "reward_fly", "wheel_tick", "wheel_win", "chest_hit", "door_open", "toast"}) {
    EXPECT_TRUE(Audio::HasClip(clip)) << clip;
    // Asked of the device as well as the facade: a name known to Audio whose samples never reached
    // the device could not be heard.
    EXPECT_TRUE(null_->HasClip(clip)) << clip;
  }
  for (const char* tune : {"home_music", "game_music"}) {
    EXPECT_TRUE(Audio::HasMusic(tune)) << tune;
    EXPECT_FALSE(Audio::HasClip(tune)) << "a tune is not an effect";
  }
}

// Each case breaks one thing and lists the words its single log line must contain, down to a path
// such as layers[1].decay for a nested field.
TEST_F(AudioTest, BadContentFailsWithOneLineNamingFileClipAndField) {
  struct Case {
    const char* clips;
    const char* music;
    std::vector<const char*> mentions;
  };
  // Covers a wrong type, an out-of-range volume, an unknown field, a bad note, a tune that takes a
  // clip's name, a trailing comma and a root that is not an object. In the second case "coin"
  // itself is valid and "bomb" is not, so the final HasClip check there catches a load that keeps
  // the good half.
  const Case cases[] = {
      {R"({"coin": {"baseFreq": "high"}})", "{}", {"clips.json", "\"coin\"", "baseFreq"}},
      {R"({"coin": {"sustain": 0.1}, "bomb": {"volume": 3}})", "{}", {"clips.json", "\"bomb\"", "volume"}},
      {R"({"star": {"layers": [{"wave": "sine"}, {"decay": "slow"}]}})", "{}", {"clips.json", "\"star\"", "layers[1].decay"}},
      {R"({"coin": {"pitch": 440}})", "{}", {"clips.json", "\"coin\"", "pitch"}},
      {R"({"coin": {}})", R"({"home_music": {"tracks": [{"voice": {}, "notes": "C4:1 X4:1"}]}})",
       {"music.json", "\"home_music\"", "tracks[0].notes", "X4:1"}},
      {R"({"coin": {}})", R"({"game_music": {"tempo": "fast", "tracks": [{"voice": {}, "notes": "C4"}]}})",
       {"music.json", "\"game_music\"", "tempo"}},
      {R"({"coin": {}})", R"({"coin": {"tracks": [{"voice": {}, "notes": "C4"}]}})", {"music.json", "\"coin\""}},
      {R"({"coin": {"sustain": 0.1,}})", "{}", {"clips.json", "JSON"}},
      {R"(["coin"])", "{}", {"clips.json"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clips + std::string(" / ") + c.music);
    TempContent content(c.clips, c.music);
    // Created anew per case, so the count of 1 covers this load alone.
    LogCapture log;
    EXPECT_FALSE(Audio::LoadClips(content.Dir()));
    ASSERT_EQ(log.lines.size(), 1u);
    for (const char* word : c.mentions) EXPECT_NE(log.lines[0].find(word), std::string::npos) << log.lines[0];
    EXPECT_FALSE(Audio::HasClip("coin")) << "a failed load loads nothing";
  }
}

TEST_F(AudioTest, MissingFileFailsWithOneLine) {
  LogCapture log;
  EXPECT_FALSE(Audio::LoadClips("no-such-content-dir"));
  // Neither file exists in that folder, yet one line naming clips.json is expected, so loading
  // must stop at the first file it cannot read.
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("clips.json"), std::string::npos) << log.lines[0];
}

TEST_F(AudioTest, EffectsPlayInOrderAtClampedVolumes) {
  LoadSmall();
  Audio::PlayEffect("beep");
  Audio::PlayEffect("tick", 0.4f);
  Audio::PlayEffect("beep", 2.5f);
  Audio::PlayEffect("beep", -1.0f);
  ASSERT_EQ(null_->Effects().size(), 4u);
  // No volume means 1.0, 2.5 is cut to 1.0 and -1.0 is raised to 0.0. The last one still counts as
  // a played effect; it is not dropped.
  const std::pair<const char*, float> expected[] = {{"beep", 1.0f}, {"tick", 0.4f}, {"beep", 1.0f}, {"beep", 0.0f}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(null_->Effects()[i].name, expected[i].first) << i;
    EXPECT_FLOAT_EQ(null_->Effects()[i].volume, expected[i].second) << i;
  }
}

TEST_F(AudioTest, TheNullDeviceKeepsTheMostRecentEffectsOnly) {
  // A long headless game plays effects all along: the device keeps the latest ones, in order.
  LoadSmall();
  const size_t n = NullAudioDevice::kRecentEffects;
  for (size_t i = 0; i < n + 10; ++i) Audio::PlayEffect(i < 10 ? "tick" : "beep", i + 1 == n + 10 ? 0.5f : 1.0f);
  ASSERT_EQ(null_->Effects().size(), n);
  EXPECT_EQ(null_->Effects().front().name, "beep") << "the oldest ten went first";
  EXPECT_FLOAT_EQ(null_->Effects().back().volume, 0.5f) << "the last one played is kept last";
}

// An unknown name must neither start anything nor flood the log when the game asks for it again
// and again.
TEST_F(AudioTest, UnknownNamesLogOncePerNameAndStaySilent) {
  LoadSmall();
  LogCapture log;
  for (int i = 0; i < 3; ++i) {
    Audio::PlayEffect("wood_hti");
    Audio::StartLoop("wood_hti");
    Audio::PlayMusic("home_musik");
  }
  Audio::PlayEffect("tune");  // a tune is not an effect
  Audio::PlayMusic("beep");   // nor an effect a tune
  EXPECT_TRUE(null_->Effects().empty());
  EXPECT_TRUE(null_->LoopClip().empty());
  EXPECT_FALSE(Audio::IsMusicPlaying());
  // The nine calls in the loop give two lines, since PlayEffect and StartLoop share the one for
  // "wood_hti". The two calls after it use a known name of the wrong kind and add one each: 2 + 2
  // = 4.
  ASSERT_EQ(log.lines.size(), 4u);
  EXPECT_NE(log.lines[0].find("wood_hti"), std::string::npos) << log.lines[0];
  EXPECT_NE(log.lines[1].find("home_musik"), std::string::npos) << log.lines[1];
}

TEST_F(AudioTest, MutedMusicKeepsPlayingSoUnmutingResumesFurtherOn) {
  LoadSmall();
  Audio::PlayMusic("tune");
  Audio::Update(0.5);
  Audio::SetMusicMuted(true);
  EXPECT_TRUE(null_->MusicMuted());
  Audio::Update(0.7);
  EXPECT_TRUE(Audio::IsMusicPlaying());
  // 0.5 + 0.7 = 1.2: the 0.7 seconds spent muted count in full. EXPECT_NEAR allows for rounding in
  // the sum.
  EXPECT_NEAR(Audio::MusicPositionSeconds(), 1.2, 1e-9);
  Audio::SetMusicMuted(false);
  EXPECT_FALSE(null_->MusicMuted());
  EXPECT_EQ(null_->Music(), "tune");
  EXPECT_NEAR(Audio::MusicPositionSeconds(), 1.2, 1e-9);
  Audio::Update(1.0);  // past the two-second loop: wraps
  // 1.2 + 1.0 = 2.2, less one 2-second pass, leaves 0.2.
  EXPECT_NEAR(Audio::MusicPositionSeconds(), 0.2, 1e-9);
}

// Changing the tune resets the position, here from 1.5 to 0, but leaves mute and music volume as
// they were, in the facade and on the device.
TEST_F(AudioTest, PlayMusicRestartsAndMuteSurvivesTheChange) {
  LoadSmall();
  Audio::PlayMusic("tune");
  Audio::Update(1.5);
  Audio::SetMusicMuted(true);
  Audio::SetMusicVolume(0.3f);
  Audio::PlayMusic("other");
  EXPECT_EQ(null_->Music(), "other");
  EXPECT_DOUBLE_EQ(Audio::MusicPositionSeconds(), 0.0);
  EXPECT_TRUE(Audio::IsMusicMuted());
  EXPECT_TRUE(null_->MusicMuted());
  EXPECT_FLOAT_EQ(null_->MusicVolume(), 0.3f);
  Audio::PlayMusic("other");  // the same tune again also starts over
  // Moves the position off zero, so the 0.0 expected next can come from nothing but the restart.
  Audio::Update(0.25);
  Audio::PlayMusic("other");
  EXPECT_DOUBLE_EQ(Audio::MusicPositionSeconds(), 0.0);
}

TEST_F(AudioTest, OneShotMusicEndsAndStopMusicStops) {
  LoadSmall();
  // The second argument turns looping off. After 1.9 seconds the 2-second tune still plays; at 1.9
  // + 0.2 = 2.1 it has ended, where a looping one would have wrapped.
  Audio::PlayMusic("tune", false);
  Audio::Update(1.9);
  EXPECT_TRUE(Audio::IsMusicPlaying());
  Audio::Update(0.2);
  EXPECT_FALSE(Audio::IsMusicPlaying());
  // Started afresh, with looping by default, so that StopMusic has something to stop.
  Audio::PlayMusic("tune");
  Audio::StopMusic();
  EXPECT_FALSE(Audio::IsMusicPlaying());
  EXPECT_DOUBLE_EQ(Audio::MusicPositionSeconds(), 0.0);
}

TEST_F(AudioTest, LoopSourceHoldsOneClipUntilStopped) {
  LoadSmall();
  Audio::StartLoop("tick", 0.6f);
  EXPECT_EQ(null_->LoopClip(), "tick");
  EXPECT_FLOAT_EQ(null_->LoopVolume(), 0.6f);
  Audio::PlayEffect("beep");  // effects do not disturb it
  // Replaces "tick" without a StopLoop in between. The volume goes back to the default 1.0 and
  // does not inherit the 0.6 of the clip before.
  Audio::StartLoop("beep");
  EXPECT_EQ(null_->LoopClip(), "beep");
  EXPECT_FLOAT_EQ(null_->LoopVolume(), 1.0f);
  Audio::StopLoop();
  EXPECT_TRUE(null_->LoopClip().empty());
  Audio::StopLoop();  // stopping twice is harmless
  EXPECT_TRUE(null_->LoopClip().empty());
}

TEST_F(AudioTest, GlobalVolumeIsClampedAndReachesTheDevice) {
  // Pairs of the value given and the value kept. NaN needs its own case because every ordering
  // comparison with it is false, so a clamp built from plain comparisons could let it through; it
  // must end up as 0.
  const std::pair<float, float> cases[] = {{0.25f, 0.25f}, {1.0f, 1.0f}, {0.0f, 0.0f}, {1.7f, 1.0f},
                                           {-0.5f, 0.0f},  {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
  for (const auto& [given, kept] : cases) {
    SCOPED_TRACE(given);
    Audio::SetGlobalVolume(given);
    EXPECT_FLOAT_EQ(Audio::GetGlobalVolume(), kept);
    EXPECT_FLOAT_EQ(null_->MasterVolume(), kept);
  }
  Audio::SetMusicVolume(4.0f);
  EXPECT_FLOAT_EQ(Audio::GetMusicVolume(), 1.0f);
}

// A second Init must not inherit volume or mute from the first, so both are moved off their
// defaults beforehand.
TEST_F(AudioTest, InitStartsFromDefaults) {
  Audio::SetGlobalVolume(0.2f);
  Audio::SetMusicMuted(true);
  auto device = std::make_unique<NullAudioDevice>();
  NullAudioDevice* fresh = device.get();
  Audio::Init(std::move(device));
  EXPECT_FLOAT_EQ(Audio::GetGlobalVolume(), 1.0f);
  EXPECT_FALSE(Audio::IsMusicMuted());
  EXPECT_FLOAT_EQ(fresh->MasterVolume(), 1.0f);
  EXPECT_FALSE(Audio::HasClip("beep"));
  // The device from SetUp has been replaced, so the fixture's pointer has to follow the new one.
  null_ = fresh;
}

// A plain TEST without the fixture, since it needs Audio with no device set up. The calls must do
// nothing audible and must not crash.
TEST(AudioNoDeviceTest, CallsAfterShutdownAreSilentAndSafe) {
  Audio::Shutdown();
  LogCapture log;
  Audio::PlayEffect("coin");
  Audio::PlayMusic("home_music");
  Audio::Update(0.1);
  EXPECT_FALSE(Audio::IsMusicPlaying());
  // Device() returns a reference even now, and what it refers to must be a null device. Casting
  // the pointer gives nullptr on a mismatch, where casting a reference would throw.
  EXPECT_NE(dynamic_cast<NullAudioDevice*>(&Audio::Device()), nullptr);
  Audio::Shutdown();
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// A null device that keeps the samples it is given.
class KeepingDevice : public NullAudioDevice {
 public:
  bool NeedsSamples() const override { return true; }
  void AddClip(const std::string& name, Pcm pcm) override {
    ++adds;
    kept[name] = pcm.samples;
    NullAudioDevice::AddClip(name, std::move(pcm));
  }
  std::map<std::string, std::vector<int16_t>> kept;
  size_t adds = 0;
};

// Loads the content with a cache folder into a fresh keeping device; returns what the device got.
std::map<std::string, std::vector<int16_t>> LoadWithCache(const std::string& content, const std::string& cache) {
  auto dev = std::make_unique<KeepingDevice>();
  KeepingDevice* d = dev.get();
  Audio::Init(std::move(dev));
  // Set after Init and before LoadClips, so that the load already uses the cache.
  Audio::SetCacheDir(cache);
  EXPECT_TRUE(Audio::LoadClips(content));
  // Copied out before Shutdown, because Audio owns the device that d points to.
  auto kept = d->kept;
  Audio::Shutdown();
  return kept;
}

// With the error_code overload a folder that does not exist gives an empty list and no exception.
// The order of the entries is unspecified, so files[0] is meaningful just while there is one file.
std::vector<std::filesystem::path> CacheFiles(const std::string& dir) {
  std::vector<std::filesystem::path> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) out.push_back(e.path());
  return out;
}

// The cache saves start-up synthesis and can never play stale or damaged sound: a second start reads the
// file, changed parameters get a file of their own, a damaged file is synthesised again.
TEST(AudioCacheTest, SecondStartReadsTheCacheAndChangedOrDamagedFilesAreSynthesisedAgain) {
  TempContent content(kClips, kMusic);
  TempContent cacheHome("{}", "{}");
  const std::string cache = cacheHome.Dir() + "/cache";
  auto fresh = LoadWithCache(content.Dir(), cache);
  ASSERT_EQ(fresh.size(), 4u);
  auto files = CacheFiles(cache);
  ASSERT_EQ(files.size(), 1u) << "one cache file, no temporary left behind";

  // A second start reads the file back: the same samples, and the file is not written again.
  auto inode = [](const std::filesystem::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
  };
  const auto first = inode(files[0]);
  EXPECT_EQ(LoadWithCache(content.Dir(), cache), fresh);
  EXPECT_EQ(inode(files[0]), first) << "an intact cache was synthesised and written again";

  // A sample changed in the file (the last eight bytes are its checksum, the two before them the last
  // sample) is never played: everything is synthesised again and the file rebuilt.
  {
    std::fstream f(files[0], std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(-10, std::ios::end);
    const int16_t mark = 12345;
    f.write(reinterpret_cast<const char*>(&mark), 2);
  }
  EXPECT_EQ(LoadWithCache(content.Dir(), cache), fresh);
  EXPECT_NE(inode(files[0]), first);

  // Changed parameters: a new key, synthesised afresh (the marked file is not used).
  TempContent changed(R"({"beep": {"wave":"sine","sustain":0.07,"decay":0.05},
                          "tick": {"layers":[{"sustain":0.01,"decay":0.02}],"length":1.0}})",
                      kMusic);
  auto other = LoadWithCache(changed.Dir(), cache);
  EXPECT_EQ(CacheFiles(cache).size(), 2u);
  EXPECT_NE(other["beep"].size(), fresh["beep"].size());
  EXPECT_EQ(other["tune"], fresh["tune"]);

  // A cut-off file is not trusted: the sound is synthesised again.
  std::filesystem::resize_file(files[0], std::filesystem::file_size(files[0]) / 2);
  EXPECT_EQ(LoadWithCache(content.Dir(), cache), fresh);
}

// The game's load on a sounding device makes nothing up front: each clip is synthesised when first
// played and each tune on a worker when first asked for. What the device plays must be the samples the
// eager load gives it, for every shipped clip and tune; and before anything sounds, nothing is held.
TEST(AudioOnDemandTest, EveryShippedSoundIsTheEagerSynthesisAndNothingIsMadeBeforeItIsNeeded) {
  const auto eager = LoadWithCache(VOSTREL_CONTENT_DIR, "");
  ASSERT_GT(eager.size(), 20u);

  auto dev = std::make_unique<KeepingDevice>();
  KeepingDevice* d = dev.get();
  Audio::Init(std::move(dev));
  ASSERT_TRUE(Audio::LoadClipsInBackground(VOSTREL_CONTENT_DIR));
  EXPECT_TRUE(d->kept.empty()) << "synthesised at load: " << d->kept.begin()->first;
  for (const auto& [name, samples] : eager) {
    SCOPED_TRACE(name);
    if (Audio::HasMusic(name)) {
      Audio::PlayMusic(name, true);
      Audio::FinishLoading();
      EXPECT_EQ(d->Music(), name);
    } else {
      Audio::PlayEffect(name, 1.0f);
      ASSERT_FALSE(d->Effects().empty());
      EXPECT_EQ(d->Effects().back().name, name) << "the first play of a clip must sound";
    }
    ASSERT_EQ(d->kept.count(name), 1u);
    EXPECT_TRUE(d->kept[name] == samples) << "not the eager synthesis";
  }
  // A second play does not make the clip again.
  const size_t before = d->adds;
  Audio::PlayEffect("coin", 1.0f);
  Audio::StartLoop("timer_tick", 1.0f);
  EXPECT_EQ(d->adds, before);
  Audio::Shutdown();
}

// A tune asked for while it is being made starts once Update finds it made; a later request replaces an
// earlier one, StopMusic cancels one, and a tune already made starts at once.
TEST(AudioOnDemandTest, MusicAskedForStartsWhenItsTuneIsMadeAndTheLastRequestWins) {
  TempContent content(kClips, kMusic);
  auto dev = std::make_unique<KeepingDevice>();
  KeepingDevice* d = dev.get();
  Audio::Init(std::move(dev));
  ASSERT_TRUE(Audio::LoadClipsInBackground(content.Dir()));
  auto settle = [] {
    for (int i = 0; i < 2000 && Audio::IsLoading(); ++i) {
      Audio::Update(0.001);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Audio::Update(0.001);
  };
  Audio::PlayMusic("tune", true);
  Audio::PlayMusic("other", false);
  settle();
  EXPECT_EQ(d->Music(), "other");
  EXPECT_FALSE(d->MusicLooping());

  Audio::PlayMusic("tune", true);
  Audio::StopMusic();
  settle();
  EXPECT_EQ(d->Music(), "") << "stopped music started later";

  Audio::PlayMusic("other", true);
  EXPECT_EQ(d->Music(), "other") << "a tune already made waits for nothing";
  EXPECT_EQ(d->kept.size(), 2u);
  Audio::Shutdown();
}

}  // namespace
}  // namespace engine
