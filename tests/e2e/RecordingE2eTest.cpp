// Seeded runs and recordings in the real binary: two seeded runs started at once past the first
// cash-out leave byte-identical reports, stores, analytics and cash-out histories; a recorded run ended
// by SIGSEGV leaves a crash report naming its recording, whose replay crashes at the same frame; a
// recording from another build or content is refused with one line.
// (The windowed session replayed headless, and an edited input, are in WindowE2eTest.cpp.)
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "e2e/E2eKit.h"

using e2e::TempDir;

namespace {

namespace fs = std::filesystem;

constexpr double kBound = 120;

std::vector<std::string> SeededArgs(const std::string& data, const std::string& report, double seconds) {
  return {"--headless", "--fast", "--null-render", "--autoplay", "--bot-ads", "--seed", "7",
          "--seconds",  std::to_string(seconds), "--data-dir", data, "--report", report};
}

// The crash reports of `data`, read whole.
std::vector<std::string> CrashReports(const std::string& data) {
  std::vector<std::string> out;
  std::error_code ec;
  for (fs::directory_iterator it(data + "/crashes", ec), end; !ec && it != end; it.increment(ec))
    if (it->path().extension() == ".txt") out.push_back(e2e::ReadText(it->path().string()));
  return out;
}

std::vector<std::string> LinesStarting(const std::string& text, const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& l : e2e::Lines(text))
    if (l.rfind(prefix, 0) == 0) out.push_back(l);
  return out;
}

}  // namespace

TEST(E2eRecording, TwoSeededRunsAtOnceRepeatEachOtherPastTheFirstCashOut) {
  TempDir tmp;
  const std::string da = tmp / "a", db = tmp / "b";
  // At the same time, so the machine's load and the threads' timing differ between the two.
  // Fifteen simulated minutes: long enough for this seed's first cash-out (the path a seed takes moves
  // with any change of the screens' timing, such as the tickers' crossings).
  auto fa = std::async(std::launch::async, [&] { return e2e::RunGame(SeededArgs(da, tmp / "a.json", 900), tmp.path(), kBound); });
  auto fb = std::async(std::launch::async, [&] { return e2e::RunGame(SeededArgs(db, tmp / "b.json", 900), tmp.path(), kBound); });
  const auto ra = fa.get(), rb = fb.get();
  ASSERT_TRUE(ra.exitCode && *ra.exitCode == 0) << ra.described;
  ASSERT_TRUE(rb.exitCode && *rb.exitCode == 0) << rb.described;

  auto ja = e2e::ReadJson(tmp / "a.json"), jb = e2e::ReadJson(tmp / "b.json");
  ASSERT_TRUE(ja && jb);
  ASSERT_GE(ja->value("cashouts", 0), 1) << "the run must reach its first cash-out to test anything: " << ja->dump();
  for (const char* machine : {"wall_seconds", "startup_ms"}) {
    ja->erase(machine);
    jb->erase(machine);
  }
  EXPECT_EQ(*ja, *jb) << "first:  " << ja->dump() << "\nsecond: " << jb->dump();
  auto pa = e2e::ReadPrefs(da + "/prefs.db"), pb = e2e::ReadPrefs(db + "/prefs.db");
  ASSERT_TRUE(pa && pb);
  EXPECT_EQ(*pa, *pb);
  for (const char* file : {"analytics.jsonl", "cashout_history.jsonl"}) {
    const std::string a = e2e::ReadText(da + "/" + file), b = e2e::ReadText(db + "/" + file);
    EXPECT_FALSE(a.empty()) << file;
    EXPECT_EQ(a, b) << file << " differs between the two runs";
  }
}

