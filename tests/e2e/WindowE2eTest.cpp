// The game in a real window on a private Xvfb display, played with mouse clicks sent by xdotool: it
// opens its window, a new player's tutorial overlays close on their buttons (and not on a tap beside
// them), the run ends on its own with exit 0 and leaves a screenshot of the window's size.
// A recorded window session replays headless to the same state; an edited input diverges at its frame.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "e2e/E2eKit.h"

using e2e::ChildProcess;
using e2e::TempDir;

namespace {

constexpr int kWinW = 405, kWinH = 720;  // the window size asked for, in points (portrait 9:16)
constexpr double kBound = 60;            // any single wait of this test

// A point of the 720x1280 reference canvas (origin at its centre, y up) in window coordinates.
struct WinPoint {
  int x, y;
};
WinPoint FromCanvas(float refX, float refY) {
  const float scale = static_cast<float>(kWinW) / 720.0f;
  return {static_cast<int>((360.0f + refX) * scale + 0.5f), static_cast<int>((640.0f - refY) * scale + 0.5f)};
}
// The tutorial overlays' "MENGERTI" buttons (content/templates/GuideStep3.json, GuideStep4.json).
const WinPoint kStep3Button = FromCanvas(0, -520);
const WinPoint kStep4Button = FromCanvas(-60, -520);
// The middle of the window: the target, under the overlay.
const WinPoint kMiddle = {kWinW / 2, kWinH / 2};

class E2eWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    xvfbPath = e2e::FindOnPath("Xvfb");
    if (xvfbPath.empty()) GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh installs it)";
    xdotoolPath = e2e::FindOnPath("xdotool");
    ASSERT_FALSE(xdotoolPath.empty()) << "xdotool is not installed (scripts/install-deps.sh installs it)";
    ASSERT_FALSE(tmp.path().empty());
    StartXvfb();
  }

  // The game's environment for a window on this test's Xvfb display. SDL's software renderer in the
  // window: the test then needs no GL stack on the machine, and the GL driver Xvfb offers (Mesa) leaks at
  // exit, which fails the run under the leak checker.
  e2e::ChildEnv WindowEnv() const {
    e2e::ChildEnv env = e2e::GameEnv(tmp.path());
    env.set["DISPLAY"] = display;
    env.set["SDL_FRAMEBUFFER_ACCELERATION"] = "0";
    env.set["SDL_RENDER_DRIVER"] = "software";
    env.unset = {"SDL_VIDEODRIVER", "WAYLAND_DISPLAY"};  // SDL picks x11
    return env;
  }

  void TearDown() override {
    game.reset();  // kills the game if it is still running
    if (xvfb) xvfb->Terminate(5);
    xvfb.reset();
  }

  // Xvfb picks a free display itself and writes its number to a pipe (-displayfd), so parallel runs
  // never race for a display number.
  void StartXvfb() {
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    e2e::ChildEnv env;
    xvfb = std::make_unique<ChildProcess>(
        "xvfb",
        std::vector<std::string>{xvfbPath, "-displayfd", std::to_string(fds[1]), "-screen", "0", "720x1280x24",
                                 "-nolisten", "tcp"},
        env, tmp.path(), fds[1]);
    close(fds[1]);
    std::string got;
    const double deadline = e2e::NowSeconds() + kBound;
    while (got.find('\n') == std::string::npos && e2e::NowSeconds() < deadline && xvfb->Running()) {
      pollfd p{fds[0], POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char buf[64];
      ssize_t n = read(fds[0], buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    ASSERT_NE(got.find('\n'), std::string::npos) << "Xvfb did not announce its display: " << xvfb->Describe();
    display = ":" + got.substr(0, got.find('\n'));
  }

  // One xdotool command on our display; returns its stdout, fails the test when it does not succeed.
  std::string Xdo(const std::vector<std::string>& args) {
    std::vector<std::string> all = {xdotoolPath};
    all.insert(all.end(), args.begin(), args.end());
    e2e::ChildEnv env;
    env.set["DISPLAY"] = display;
    auto r = e2e::Run("xdotool", all, env, tmp.path(), kBound);
    EXPECT_TRUE(r.exitCode && *r.exitCode == 0) << r.described;
    return r.out;
  }

  void Click(const std::string& window, WinPoint p) {
    Xdo({"mousemove", "--window", window, std::to_string(p.x), std::to_string(p.y), "click", "1"});
  }

  // The value under `key` in the running game's store ("" when absent or unreadable).
  std::string Pref(const std::string& key) {
    auto prefs = e2e::ReadPrefs(data + "/prefs.db");
    if (!prefs) return "";
    auto it = prefs->find(key);
    return it == prefs->end() ? "" : it->second;
  }

  // Polls the store until `key` holds `want`, while the game runs, for at most `seconds`.
  bool WaitPref(const std::string& key, const std::string& want, double seconds) {
    const double deadline = e2e::NowSeconds() + seconds;
    while (e2e::NowSeconds() < deadline) {
      if (Pref(key) == want) return true;
      if (!game->Running()) return Pref(key) == want;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  // Clicks `p` until `key` holds "True" (a click that lands before the overlay is up is harmless).
  bool ClickUntil(const std::string& window, WinPoint p, const std::string& key) {
    for (int attempt = 0; attempt < 10 && game->Running(); ++attempt) {
      Click(window, p);
      if (WaitPref(key, "True", 1.5)) return true;
    }
    return Pref(key) == "True";
  }

  TempDir tmp{"vostrel-e2e-x"};
  std::string data = tmp / "data";
  std::string shot = tmp / "shot.png";
  std::string xvfbPath, xdotoolPath, display;
  std::unique_ptr<ChildProcess> xvfb;
  std::unique_ptr<ChildProcess> game;
};

}  // namespace

TEST_F(E2eWindow, ClicksCloseTheTutorialOverlaysAndTheRunEndsCleanlyWithAScreenshot) {
  e2e::ChildEnv env = WindowEnv();
  game = std::make_unique<ChildProcess>(
      "vostrel",
      std::vector<std::string>{e2e::BinPath("vostrel"), "--seconds", "8", "--data-dir", data, "--screenshot", shot,
                               "--width", std::to_string(kWinW), "--height", std::to_string(kWinH)},
      env, tmp.path());
  ASSERT_TRUE(game->Started());

  std::string found = Xdo({"search", "--sync", "--name", "Vostrel"});
  auto ids = e2e::Lines(found);
  ASSERT_FALSE(ids.empty()) << "no Vostrel window appeared; game: " << game->Describe();
  const std::string window = ids[0];
  auto geometry = Xdo({"getwindowgeometry", window});
  EXPECT_NE(geometry.find(std::to_string(kWinW) + "x" + std::to_string(kWinH)), std::string::npos) << geometry;

  // A new player goes from the loading scene straight into the game scene, which marks the first step
  // and puts the step-3 overlay over the play screen.
  ASSERT_TRUE(WaitPref("PlayerGuideStep__1Bool", "True", kBound))
      << "the game scene did not start; game: " << game->Describe();
  for (int i = 0; i < 3; ++i) Click(window, kMiddle);
  ASSERT_TRUE(game->Running()) << game->Describe();
  EXPECT_EQ(Pref("PlayerGuideStep__3Bool"), "") << "a tap beside the overlay's button closed the tutorial step";

  EXPECT_TRUE(ClickUntil(window, kStep3Button, "PlayerGuideStep__3Bool"))
      << "clicks on the step-3 button did not complete step 3; game: " << game->Describe();
  EXPECT_TRUE(ClickUntil(window, kStep4Button, "PlayerGuideStep__4Bool"))
      << "clicks on the step-4 button did not complete step 4; game: " << game->Describe();

  auto code = game->Wait(kBound);
  ASSERT_TRUE(code) << "the game did not end on its own: " << game->Describe();
  EXPECT_EQ(*code, 0) << game->Describe();
  EXPECT_NE(game->Stdout().find("screenshot: " + shot), std::string::npos) << game->Stdout();

  auto size = e2e::ReadPngHeader(shot);
  ASSERT_TRUE(size) << shot << " is missing or not a PNG";
  EXPECT_EQ(size->width, kWinW);
  EXPECT_EQ(size->height, kWinH);
  auto px = e2e::ReadPixelStats(shot);
  ASSERT_TRUE(px);
  EXPECT_GE(px->distinctColours, 256u);
  EXPECT_LT(px->commonestShare, 0.5);

  // What the clicks did is kept after the game has gone.
  EXPECT_EQ(Pref("PlayerGuideStep__3Bool"), "True");
  EXPECT_EQ(Pref("PlayerGuideStep__4Bool"), "True");
}

// A window records its session into the data dir by default. Played again headless and as fast as it
// goes, the recording follows the same path to the same final state; with one byte of one input
// changed (the press that closed the first tutorial overlay made a mere move), the replay stops at the
// first checkpoint after it with one line naming the frame, and exit code 1.
TEST_F(E2eWindow, ARecordedWindowSessionReplaysHeadlessAndAnEditedInputDivergesAtItsFrame) {
  e2e::ChildEnv env = WindowEnv();
  game = std::make_unique<ChildProcess>(
      "vostrel",
      std::vector<std::string>{e2e::BinPath("vostrel"), "--seconds", "20", "--data-dir", data, "--width",
                               std::to_string(kWinW), "--height", std::to_string(kWinH)},
      env, tmp.path());
  ASSERT_TRUE(game->Started());
  auto ids = e2e::Lines(Xdo({"search", "--sync", "--name", "Vostrel"}));
  ASSERT_FALSE(ids.empty()) << "no Vostrel window appeared; game: " << game->Describe();
  const std::string window = ids[0];
  ASSERT_TRUE(WaitPref("PlayerGuideStep__1Bool", "True", kBound)) << game->Describe();
  EXPECT_TRUE(ClickUntil(window, kStep3Button, "PlayerGuideStep__3Bool")) << game->Describe();
  EXPECT_TRUE(ClickUntil(window, kStep4Button, "PlayerGuideStep__4Bool")) << game->Describe();
  // Knives thrown at the target.
  for (int i = 0; i < 6 && game->Running(); ++i) {
    Click(window, kMiddle);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
  }
  auto code = game->Wait(kBound);
  ASSERT_TRUE(code && *code == 0) << game->Describe();

  std::vector<std::string> recordings;
  for (const auto& e : std::filesystem::directory_iterator(data + "/recordings"))
    recordings.push_back(e.path().string());
  ASSERT_EQ(recordings.size(), 1u) << "one session, one recording";
  const std::string text = e2e::ReadText(recordings[0]);
  EXPECT_LT(text.size(), 200u * 1024) << "20 s of play should record in far less";
  const size_t endAt = text.rfind("\nend ");
  ASSERT_NE(endAt, std::string::npos) << "the session ended normally";
  const auto endWords = e2e::Lines(text.substr(endAt + 1))[0];
  const std::string finalDigest = endWords.substr(endWords.find_last_of(' ') + 1);

  e2e::ChildEnv headless = e2e::GameEnv(tmp.path());
  auto replay = [&](const std::string& rec, const std::string& dir) {
    return e2e::Run("vostrel", {e2e::BinPath("vostrel"), "--replay", rec, "--headless", "--fast", "--data-dir", dir},
                    headless, tmp.path(), kBound);
  };
  const auto same = replay(recordings[0], tmp / "replay");
  ASSERT_TRUE(same.exitCode) << same.described;
  EXPECT_EQ(*same.exitCode, 0) << same.described;
  EXPECT_NE(same.out.find("final state " + finalDigest), std::string::npos) << same.out << "\nrecorded: " << finalDigest;
  EXPECT_EQ(e2e::ReadPrefs(tmp / "replay/prefs.db"), e2e::ReadPrefs(data + "/prefs.db"));

  // The last press on the first overlay's button is the one that closed it.
  const std::string press = " D 0 " + std::to_string(kStep3Button.x) + " " + std::to_string(kStep3Button.y) + "\n";
  size_t at = std::string::npos;
  for (size_t p = text.find(press); p != std::string::npos; p = text.find(press, p + 1)) at = p;
  ASSERT_NE(at, std::string::npos) << "no press at the overlay's button was recorded";
  const size_t lineStart = text.rfind('\n', at) + 1;
  const long long pressFrame = std::stoll(text.substr(lineStart + 2, at - lineStart - 2));
  std::string edited = text;
  edited[at + 1] = 'M';
  const std::string editedPath = tmp / "edited.rec";
  ASSERT_TRUE(e2e::WriteText(editedPath, edited));
  const auto off = replay(editedPath, tmp / "replay-edited");
  ASSERT_TRUE(off.exitCode) << off.described;
  EXPECT_EQ(*off.exitCode, 1) << off.described;
  std::vector<std::string> said;
  for (const std::string& l : e2e::Lines(off.err + off.out))
    if (l.rfind("replay:", 0) == 0) said.push_back(l);
  ASSERT_EQ(said.size(), 1u) << off.err;
  const long long frame = std::stoll(said[0].substr(std::string("replay: frame ").size()));
  EXPECT_GE(frame, pressFrame) << said[0];
  EXPECT_LT(frame, pressFrame + 300) << "the first checkpoint after the edit: " << said[0];
  EXPECT_NE(said[0].find("differs from the recording in: "), std::string::npos) << said[0];
}

// In a window the cash-out SDK stand-in answers from its own thread, on whichever frame is current when
// an answer arrives; the recording keeps those frames. The built-in player, starting on the home screen
// from a store a seeded run left one step before its first cash-out, cashes out in the window; the
// replay takes each of the SDK's answers on its recorded frame and ends in the same store and history.
TEST_F(E2eWindow, ACashOutInAWindowReplaysHeadlessWithTheSdksAnswersOnTheirFrames) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "forty seconds of real-time play: release builds only";
#endif
  // The seeded run's clock start plus its 505 s (17 ms a frame): the window goes on on the same day.
  const auto prep = e2e::RunGame({"--headless", "--fast", "--null-render", "--autoplay", "--bot-ads", "--seed", "7",
                                  "--seconds", "505", "--data-dir", data},
                                 tmp.path(), kBound);
  ASSERT_TRUE(prep.exitCode && *prep.exitCode == 0) << prep.described;
  e2e::ChildEnv env = WindowEnv();
  game = std::make_unique<ChildProcess>(
      "vostrel",
      std::vector<std::string>{e2e::BinPath("vostrel"), "--scene", "HomeScene", "--clock-start", "1772442530",
                               "--autoplay", "--bot-ads", "--seconds", "40", "--data-dir", data},
      env, tmp.path());
  ASSERT_TRUE(game->Started());
  auto code = game->Wait(kBound + 60);
  ASSERT_TRUE(code && *code == 0) << game->Describe();
  const std::string history = e2e::ReadText(data + "/cashout_history.jsonl");
  ASSERT_NE(history.find("\"status\":\"paid\""), std::string::npos)
      << "the player did not cash out in the window; history: " << history;

  std::vector<std::string> recordings;
  for (const auto& e : std::filesystem::directory_iterator(data + "/recordings")) recordings.push_back(e.path().string());
  ASSERT_EQ(recordings.size(), 1u);
  const std::string text = e2e::ReadText(recordings[0]);
  EXPECT_NE(text.find(" cashout 1\n"), std::string::npos) << "the SDK thread's answers were not recorded";
  EXPECT_NE(text.find(" main 1\n"), std::string::npos);

  const auto replay = e2e::Run("vostrel",
                               {e2e::BinPath("vostrel"), "--replay", recordings[0], "--headless", "--fast",
                                "--data-dir", tmp / "replay"},
                               e2e::GameEnv(tmp.path()), tmp.path(), kBound);
  ASSERT_TRUE(replay.exitCode) << replay.described;
  EXPECT_EQ(*replay.exitCode, 0) << replay.described;
  EXPECT_EQ(e2e::ReadPrefs(tmp / "replay/prefs.db"), e2e::ReadPrefs(data + "/prefs.db"));
  EXPECT_EQ(e2e::ReadText(tmp / "replay/cashout_history.jsonl"), history);
}
