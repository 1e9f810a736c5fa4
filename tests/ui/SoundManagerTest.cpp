// The sound service over the silent audio device: the shipped SoundManager template, effects and the
// timer tick gated by the Sound setting, music muting that keeps the track's place, the scene music
// (home, game, home again), one service per process, and vibration as a camera shake.
#include <gtest/gtest.h>

#include <memory>

#include "engine/audio/Audio.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/scene/Camera.h"
#include "engine/tween/Tweens.h"
#include "state/EnergyFixture.h"
#include "state/GameManager.h"
#include "ui/SoundManager.h"

namespace {

// Runs the real service against a device that records what it is told to play. The device is
// shared by the whole suite and the world is new for each test, so the constructor clears what an
// earlier test left in the audio module.
class SoundManagerTest : public ::testing::Test {
 protected:
  // The shipped clips and tunes are synthesised once for the suite.
  static void SetUpTestSuite() {
    auto device = std::make_unique<engine::NullAudioDevice>();
    // The raw pointer is taken before ownership moves to the audio module. It only observes the
    // device and is valid until Shutdown, after which it is set to null.
    device_ = device.get();
    engine::Audio::Init(std::move(device));
    ASSERT_TRUE(engine::Audio::LoadClips());
  }
  static void TearDownTestSuite() {
    engine::Audio::Shutdown();
    device_ = nullptr;
  }

  SoundManagerTest() {
    engine::Log::EnableStderr(false);
    // Clip names in content are checked against what the audio module holds, as in the game.
    engine::Content::SetClipChecker(
        [](const std::string& n) { return engine::Audio::HasClip(n) || engine::Audio::HasMusic(n); });
    // Music, loop, mute, volume and recorded effects live in the shared device, not in the world.
    // Without these resets a test could pass or fail on what the one before it played.
    engine::Audio::StopMusic();
    engine::Audio::StopLoop();
    engine::Audio::SetMusicMuted(false);
    engine::Audio::SetMusicVolume(1.0f);
    device_->ClearEffects();
    // A scene that is neither HomeScene nor GameScene, so a track heard at the start comes from
    // the service itself.
    Scene("Elsewhere");
  }
  ~SoundManagerTest() override {
    // The world is destroyed before the clip checker is removed, the reverse of the order in which
    // they are used.
    h.world.reset();
    engine::Content::SetClipChecker(nullptr);
    engine::Log::EnableStderr(true);
  }

  // The assertion ends only this helper: after a failed load the test is marked as failed but
  // carries on in the calling body.
  void Scene(const std::string& name) { ASSERT_TRUE(h.world->LoadSceneNow(name)) << name; }
  // The service as the game makes it: from its template.
  SoundManager* Make() {
    engine::GameObject* go = engine::Instantiate("SoundManager");
    EXPECT_NE(go, nullptr);
    return go ? go->GetComponent<SoundManager>() : nullptr;
  }
  // Moves the game frames and then the audio clock by the same span, so track positions can be
  // compared with the seconds played.
  void Play(double seconds) {
    h.StepSeconds(seconds);
    engine::Audio::Update(seconds);
  }
  engine::NullAudioDevice& dev() { return *device_; }