TEST(E2eRecording, ACrashedRecordedRunLeavesAReportWhoseRecordingReplaysToTheSameCrash) {
  TempDir tmp;
  const std::string data = tmp / "data", rec = tmp / "crash.rec";
  std::vector<std::string> args = SeededArgs(data, tmp / "r.json", 60);
  for (const char* a : {"--crash-at-frame", "700", "--record"}) args.push_back(a);
  args.push_back(rec);
  const auto crashed = e2e::RunGame(args, tmp.path(), kBound);
  ASSERT_TRUE(crashed.exitCode) << crashed.described;
  ASSERT_EQ(*crashed.exitCode, 128 + SIGSEGV) << crashed.described;
  const auto reports = CrashReports(data);
  ASSERT_EQ(reports.size(), 1u) << crashed.described;
  EXPECT_NE(reports[0].find("recording: " + rec + "\n"), std::string::npos) << reports[0];
  EXPECT_NE(reports[0].find("frame: 700\n"), std::string::npos) << reports[0];
  // Written as it went: the checkpoints before the crash are there, the end is not.
  const std::string text = e2e::ReadText(rec);
  EXPECT_NE(text.find("\nh 599 "), std::string::npos);
  EXPECT_EQ(text.find("\nend "), std::string::npos);

  // The replay follows the recorded path (a checkpoint on the way) and dies of the same crash.
  const std::string again = tmp / "again";
  const auto replay = e2e::RunGame({"--replay", rec, "--headless", "--fast", "--data-dir", again}, tmp.path(), kBound);
  ASSERT_TRUE(replay.exitCode) << replay.described;
  EXPECT_EQ(*replay.exitCode, 128 + SIGSEGV) << replay.described;
  EXPECT_TRUE(LinesStarting(replay.err + replay.out, "replay:").empty()) << replay.described;
  const auto replayReports = CrashReports(again);
  ASSERT_EQ(replayReports.size(), 1u) << replay.described;
  EXPECT_NE(replayReports[0].find("frame: 700\n"), std::string::npos) << replayReports[0];
}

TEST(E2eRecording, ARecordingOfAnotherBuildOrOtherContentIsRefusedWithOneLine) {
  TempDir tmp;
  const std::string rec = tmp / "s.rec";
  std::vector<std::string> args = SeededArgs(tmp / "data", tmp / "r.json", 10);
  args.push_back("--record");
  args.push_back(rec);
  const auto run = e2e::RunGame(args, tmp.path(), kBound);
  ASSERT_TRUE(run.exitCode && *run.exitCode == 0) << run.described;
  const std::string text = e2e::ReadText(rec);
  ASSERT_NE(text.find("\nend 600 "), std::string::npos) << text.substr(0, 400);

  // It plays back as it was first.
  const auto same = e2e::RunGame({"--replay", rec, "--headless", "--fast", "--data-dir", tmp / "same"}, tmp.path(), kBound);
  ASSERT_TRUE(same.exitCode) << same.described;
  EXPECT_EQ(*same.exitCode, 0) << same.described;
  EXPECT_NE(same.out.find("replay: 600 frames played as recorded; final state "), std::string::npos) << same.out;

  struct Case {
    const char* what;
    std::string field, value;
    std::string content;  // another content folder ("" the default)
    const char* says;
  };
  const std::string otherContent = tmp / "content";
  fs::copy(VOSTREL_CONTENT_DIR, otherContent, fs::copy_options::recursive);
  {
    std::ofstream(otherContent + "/CSV/Language.csv", std::ios::app) << "string_extra_line,Extra,Tambahan\n";
  }
  const Case cases[] = {
      {"another build", "\"build\":\"", "0000", "", "was recorded by another build of the game"},
      {"other content", "", "", otherContent, "was recorded with other content"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string edited = text;
    if (!c.field.empty()) {
      const size_t at = edited.find(c.field);
      ASSERT_NE(at, std::string::npos);
      edited.replace(at + c.field.size(), c.value.size(), c.value);
    }
    const std::string path = tmp / (std::string(c.what[0] == 'a' ? "build" : "content") + ".rec");
    ASSERT_TRUE(e2e::WriteText(path, edited));
    std::vector<std::string> replayArgs = {"--replay", path, "--headless", "--fast"};
    if (!c.content.empty()) {
      replayArgs.push_back("--content");
      replayArgs.push_back(c.content);
    }
    const auto r = e2e::RunGame(replayArgs, tmp.path(), kBound);
    ASSERT_TRUE(r.exitCode) << r.described;
    EXPECT_EQ(*r.exitCode, 2) << r.described;
    const auto lines = LinesStarting(r.err, "vostrel: ");
    ASSERT_EQ(lines.size(), 1u) << r.err;
    EXPECT_NE(lines[0].find(c.says), std::string::npos) << lines[0];
  }
}
