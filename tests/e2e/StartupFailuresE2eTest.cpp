// Start-up failures end in one line and exit code 2, never an escaped exception; a broken content folder
// is refused before play (and by --check-content) with one "content: FILE: ..." line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/E2eKit.h"

namespace fs = std::filesystem;
using e2e::RunGame;
using e2e::ProgramLines;
using e2e::TempDir;

namespace {

// A copy of the game's content to break.
std::string CopyContent(const TempDir& tmp) {
  const fs::path to = fs::path(tmp.path()) / "content";
  // Without the recursive option the subfolders, such as templates and art, would be left out.
  // Call this once per TempDir: a second copy would meet existing files and throw.
  fs::copy(VOSTREL_CONTENT_DIR, to, fs::copy_options::recursive);
  return to.string();
}

// Broken content in `root` stops both --check-content and a start with exit 2 and one "vostrel:" line
// that contains `named`; a start plays `frames` frames at most.
void ExpectBothRefuseNaming(const std::string& root, const TempDir& tmp, const std::string& named, int frames = 3) {
  for (bool check : {true, false}) {
    std::vector<std::string> args = {"--content", root};
    if (check) args.push_back("--check-content");
    else args.insert(args.end(), {"--headless", "--null-render", "--data-dir", tmp / "data", "--frames", std::to_string(frames)});
    auto r = RunGame(args, tmp.path(), 120);
    ASSERT_TRUE(r.exitCode) << r.described;
    EXPECT_EQ(*r.exitCode, 2) << (check ? "--check-content: " : "start-up: ") << r.described;
    auto lines = ProgramLines(r.err);
    ASSERT_EQ(lines.size(), 1u) << r.err;
    EXPECT_EQ(lines[0].rfind("vostrel: content: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(named), std::string::npos) << lines[0];
  }
}

}  // namespace

TEST(E2eStartupFailures, SettingsThatAreAFolderOrNotJsonExitTwoWithOneLine) {
  TempDir tmp;
  fs::create_directories(tmp / "settings-dir");
  e2e::WriteText(tmp / "bad.json", "{ not json");
  // Three kinds of bad path: a folder, a file that does not parse, and absent.json, which is never
  // created.
  for (const std::string& settings : {tmp / "settings-dir", tmp / "bad.json", tmp / "absent.json"}) {
    SCOPED_TRACE(settings);
    // The 3 frames end the run soon if the settings are wrongly accepted, so the test fails on the
    // exit code and not on the time limit.
    auto r = RunGame({"--headless", "--null-render", "--data-dir", tmp / "data", "--settings", settings, "--frames", "3"},
                     tmp.path(), 90);
    ASSERT_TRUE(r.exitCode) << r.described;
    EXPECT_EQ(*r.exitCode, 2) << r.described;
    auto lines = ProgramLines(r.err);
    // An ASSERT, because lines[0] is read next.
    ASSERT_EQ(lines.size(), 1u) << r.err;
    EXPECT_NE(lines[0].find(settings), std::string::npos) << lines[0];
  }
}

TEST(E2eStartupFailures, ABrokenContentFolderIsRefusedBeforePlayAndByCheckContent) {
  struct Case {
    const char* what;
    const char* file;      // relative to the content root
    const char* contents;  // nullptr: the file is removed
    const char* named;     // the error line names this
  };
  const Case cases[] = {
      {"scene missing", "scenes/GameScene.json", nullptr, "GameScene"},
      {"template field of the wrong type", "templates/BoomItem.json",
       R"({"name":"BoomItem","components":[{"type":"Boom","boomRegion":"wide"}]})", "templates/BoomItem.json"},
      {"sprite unparsable", "art/bomb.svg", "<svg this is not", "art/bomb.svg"},
      {"sprite missing", "art/bomb.svg", nullptr, "bomb"},
      {"table not JSON", "tables/RewardCounts.json", "[1, 2", "tables/RewardCounts.json"},
      {"language table without its key column", "CSV/Language.csv", "NAME,EN,IND\nx,y,z\n", "CSV/Language.csv"},
  };
  TempDir good;
  auto ok = RunGame({"--check-content"}, good.path(), 90);
  ASSERT_TRUE(ok.exitCode) << ok.described;
  EXPECT_EQ(*ok.exitCode, 0) << "the game's own content passes: " << ok.err;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir tmp;
    const std::string root = CopyContent(tmp);
    const fs::path target = fs::path(root) / c.file;
    if (c.contents) e2e::WriteText(target.string(), c.contents);
    else fs::remove(target);
    ExpectBothRefuseNaming(root, tmp, c.named, 600);
  }
}

// The start-up reads the art on a worker thread while it builds the templates: with both broken it still
// names the fault --check-content names first (the template), whichever thread finished first.
TEST(E2eStartupFailures, TwoFaultsNameTheSameFirstOneAtStartUpAsTheCheck) {
  TempDir tmp;
  const std::string root = CopyContent(tmp);
  e2e::WriteText((fs::path(root) / "art/bomb.svg").string(), "<svg this is not");
  e2e::WriteText((fs::path(root) / "templates/BoomItem.json").string(),
                 R"({"name":"BoomItem","components":[{"type":"Boom","boomRegion":"wide"}]})");
  ExpectBothRefuseNaming(root, tmp, "templates/BoomItem.json");
}

// The SVGs are shared among several threads: with the first and the last in file order broken, the
// first is named, at start-up as by --check-content, whichever thread met its fault first.
TEST(E2eStartupFailures, TwoBrokenSpritesNameTheFirstInFileOrder) {
  TempDir tmp;
  const std::string root = CopyContent(tmp);
  std::vector<std::string> svgs;
  for (const auto& e : fs::directory_iterator(fs::path(root) / "art"))
    if (e.path().extension() == ".svg") svgs.push_back(e.path().filename().string());
  std::sort(svgs.begin(), svgs.end());
  ASSERT_GE(svgs.size(), 16u) << "enough files for the check to share them out";
  // The last fails at once; the first only at its end, after a long read, when the others are done.
  e2e::WriteText((fs::path(root) / "art" / svgs.back()).string(), "<svg this is not");
  std::string slow = "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>";
  for (int i = 0; i < 60000; ++i) slow += "<rect width='10' height='10'/>";
  e2e::WriteText((fs::path(root) / "art" / svgs.front()).string(), slow + "<this is not");
  ExpectBothRefuseNaming(root, tmp, "art/" + svgs.front());
}

// A word written into a scene or template instead of taken from the text table, a table row missing one
// language, and a key the table lacks are refused by name, file and field.
TEST(E2eStartupFailures, TextsOutsideTheTableAreRefusedByFileAndField) {
  struct Case {
    const char* what;
    const char* file;
    const char* from;  // replaced in the shipped file
    const char* to;
    const char* named[2];
  };
  const Case cases[] = {
      {"a literal word in a template", "templates/WheelStripCell.json", "\"text\": \"\"", "\"text\": \"Putar\"",
       {"templates/WheelStripCell.json", "WheelStripCell/Text"}},
      {"a literal word in a scene", "scenes/GameScene.json", "\"text\": \"\"", "\"text\": \"STAGE 1\"",
       {"scenes/GameScene.json", "lblStage"}},
      {"a table row without its English text", "CSV/Language.csv", "string_rp,Rp,Rp", "string_rp,,Rp",
       {"CSV/Language.csv", "string_rp"}},
      {"a key the table does not have", "templates/StandinVideo.json", "string_ad_label", "string_ad_labl",
       {"templates/StandinVideo.json", "string_ad_labl"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir tmp;
    const std::string root = CopyContent(tmp);
    const fs::path target = fs::path(root) / c.file;
    std::string text = e2e::ReadText(target.string());
    const size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.from;
    text.replace(at, std::string(c.from).size(), c.to);
    e2e::WriteText(target.string(), text);
    auto r = RunGame({"--content", root, "--check-content"}, tmp.path(), 90);
    ASSERT_TRUE(r.exitCode) << r.described;
    EXPECT_EQ(*r.exitCode, 2) << r.described;
    auto lines = ProgramLines(r.err);
    ASSERT_EQ(lines.size(), 1u) << r.err;
    for (const char* n : c.named) EXPECT_NE(lines[0].find(n), std::string::npos) << lines[0];
  }
}

TEST(E2eStartupFailures, UnchangedContentIsNotCheckedAgainButAnyChangedByteIs) {
  TempDir tmp;
  const std::string root = CopyContent(tmp);
  e2e::ChildEnv env = e2e::GameEnv(tmp.path());
  // Pointing the cache into the temp dir keeps results of other runs out, so the first start has
  // nothing to skip by, and puts the record at a path the test can look up.
  env.set["XDG_CACHE_HOME"] = tmp / "cache-home";
  // The command line and environment are the same on each call, so a different outcome must come
  // from what is on disk at that moment.
  auto start = [&] {
    return e2e::Run("vostrel",
                    {e2e::BinPath("vostrel"), "--content", root, "--headless", "--null-render", "--data-dir",
                     tmp / "data", "--frames", "3"},
                    env, tmp.path(), 90);
  };
  const std::string skippedLine = "content: the same as at its last check";
  auto first = start();
  ASSERT_TRUE(first.exitCode) << first.described;
  EXPECT_EQ(*first.exitCode, 0) << first.described;
  EXPECT_EQ(first.err.find(skippedLine), std::string::npos) << "a first start checks everything";
  EXPECT_TRUE(fs::exists(tmp / "cache-home/vostrel/content-checked"));
  auto second = start();
  ASSERT_TRUE(second.exitCode) << second.described;
  EXPECT_EQ(*second.exitCode, 0) << second.described;
  EXPECT_NE(second.err.find(skippedLine), std::string::npos) << second.err;

  // One byte changed, the file's size and time kept: the fingerprint sees it and the check refuses it.
  const fs::path file = fs::path(root) / "templates/BoomItem.json";
  // Read before the rewrite, which would replace it with the current time.
  const auto when = fs::last_write_time(file);
  std::string text = e2e::ReadText(file.string());
  ASSERT_FALSE(text.empty());
  ASSERT_EQ(text[0], '{');
  // One character swapped for another keeps the length, while an object that opens with '[' is no
  // longer valid JSON.
  text[0] = '[';
  ASSERT_TRUE(e2e::WriteText(file.string(), text));
  // Has to follow the write, or the write would set a new time and a check based on time alone
  // would notice the change.
  fs::last_write_time(file, when);
  auto broken = start();
  ASSERT_TRUE(broken.exitCode) << broken.described;
  // Exit code 2 shows that the check ran again; a start that trusted the earlier result would have
  // skipped it and ended with 0.
  EXPECT_EQ(*broken.exitCode, 2) << broken.described;
  auto lines = ProgramLines(broken.err);
  ASSERT_EQ(lines.size(), 1u) << broken.err;
  EXPECT_NE(lines[0].find("templates/BoomItem.json"), std::string::npos) << lines[0];
}

namespace {
// Removes every component of `type` from a content node and its children.
void DropComponent(nlohmann::json& node, const std::string& type) {
  if (!node.is_object()) return;
  if (auto c = node.find("components"); c != node.end() && c->is_array()) {
    auto& list = *c;
    for (size_t i = list.size(); i-- > 0;)
      if (list[i].value("type", "") == type) list.erase(i);
  }
  if (auto k = node.find("children"); k != node.end() && k->is_array())
    for (auto& child : *k) DropComponent(child, type);
}
}  // namespace

TEST(E2eStartupFailures, AHookNobodyFillsStopsTheGameWithOneLine) {
  TempDir tmp;
  const std::string root = CopyContent(tmp);
  // The shell's panels without the rating dialog: nothing fills the rating hook any more.
  const std::string panels = root + "/templates/ShellPanels.json";
  std::optional<nlohmann::json> j = e2e::ReadJson(panels);
  ASSERT_TRUE(j);
  const std::string before = j->dump();
  DropComponent(*j, "EvaluationDialog");
  ASSERT_NE(j->dump(), before) << "the fixture no longer removes the rating dialog";
  e2e::WriteText(panels, j->dump(1));
  auto r = RunGame({"--content", root, "--headless", "--null-render", "--data-dir", tmp / "data", "--frames", "60"},
                   tmp.path(), 120);
  ASSERT_TRUE(r.exitCode) << r.described;
  EXPECT_EQ(*r.exitCode, 2) << r.described;
  auto lines = ProgramLines(r.err);
  ASSERT_EQ(lines.size(), 1u) << r.err;
  EXPECT_NE(lines[0].find("rating.Open"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[0].find("topBar"), std::string::npos) << "only the missing hook is named: " << lines[0];
}
