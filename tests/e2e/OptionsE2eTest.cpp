// The `vostrel` binary's command line, end to end: help, bad options, bad content, frame-limited runs,
// real-time pacing and the headless screenshot.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/E2eKit.h"

namespace fs = std::filesystem;
using e2e::RunGame;
using e2e::ProgramLines;
using e2e::TempDir;

namespace {

// Generous: the suite runs in parallel on loaded machines and under the sanitizers.
constexpr double kShortRun = 90;

}  // namespace

TEST(E2eOptions, HelpExitsZeroAndListsTheOptions) {
  TempDir tmp;
  auto r = RunGame({"--help"}, tmp.path(), kShortRun);
  ASSERT_TRUE(r.exitCode) << r.described;
  EXPECT_EQ(*r.exitCode, 0) << r.described;
  for (const char* opt : {"--headless", "--null-render", "--frames", "--seconds", "--fast", "--screenshot",
                          "--data-dir", "--settings", "--scene", "--seed", "--content", "--autoplay", "--report"})
    EXPECT_NE(r.out.find(opt), std::string::npos) << "help does not mention " << opt << ":\n" << r.out;
  EXPECT_EQ(r.err, "");
}

TEST(E2eOptions, BadOptionExitsNonZeroWithOneLineAndTouchesNothing) {
  // Each case would end within a second if its bad option were taken for a good one.
  const std::vector<std::vector<std::string>> cases = {
      {"--frames", "5", "--bogus"},
      {"--frames", "-3"},
      {"--frames"},
      {"--seconds", "soon"},
      {"--frames", "5", "--width", "5"},
      {"--frames", "5", "--seed", "abc"},
  };
  for (const auto& bad : cases) {
    TempDir tmp;
    const std::string data = tmp / "data";
    std::vector<std::string> args = {"--headless", "--null-render", "--data-dir", data};
    args.insert(args.end(), bad.begin(), bad.end());
    auto r = RunGame(args, tmp.path(), kShortRun);
    std::string what;
    for (auto& b : bad) what += b + " ";
    ASSERT_TRUE(r.exitCode) << what << ": " << r.described;
    EXPECT_NE(*r.exitCode, 0) << what;
    auto lines = e2e::Lines(r.err);
    ASSERT_EQ(lines.size(), 1u) << what << ": stderr should be one line, got:\n" << r.err;
    EXPECT_EQ(lines[0].rfind("vostrel: ", 0), 0u) << what << ": " << lines[0];
    EXPECT_GT(lines[0].size(), std::string("vostrel: ").size() + 5) << what << ": the line says nothing";
    // A refused command line starts nothing: no data folder, no store.
    EXPECT_FALSE(fs::exists(data)) << what << ": the data dir was created";
  }
}

struct BadContent {
  const char* what;
  const char* gameJson;                   // content/game.json replaced by this
  const char* brokenScene;                // scenes/Broken.json written with this (nullptr: none)
  std::vector<std::string> mustName;      // all of these appear in the error line
  std::vector<std::string> orMustName;    // ...or, when not empty, all of these instead
};