  energytest::StandInContent content;
  engine::test::Harness h;
  static inline engine::NullAudioDevice* device_ = nullptr;
};

TEST_F(SoundManagerTest, TemplateStartsTheHomeTrackLoopingAtItsVolume) {
  SoundManager* s = Make();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(SoundManager::instance.Get(), s);
  EXPECT_EQ(s->Music.audioClip, "home_music");
  EXPECT_EQ(s->Music.audioInGame, "game_music");
  EXPECT_EQ(s->btnSfx, "button_click");
  EXPECT_EQ(s->timeSfx, "timer_tick");
  EXPECT_EQ(dev().Music(), "home_music");
  EXPECT_TRUE(dev().MusicLooping());
  EXPECT_FALSE(dev().MusicMuted());
  // The constructor left the volume at 1, so this shows that the service applied the volume set in
  // its template.
  EXPECT_FLOAT_EQ(dev().MusicVolume(), s->Music.volume);
}

TEST_F(SoundManagerTest, MusicSettingOffAtStartPlaysTheTrackMuted) {
  // The setting is changed before the service exists, to show that it is read at the start without
  // a call to MusicSwitch.
  GameManager::SetMusic(false);
  ASSERT_NE(Make(), nullptr);
  EXPECT_EQ(dev().Music(), "home_music");
  // The track is started although nothing is heard, so unmuting later has a running track to
  // return to.
  EXPECT_TRUE(dev().MusicMuted());
}

TEST_F(SoundManagerTest, SoundOffSilencesEffectsAndTheTimerButNotTheMusic) {
  SoundManager* s = Make();
  ASSERT_NE(s, nullptr);
  GameManager::SetSound(false);
  s->PlaySingle("coin");
  s->PlaybtnSfx();
  s->PlayTimerSound();
  EXPECT_TRUE(dev().Effects().empty());
  EXPECT_EQ(dev().LoopClip(), "");
  EXPECT_EQ(dev().Music(), "home_music");
  EXPECT_FALSE(dev().MusicMuted());

  GameManager::SetSound(true);
  s->PlaySingle("coin", 0.5f);
  s->PlaybtnSfx();
  s->PlaySingle("");  // an unset clip plays nothing
  // Three calls, two effects: the empty name was dropped. The size is asserted because the entries
  // are indexed next.
  ASSERT_EQ(dev().Effects().size(), 2u);
  EXPECT_EQ(dev().Effects()[0].name, "coin");
  EXPECT_FLOAT_EQ(dev().Effects()[0].volume, 0.5f);
  EXPECT_EQ(dev().Effects()[1].name, "button_click");
  EXPECT_FLOAT_EQ(dev().Effects()[1].volume, 1.0f);
  s->PlayTimerSound();
  // The tick runs as a loop, apart from the one-shot effects, so it is read from a different place
  // and needs its own stop.
  EXPECT_EQ(dev().LoopClip(), "timer_tick");
  s->StopTimerSound();
  EXPECT_EQ(dev().LoopClip(), "");
  EXPECT_EQ(dev().Music(), "home_music") << "effects never interrupt the music";
}

TEST_F(SoundManagerTest, MusicSwitchMutesAtOnceAndResumesTheSameTrackWhereItGot) {
  SoundManager* s = Make();
  ASSERT_NE(s, nullptr);
  Play(4.0);
  const double before = dev().MusicPositionSeconds();
  // Makes sure that the track has really advanced, or the comparison at the end could not tell
  // resuming from restarting.
  ASSERT_GT(before, 3.5);
  GameManager::SetMusic(false);
  s->MusicSwitch(false);
  EXPECT_TRUE(dev().MusicMuted());
  Play(2.0);
  GameManager::SetMusic(true);
  s->MusicSwitch(true);
  EXPECT_FALSE(dev().MusicMuted());
  EXPECT_EQ(dev().Music(), "home_music");
  // About 4 seconds before the mute and 2 during it give roughly 6. A mute that paused would leave
  // it near 4, and one that restarted the track near 0.
  EXPECT_NEAR(dev().MusicPositionSeconds(), before + 2.0, 0.05) << "the muted track kept running";
}

TEST_F(SoundManagerTest, HomeThenGameThenHomePlaysTheHomeTrackAtTheGameVolume) {
  SoundManager* s = Make();
  ASSERT_NE(s, nullptr);
  // Read before any scene change, because the volume is different once the game track has played.
  const float configured = s->Music.volume;
  Scene("HomeScene");
  s->CheckOutBgm();
  EXPECT_EQ(dev().Music(), "home_music");
  EXPECT_FLOAT_EQ(dev().MusicVolume(), configured);

  Play(3.0);
  Scene("GameScene");
  ASSERT_EQ(SoundManager::instance.Get(), s) << "the service survives scene loads";
  s->CheckOutBgm();
  EXPECT_EQ(dev().Music(), "game_music");
  // The game track has a fixed volume of 0.3, whatever the template configures.
  EXPECT_FLOAT_EQ(dev().MusicVolume(), 0.3f);
  EXPECT_LT(dev().MusicPositionSeconds(), 0.01) << "the scene's track starts from its beginning";

  Play(3.0);
  Scene("HomeScene");
  s->CheckOutBgm();
  EXPECT_EQ(dev().Music(), "home_music");
  // Going back home changes the track but not the volume, so the home track now plays at 0.3 and
  // not at the configured value checked at the start.
  EXPECT_FLOAT_EQ(dev().MusicVolume(), 0.3f);
  EXPECT_LT(dev().MusicPositionSeconds(), 0.01);
}

TEST_F(SoundManagerTest, MutedMusicStaysMutedAcrossSceneTracks) {
  SoundManager* s = Make();
  ASSERT_NE(s, nullptr);
  s->MusicSwitch(false);
  Scene("GameScene");
  s->CheckOutBgm();
  // The mute belongs to the music channel and not to one track: the new tune is started, yet it
  // stays silent.
  EXPECT_EQ(dev().Music(), "game_music");
  EXPECT_TRUE(dev().MusicMuted());
}

TEST_F(SoundManagerTest, ASecondServiceRemovesItselfAndLeavesTheMusicAlone) {
  SoundManager* first = Make();
  ASSERT_NE(first, nullptr);
  // Gives the track a position above zero, so a restart by the second service would show as a step
  // backwards.
  Play(2.0);
  const double pos = dev().MusicPositionSeconds();
  engine::GameObject* second = engine::Instantiate("SoundManager");
  ASSERT_NE(second, nullptr);
  engine::Ref<engine::GameObject> secondRef(second);
  h.Step();
  EXPECT_FALSE(secondRef) << "the copy destroyed its own object";
  EXPECT_EQ(SoundManager::instance.Get(), first);
  EXPECT_GE(dev().MusicPositionSeconds(), pos) << "the copy did not restart the track";

  engine::Destroy(first->gameObject());
  h.Step();
  // Destroying the owner also empties the shared instance, which is what lets a later service take
  // its place.
  EXPECT_EQ(SoundManager::instance.Get(), nullptr);
  EXPECT_NE(Make(), nullptr) << "a new scene's service can take over";
}

// Adds what a camera shake needs: the tween system and a tagged main camera. The destructor shuts
// the tweens down before the base class destroys the world.
class SoundVibrationTest : public SoundManagerTest {
 protected:
  SoundVibrationTest() {
    engine::Tweens::Install(*h.world);
    engine::GameObject* cam = engine::GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<engine::Camera>();
    // Away from the origin on purpose, so that a shake ending at zero instead of at the starting
    // place would be noticed.
    cam->transform()->localPosition = {0, 12};
    camera = cam->transform();
  }
  ~SoundVibrationTest() override { engine::Tweens::Shutdown(); }
  // The farthest the camera strays from its place over `seconds`.
  float Stray(double seconds) {
    float most = 0;
    // Counts 60 frames to the second, so 0.6 seconds gives 36 steps. The position is sampled after
    // each one, which catches a peak that has settled again by the end.
    for (int i = 0, n = static_cast<int>(seconds * 60); i < n; ++i) {
      h.Step();
      const engine::Vec2 d = camera->localPosition - engine::Vec2{0, 12};
      // Takes the larger offset of the two axes, not the length of the vector, and keeps the
      // greatest value seen.
      most = std::max(most, std::max(std::abs(d.x), std::abs(d.y)));
    }
    return most;
  }
  engine::Transform* camera = nullptr;
};

TEST_F(SoundVibrationTest, VibrationShakesTheCameraBrieflyAndPutsItBack) {
  SoundManager* s = Make();
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(engine::Camera::main(), camera->gameObject()->GetComponent<engine::Camera>());
  s->playVibrate();
  const float stray = Stray(0.6);
  // The lower bound shows that the shake took place and the upper one that it stayed small. The
  // exact checks after them show that it had finished within the 36 frames.
  EXPECT_GT(stray, 2.0f);
  EXPECT_LT(stray, 20.0f) << "a small shake, not a jump";
  EXPECT_FLOAT_EQ(camera->localPosition.x, 0.0f);
  EXPECT_FLOAT_EQ(camera->localPosition.y, 12.0f);
}

TEST_F(SoundVibrationTest, VibrationOffLeavesTheCameraStill) {
  SoundManager* s = Make();
  ASSERT_NE(s, nullptr);
  GameManager::SetVibration(false);
  s->playVibrate();
  // An exact zero is right here: if no frame moved the camera, the subtraction leaves no rounding
  // error.
  EXPECT_EQ(Stray(0.6), 0.0f);
}

}  // namespace
