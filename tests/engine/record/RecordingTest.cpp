// Recording: the player's inputs are kept at the frame the game took them in (the game's own injected
// taps are not), and played back at that frame; outside answers are taken in on their recorded frame,
// in their recorded number; checkpoints name the parts that differ; damaged files are refused.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/input/Input.h"
#include "engine/record/Recording.h"
#include "harness/Harness.h"

using namespace engine;

namespace {

namespace fs = std::filesystem;

std::string TempFile(const std::string& name) { return (fs::path(::testing::TempDir()) / name).string(); }

void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

const char* const kHeader = "{\"vostrel_recording\":1}\n";

SDL_Event Button(Uint32 type, int x, int y) {
  SDL_Event ev{};
  ev.type = type;
  ev.button.button = SDL_BUTTON_LEFT;
  ev.button.x = x;
  ev.button.y = y;
  return ev;
}

class RecordingTest : public ::testing::Test {
 protected:
  RecordingTest() { Input::Install(*h.world); }
  ~RecordingTest() override {
    Recording::Finish(false);
    Input::Reset();
  }
  void StepFrame(int64_t frame) {
    Recording::SetFrame(frame);
    if (Recording::mode() == Recording::Mode::Replay)
      for (const auto& in : Recording::InputsNow()) Input::FeedRecorded(in);
    h.Step();
  }
  test::Harness h;
};

}  // namespace

TEST_F(RecordingTest, ThePlayersInputsComeBackAtTheFramesTheGameTookThemIn) {
  const std::string path = TempFile("inputs.rec");
  std::string error;
  ASSERT_TRUE(Recording::StartRecording(path, {{"vostrel_recording", 1}}, error)) << error;
  // A click fed between frames 2 and 3: the press is taken in at frame 3, the release must wait for
  // frame 4 (one change of a button per frame). The game's own tap at frame 5 is not the player's.
  StepFrame(0);
  // Three moves before frame 1: only where the pointer ended counts.
  for (int x : {10, 11, 12}) {
    SDL_Event m{};
    m.type = SDL_MOUSEMOTION;
    m.motion.x = x;
    m.motion.y = 20;
    Input::Feed(m);
  }
  StepFrame(1), StepFrame(2);
  Input::Feed(Button(SDL_MOUSEBUTTONDOWN, 40, 70));
  Input::Feed(Button(SDL_MOUSEBUTTONUP, 41, 72));
  StepFrame(3), StepFrame(4);
  Input::InjectTap({5, 5});
  StepFrame(5), StepFrame(6);
  Recording::Finish(true, "00ff");
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

  std::ifstream file(path);
  const std::string text((std::istreambuf_iterator<char>(file)), {});
  EXPECT_EQ(text.find(" M 0 10 20"), std::string::npos) << text;
  EXPECT_NE(text.find("p 1 M 0 12 20\n"), std::string::npos) << text;

  nlohmann::json header;
  ASSERT_TRUE(Recording::StartReplay(path, header, error)) << error;
  EXPECT_TRUE(Recording::EndedNormally());
  EXPECT_EQ(Recording::LastFrame(), 6);
  EXPECT_EQ(Recording::FinalDigest(), "00ff");
  Input::Reset();
  std::vector<int> downAt, upAt;
  Vec2 upPos;
  for (int64_t f = 0; f < 7; ++f) {
    StepFrame(f);
    if (f == 1) EXPECT_EQ(Input::mousePosition(), Vec2(12, 20));
    if (Input::GetMouseButtonDown(0)) downAt.push_back(static_cast<int>(f));
    if (Input::GetMouseButtonUp(0)) upAt.push_back(static_cast<int>(f)), upPos = Input::mousePosition();
  }
  EXPECT_EQ(downAt, std::vector<int>{3});
  EXPECT_EQ(upAt, std::vector<int>{4});
  EXPECT_EQ(upPos, Vec2(41, 72));
}