TEST(E2eOptions, BadContentExitsNonZeroWithOneLineNamingFileAndField) {
  const BadContent cases[] = {
      {"first scene missing", R"({"firstScene": "NoSuchScene"})", nullptr,
       {"game.json", "firstScene", "NoSuchScene"}, {"scenes/NoSuchScene.json"}},
      {"no first scene", R"({"start": "Loading"})", nullptr, {"game.json", "firstScene"}, {}},
      {"unknown component type", R"({"firstScene": "Broken"})",
       R"({"objects": [{"name": "Root", "transform": {}, "children": [
            {"name": "Thing", "transform": {}, "components": [{"type": "NoSuchComponent"}]}]}]})",
       {"scenes/Broken.json", "Root/Thing", "components[0]", "NoSuchComponent"}, {}},
      {"field of the wrong type", R"({"firstScene": "Broken"})",
       R"({"objects": [{"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}], "children": [
            {"name": "Bar", "rect": {}, "components": [{"type": "Image", "fillAmount": "lots"}]}]}]})",
       {"scenes/Broken.json", "Canvas/Bar", "fillAmount"}, {}},
      {"missing art", R"({"firstScene": "Broken"})",
       R"({"objects": [{"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}], "children": [
            {"name": "Logo", "rect": {}, "components": [{"type": "Image", "sprite": {"sprite": "no_such_art"}}]}]}]})",
       {"scenes/Broken.json", "Canvas/Logo", "sprite", "no_such_art"}, {}},
  };
  for (const auto& c : cases) {
    TempDir tmp;
    const std::string content = tmp / "content";
    std::error_code ec;
    fs::copy(VOSTREL_CONTENT_DIR, content, fs::copy_options::recursive, ec);
    ASSERT_FALSE(ec) << "copying the content folder: " << ec.message();
    ASSERT_TRUE(e2e::WriteText(content + "/game.json", c.gameJson));
    if (c.brokenScene) {
      ASSERT_TRUE(e2e::WriteText(content + "/scenes/Broken.json", c.brokenScene));
    }

    auto r = RunGame({"--headless", "--null-render", "--frames", "30", "--content", content, "--data-dir", tmp / "data"},
                     tmp.path(), kShortRun);
    ASSERT_TRUE(r.exitCode) << c.what << ": " << r.described;
    EXPECT_NE(*r.exitCode, 0) << c.what << ": bad content ran";
    auto lines = ProgramLines(r.err);
    ASSERT_EQ(lines.size(), 1u) << c.what << ": want one 'vostrel: ' line on stderr, got:\n" << r.err;
    auto names = [&](const std::vector<std::string>& parts) {
      for (auto& p : parts)
        if (lines[0].find(p) == std::string::npos) return false;
      return true;
    };
    EXPECT_TRUE(names(c.mustName) || (!c.orMustName.empty() && names(c.orMustName)))
        << c.what << ": the line does not name the file and field: " << lines[0];
  }
}

TEST(E2eOptions, FrameLimitedNullRenderRunExitsZeroAfterExactlyThoseFrames) {
  TempDir tmp;
  const std::string report = tmp / "report.json";
  auto r = RunGame({"--frames", "30", "--headless", "--null-render", "--data-dir", tmp / "data", "--report", report},
                   tmp.path(), kShortRun);
  ASSERT_TRUE(r.exitCode) << r.described;
  ASSERT_EQ(*r.exitCode, 0) << r.described;
  std::string error;
  auto j = e2e::ReadJson(report, &error);
  ASSERT_TRUE(j) << error;
  EXPECT_EQ(j->value("frames", -1), 30) << j->dump();
  EXPECT_NEAR(j->value("sim_seconds", -1.0), 0.5, 1e-3) << j->dump();
}

TEST(E2eOptions, HeadlessRunWithoutFastKeepsRealTime) {
  // Two game seconds take at least about two wall seconds unless --fast is given.
  TempDir tmp;
  const std::string report = tmp / "report.json";
  auto r = RunGame({"--seconds", "2", "--headless", "--null-render", "--data-dir", tmp / "data", "--report", report},
                   tmp.path(), kShortRun);
  ASSERT_TRUE(r.exitCode) << r.described;
  ASSERT_EQ(*r.exitCode, 0) << r.described;
  auto j = e2e::ReadJson(report);
  ASSERT_TRUE(j);
  EXPECT_EQ(j->value("frames", -1), 120);
  EXPECT_GE(j->value("wall_seconds", 0.0), 1.9) << j->dump();
  EXPECT_GE(r.wallSeconds, 1.9);
}

TEST(E2eOptions, FastHeadlessScreenshotIsAPictureOfTheOutputSize) {
  TempDir tmp;
  const std::string shot = tmp / "shot.png";
  auto r = RunGame({"--seconds", "2", "--headless", "--fast", "--screenshot", shot, "--data-dir", tmp / "data"},
                   tmp.path(), kShortRun);
  ASSERT_TRUE(r.exitCode) << r.described;
  ASSERT_EQ(*r.exitCode, 0) << r.described;
  EXPECT_NE(r.out.find("screenshot: " + shot), std::string::npos) << r.out;
  auto size = e2e::ReadPngHeader(shot);
  ASSERT_TRUE(size) << shot << " is missing or not a PNG";
  // The headless renderer draws at half the 720x1280 reference resolution.
  EXPECT_EQ(size->width, 360);
  EXPECT_EQ(size->height, 640);
  auto px = e2e::ReadPixelStats(shot);
  ASSERT_TRUE(px) << shot << " cannot be decoded";
  EXPECT_EQ(px->width, size->width);
  EXPECT_EQ(px->height, size->height);
  // A drawn game screen (background, target, top bar, texts) has thousands of colours; a blank or
  // clear-colour frame has one, a frame with only a stray sprite is still nearly all one colour.
  EXPECT_GE(px->distinctColours, 256u);
  EXPECT_LT(px->commonestShare, 0.5);
}
