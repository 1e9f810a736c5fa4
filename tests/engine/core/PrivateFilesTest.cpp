// PrivateFiles: files made 0600 and folders 0700 whatever the umask; a link planted where a file should
// be is refused or replaced, never written through; folders of others or writable by others refused.
// Log lines carry no secret in any letter case.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/PrivateFiles.h"

namespace fs = std::filesystem;
using engine::PrivateFiles;

namespace {

struct Scratch {
  Scratch() {
    std::string tmpl = (fs::temp_directory_path() / "vostrel-private-XXXXXX").string();
    dir = mkdtemp(tmpl.data()) ? tmpl : std::string();
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  std::string operator/(const std::string& n) const { return dir + "/" + n; }
  std::string dir;
};

unsigned Mode(const std::string& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

std::string Text(const std::string& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs the test body under a permissive umask, as a player's shell may have.
struct Umask {
  explicit Umask(mode_t m) : old(::umask(m)) {}
  ~Umask() { ::umask(old); }
  mode_t old;
};

struct Writer {
  const char* what;
  std::function<bool(const std::string&)> write;
};

const Writer kWriters[] = {
    {"Open (append)",
     [](const std::string& p) {
       int fd = PrivateFiles::Open(p, false);
       if (fd < 0) return false;
       bool ok = ::write(fd, "new\n", 4) == 4;
       ::close(fd);
       return ok;
     }},
    {"Open (truncate)",
     [](const std::string& p) {
       int fd = PrivateFiles::Open(p, true);
       if (fd < 0) return false;
       bool ok = ::write(fd, "new\n", 4) == 4;
       ::close(fd);
       return ok;
     }},
    {"OpenReadWrite",
     [](const std::string& p) {
       int fd = PrivateFiles::OpenReadWrite(p);
       if (fd < 0) return false;
       bool ok = ::ftruncate(fd, 0) == 0 && ::write(fd, "new\n", 4) == 4;
       ::close(fd);
       return ok;
     }},
    {"Append", [](const std::string& p) { return PrivateFiles::Append(p, "new\n"); }},
    {"WriteWhole", [](const std::string& p) { return PrivateFiles::WriteWhole(p, "new\n"); }},
};

}  // namespace

TEST(PrivateFiles, EveryWriterMakesOwnerOnlyFilesUnderAWideUmask) {
  Umask wide(0);
  Scratch s;
  for (const Writer& w : kWriters) {
    const std::string fresh = s / (std::string("fresh-") + std::to_string(&w - kWriters));
    ASSERT_TRUE(w.write(fresh)) << w.what;
    EXPECT_EQ(Mode(fresh), 0600u) << w.what;
    EXPECT_NE(Text(fresh).find("new"), std::string::npos) << w.what;
    // A file an older build left 0644 is narrowed.
    const std::string old = s / (std::string("old-") + std::to_string(&w - kWriters));
    { std::ofstream(old) << "old\n"; }
    ::chmod(old.c_str(), 0644);
    ASSERT_TRUE(w.write(old)) << w.what;
    EXPECT_EQ(Mode(old), 0600u) << w.what;
  }
}

TEST(PrivateFiles, APlantedLinkIsNeverWrittenThrough) {
  Scratch s;
  const std::string target = s / "victim";
  for (const Writer& w : kWriters) {
    { std::ofstream(target, std::ios::trunc) << "precious\n"; }
    ::chmod(target.c_str(), 0644);
    const std::string link = s / "planted";
    fs::remove(link);
    fs::create_symlink(target, link);
    w.write(link);  // refused, or the link itself replaced
    EXPECT_EQ(Text(target), "precious\n") << w.what;
    EXPECT_EQ(Mode(target), 0644u) << w.what << ": the target's mode changed";
    const bool stillLink = fs::is_symlink(fs::symlink_status(link));
    if (!stillLink) EXPECT_EQ(Text(link), "new\n") << w.what << ": replaced by a file of its own";
  }
  // The temporary file of a whole write is never a planted name either: nothing but the result is left.
  ASSERT_TRUE(PrivateFiles::WriteWhole(s / "whole", "x"));
  int entries = 0;
  for (auto& e : fs::directory_iterator(s.dir)) entries += e.path().filename().string().find(".tmp") != std::string::npos;
  EXPECT_EQ(entries, 0);
}

TEST(PrivateFiles, ReadRefusesLinksOtherKindsAndOversizedFiles) {
  Scratch s;
  { std::ofstream(s / "small") << "12345"; }
  fs::create_symlink(s / "small", s / "link");
  ::mkfifo((s / "fifo").c_str(), 0600);
  std::string out;
  EXPECT_TRUE(PrivateFiles::Read(s / "small", out, 5));
  EXPECT_EQ(out, "12345");
  EXPECT_FALSE(PrivateFiles::Read(s / "small", out, 4)) << "larger than asked";
  EXPECT_FALSE(PrivateFiles::Read(s / "link", out, 100)) << "through a link";
  EXPECT_FALSE(PrivateFiles::Read(s / "fifo", out, 100)) << "a FIFO (must not hang either)";
  EXPECT_FALSE(PrivateFiles::Read(s / "absent", out, 100));
}

TEST(PrivateFiles, FoldersAreMadePrivateAndOthersFoldersRefused) {
  Umask wide(0);
  Scratch s;
  struct Case {
    const char* what;
    unsigned mode;  // 0: not made beforehand
    bool refused;
  } cases[] = {
      {"a new folder", 0, false},
      {"one of ours, readable by all", 0755, false},
      {"one others may write", 0777, true},
      {"one the group may write", 0770, true},
      {"sticky, writable by all", 01777, true},
  };
  for (auto& c : cases) {
    const std::string dir = s / (std::string("d") + std::to_string(&c - cases)) + "/inner";
    if (c.mode) {
      fs::create_directories(dir);
      ::chmod(dir.c_str(), c.mode);
    }
    const std::string why = PrivateFiles::MakeFolder(dir);
    EXPECT_EQ(!why.empty(), c.refused) << c.what << ": " << why;
    if (!c.refused) EXPECT_EQ(Mode(dir), 0700u) << c.what;
    if (c.refused) EXPECT_EQ(why.find('\n'), std::string::npos);
  }
  if (::geteuid() == 0) {  // only root can give a folder away
    const std::string theirs = s / "theirs";
    fs::create_directories(theirs);
    ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
    EXPECT_NE(PrivateFiles::MakeFolder(theirs).find("another user"), std::string::npos);
  }
}

TEST(LogRedaction, SecretsAreReplacedInAnyLetterCase) {
  engine::Log::SetSecrets({"Qk7Vn2Lx9Pd4Rt6W", "z8Hc3Jm5Nq1Bs7Df2Gk4Lp6Tv9Xw0Ya", ""});
  std::vector<std::string> seen;
  engine::Log::SetSink([&](engine::LogLevel, const std::string& l) { seen.push_back(l); });
  engine::Log::EnableStderr(false);
  struct Case {
    const char* line;
    const char* shown;
  } cases[] = {
      {"key Qk7Vn2Lx9Pd4Rt6W", "key ***"},
      {"echo qk7vn2lx9pd4rt6w!", "echo ***!"},
      {"echo QK7VN2LX9PD4RT6W", "echo ***"},
      {"both Z8HC3JM5NQ1BS7DF2GK4LP6TV9XW0YAqk7Vn2LX9pd4rt6w", "both ******"},
      {"twice qk7vn2lx9pd4rt6w and Qk7Vn2Lx9Pd4Rt6W", "twice *** and ***"},
      {"nothing secret Qk7Vn2", "nothing secret Qk7Vn2"},
  };
  for (auto& c : cases) {
    engine::Log::Warn(c.line);
    EXPECT_EQ(engine::Log::Redact(c.line), c.shown);
  }
  engine::Log::SetSink(nullptr);
  engine::Log::EnableStderr(true);
  engine::Log::SetSecrets({});
  ASSERT_EQ(seen.size(), std::size(cases));
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], cases[i].shown);
}