TEST_F(RecordingTest, OutsideAnswersAreTakenInOnTheirFrameInTheirNumber) {
  const std::string path = TempFile("answers.rec");
  Write(path, std::string(kHeader) + "a 5 main 2\na 9 cashout 1\nend 12\n");
  nlohmann::json header;
  std::string error;
  ASSERT_TRUE(Recording::StartReplay(path, header, error)) << error;
  size_t waiting = 3;
  auto available = [&] { return waiting; };
  Recording::SetFrame(4);
  EXPECT_EQ(Recording::Admit("main", available), 0u) << "three are waiting, but none was taken in at frame 4";
  Recording::SetFrame(5);
  EXPECT_EQ(Recording::Admit("main", available), 2u);
  EXPECT_EQ(Recording::Admit("cashout", available), 0u) << "another service's answers keep their own frames";
  EXPECT_TRUE(Recording::Divergence().empty());
  // An answer the recording has but this run never gets: named, after a bounded wait.
  waiting = 0;
  Recording::SetFrame(9);
  EXPECT_EQ(Recording::Admit("cashout", available, 0.05), 0u);
  EXPECT_NE(Recording::Divergence().find("\"cashout\""), std::string::npos) << Recording::Divergence();

  // Without a recording everything waiting is taken in.
  Recording::Finish(false);
  waiting = 4;
  EXPECT_EQ(Recording::Admit("main", available), 4u);
}

TEST_F(RecordingTest, ACheckpointNamesThePartsThatDiffer) {
  const std::string path = TempFile("checkpoints.rec");
  Write(path, std::string(kHeader) + "h 299 store=1 objects=2 clock=3\n");
  nlohmann::json header;
  std::string error;
  ASSERT_TRUE(Recording::StartReplay(path, header, error)) << error;
  bool had = true;
  Recording::SetFrame(298);
  EXPECT_EQ(Recording::CheckpointNow({{"store", 9}}, had), "");
  EXPECT_FALSE(had);
  Recording::SetFrame(299);
  EXPECT_EQ(Recording::CheckpointNow({{"store", 1}, {"objects", 7}, {"clock", 4}}, had), "objects, clock");
  EXPECT_TRUE(had);
}

TEST_F(RecordingTest, DamagedRecordingsAreRefusedWithTheLineAndACutLastLineIsKept) {
  struct Case {
    const char* what;
    std::string text;
    const char* error;  // "" when it reads
  };
  const Case cases[] = {
      {"not a recording", "{\"other\":1}\np 1 D 0 1 1\n", "is not a Vostrel recording"},
      {"no header", "p 1 D 0 1 1\n", "is not a Vostrel recording"},
      {"an unknown event", std::string(kHeader) + "p 1 D 0 1 1\nz 2\nend 3\n", "line 3 is not a recorded event"},
      {"a negative frame", std::string(kHeader) + "k -4 D 1\nend 3\n", "line 2 is not a recorded event"},
      {"a bad digest", std::string(kHeader) + "h 299 store=xyz\nend 300\n", "line 2 is not a recorded event"},
      {"a key out of range", std::string(kHeader) + "k 3 D 999\nend 4\n", "line 2 is not a recorded event"},
      {"a crash cut the last line", std::string(kHeader) + "p 1 D 0 1 1\nh 299 sto", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = TempFile("damaged.rec");
    Write(path, c.text);
    nlohmann::json header;
    std::string error;
    const bool ok = Recording::StartReplay(path, header, error);
    if (!*c.error) {
      EXPECT_TRUE(ok) << error;
      EXPECT_FALSE(Recording::EndedNormally());
    } else {
      EXPECT_FALSE(ok);
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
      EXPECT_EQ(Recording::mode(), Recording::Mode::Off);
    }
    Recording::Finish(false);
  }
}

TEST_F(RecordingTest, BuildIdIsTheProgramsOwn) {
  const std::string id = Recording::BuildId();
  EXPECT_NE(id, "unknown") << "the build links with a build-id note";
  EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
}
