// The crash reporter, with processes crashed on purpose (death tests fork a child): a segmentation
// fault (a write to a page with no access) and an uncaught exception each leave one report naming the
// signal (and the exception) with the version, the log tail and a symbolised stack trace, and the
// process still dies of its signal; the next start announces each report once.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "harness/LogCapture.h"
#include "platform/CrashReporter.h"

namespace {
namespace fs = std::filesystem;

class CrashReporterTest : public ::testing::Test {
 protected:
  CrashReporterTest() {
    std::string tmpl = (fs::temp_directory_path() / "vostrel-crash-XXXXXX").string();
    dir = mkdtemp(tmpl.data()) ? tmpl : "";
    config.crashDir = dir + "/crashes";
    config.version = "9.8.7";
    config.appId = "0123456789";
    config.logFile = dir + "/vostrel.log";
    std::ofstream(config.logFile) << "[info] first line\n[warn] the line just before the crash\n";
  }
  ~CrashReporterTest() override {
    CrashReporter::Stop();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  std::vector<std::string> Reports() const {
    std::vector<std::string> out;
    std::error_code ec;
    for (fs::directory_iterator it(config.crashDir, ec), end; !ec && it != end; it.increment(ec))
      if (it->path().extension() == ".txt") out.push_back(it->path().string());
    return out;
  }
  static std::string Read(const std::string& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::string dir;
  CrashReporterConfig config;
};

// Kept out of line so the trace has a frame of ours to name.
// A page mapped with no access: writing to it faults for real (a null pointer would be caught first by
// the undefined-behaviour sanitizer). Read through a volatile so the compiler keeps the write.
int* volatile g_nowhere = nullptr;
__attribute__((noinline)) void WriteToAForbiddenPageOnPurpose() {
  g_nowhere = static_cast<int*>(::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  *g_nowhere = 42;
}
// An exception leaving a noexcept function ends the program through std::terminate.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wterminate"
__attribute__((noinline)) void ThrowWithoutACatcher() noexcept { throw std::runtime_error("the ledger is gone"); }
#pragma GCC diagnostic pop

TEST_F(CrashReporterTest, ASegmentationFaultLeavesAReportWithTheSignalAndASymbolisedTrace) {
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(
      {
        CrashReporter::Start(config);
        WriteToAForbiddenPageOnPurpose();
      },
      ::testing::KilledBySignal(SIGSEGV), "");
  const auto reports = Reports();
  ASSERT_EQ(reports.size(), 1u);
  const std::string r = Read(reports[0]);
  EXPECT_NE(r.find("signal: 11 SIGSEGV"), std::string::npos) << r;
  EXPECT_NE(r.find("version: 9.8.7"), std::string::npos);
  EXPECT_NE(r.find("app id: 0123456789"), std::string::npos);
  EXPECT_NE(r.find("the line just before the crash"), std::string::npos);
  const size_t trace = r.find("stack trace:");
  ASSERT_NE(trace, std::string::npos);
  EXPECT_NE(r.find("WriteToAForbiddenPageOnPurpose", trace), std::string::npos) << r.substr(trace);
  EXPECT_NE(r.find("CrashReporterTest.cpp", trace), std::string::npos) << "no source line in the trace";
}

TEST_F(CrashReporterTest, AnUncaughtExceptionIsReportedWithItsTextUnderTheAbortSignal) {
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(
      {
        CrashReporter::Start(config);
        ThrowWithoutACatcher();
      },
      ::testing::KilledBySignal(SIGABRT), "");
  const auto reports = Reports();
  ASSERT_EQ(reports.size(), 1u);
  const std::string r = Read(reports[0]);
  EXPECT_NE(r.find("SIGABRT"), std::string::npos) << r;
  EXPECT_NE(r.find("uncaught exception: the ledger is gone"), std::string::npos) << r;
}

TEST_F(CrashReporterTest, AReportIsOwnerOnlyAndQuotesTheLogWithoutThePlayersIds) {
  GTEST_FLAG_SET(death_test_style, "fast");
  const std::string idfa = "3f2a9c4e-1b7d-4e8a-9c0f-5d6e7a8b9c01", device = "1767225600000-1234567890123456789";
  std::ofstream(config.logFile, std::ios::app)
      << "[debug] AdminService: stored advertising id '" << idfa << "'\n"
      << "[debug] login af_id=" << device << "&idfa=3F2A9C4E-1B7D-4E8A-9C0F-5D6E7A8B9C01\n"
      << "[info] the line just before the crash\n";
  const mode_t old = ::umask(0);
  EXPECT_EXIT(
      {
        CrashReporter::AddPrivateId(idfa);
        CrashReporter::AddPrivateId(device);
        CrashReporter::AddPrivateId("ab");  // too short to mean anything: ignored
        CrashReporter::Start(config);
        WriteToAForbiddenPageOnPurpose();
      },
      ::testing::KilledBySignal(SIGSEGV), "");
  ::umask(old);
  const auto reports = Reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(fs::status(reports[0]).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(fs::status(config.crashDir).permissions() & fs::perms::all, fs::perms::owner_all);
  // Up to the stack trace (whose source snippets quote this test's own text).
  const std::string all = Read(reports[0]);
  const std::string r = all.substr(0, all.find("stack trace:"));
  EXPECT_NE(r.find("the line just before the crash"), std::string::npos) << r;
  EXPECT_NE(r.find("stored advertising id '***'"), std::string::npos) << r;
  EXPECT_NE(r.find("af_id=***&idfa=***"), std::string::npos) << r;
  for (std::string id : {idfa, device, std::string("3F2A9C4E")}) EXPECT_EQ(r.find(id), std::string::npos) << id;
}

TEST_F(CrashReporterTest, TheNextStartAnnouncesEachWaitingReportOnce) {
  fs::create_directories(config.crashDir);
  std::ofstream(config.crashDir + "/20260101-120000.txt") << "signal: 11\n";
  {
    engine::test::LogCapture log;
    ASSERT_TRUE(CrashReporter::Start(config));
    EXPECT_TRUE(log.Has("report from an earlier run is waiting"));
    EXPECT_TRUE(log.Has("20260101-120000.txt"));
  }
  CrashReporter::Stop();
  engine::test::LogCapture log;
  ASSERT_TRUE(CrashReporter::Start(config));
  EXPECT_FALSE(log.Has("is waiting"));
}

TEST_F(CrashReporterTest, AFolderThatCannotBeMadeIsOneLineAndNoHandler) {
  std::ofstream(dir + "/file") << "x";
  config.crashDir = dir + "/file/crashes";
  engine::test::LogCapture log;
  EXPECT_FALSE(CrashReporter::Start(config));
  EXPECT_FALSE(CrashReporter::Running());
  EXPECT_TRUE(log.Has("crash reports are off"));
}

}  // namespace
