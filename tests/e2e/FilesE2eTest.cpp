// The game's own files, as another local user would attack them: every file is 0600 and its folder 0700
// under a permissive umask; a link planted in the data or cache folder is refused or replaced, never
// written through; a data or cache folder others may write (or of another user) is refused at start with
// one line and exit 2; and a content stamp forged for a broken folder cannot make that folder run: the
// broken scene ends the run with one line and exit 2.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/E2eKit.h"

namespace fs = std::filesystem;
using e2e::ProgramLines;
using e2e::TempDir;

namespace {

// The game with its cache folder inside the test's folder too.
e2e::RunResult Play(const TempDir& tmp, std::vector<std::string> args, double bound = 90) {
  auto env = e2e::GameEnv(tmp.path());
  env.set["XDG_CACHE_HOME"] = tmp / "cache-home";
  args.insert(args.begin(), e2e::BinPath("vostrel"));
  return e2e::Run("vostrel", args, env, tmp.path(), bound);
}

unsigned Mode(const fs::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

struct Umask {
  explicit Umask(mode_t m) : old(::umask(m)) {}
  ~Umask() { ::umask(old); }
  mode_t old;
};

const std::vector<std::string> kAutoplay = {"--autoplay", "--headless", "--fast", "--null-render", "--seconds", "60",
                                            "--seed", "1", "--verbose"};

}  // namespace

TEST(E2eFiles, EveryFileIsOwnerOnlyAndEveryFolderPrivateUnderUmask022) {
  Umask common(022);
  TempDir tmp;
  auto args = kAutoplay;
  args.insert(args.end(), {"--data-dir", tmp / "data"});
  auto r = Play(tmp, args);
  ASSERT_TRUE(r.exitCode) << r.described;
  ASSERT_EQ(*r.exitCode, 0) << r.described;
  int files = 0;
  for (const fs::path& root : {fs::path(tmp / "data"), fs::path(tmp / "cache-home/vostrel")}) {
    EXPECT_EQ(Mode(root), 0700u) << root;
    for (auto& e : fs::recursive_directory_iterator(root)) {
      const unsigned want = e.is_directory() ? 0700u : 0600u;
      EXPECT_EQ(Mode(e.path()), want) << e.path();
      files += !e.is_directory();
    }
  }
  EXPECT_GE(files, 6) << "the store, lock, log, analytics, notifications, content stamp, sound cache";
}

TEST(E2eFiles, LinksPlantedInTheDataAndCacheFoldersAreNeverWrittenThrough) {
  TempDir tmp;
  const fs::path data = tmp / "data", cache = tmp / "cache-home/vostrel", victims = tmp / "victims";
  fs::create_directories(data);
  fs::create_directories(cache);
  fs::create_directories(victims);
  fs::permissions(data, fs::perms::owner_all);
  fs::permissions(cache, fs::perms::owner_all);
  const std::vector<std::pair<fs::path, std::string>> planted = {
      {data, "vostrel.log"},           {data, "analytics.jsonl"},     {data, "notifications.json"},
      {data, "notifications.json.tmp"}, {data, "cashout_history.jsonl"}, {cache, "content-checked"},
      {cache, "content-checked.tmp"},
  };
  for (auto& [dir, name] : planted) {
    e2e::WriteText((victims / name).string(), "precious\n");
    fs::create_symlink(victims / name, dir / name);
  }
  auto args = kAutoplay;
  args.insert(args.end(), {"--data-dir", data.string()});
  auto r = Play(tmp, args);
  ASSERT_TRUE(r.exitCode) << r.described;
  EXPECT_EQ(*r.exitCode, 0) << r.described;
  for (auto& [dir, name] : planted) EXPECT_EQ(e2e::ReadText((victims / name).string()), "precious\n") << name;

  // The lock file is the first file touched: a link there stops the start with one line.
  e2e::WriteText((victims / "vostrel.lock").string(), "precious\n");
  fs::remove(data / "vostrel.lock");  // the first run's own
  fs::create_symlink(victims / "vostrel.lock", data / "vostrel.lock");
  auto locked = Play(tmp, {"--headless", "--null-render", "--frames", "3", "--data-dir", data.string()});
  ASSERT_TRUE(locked.exitCode) << locked.described;
  EXPECT_EQ(*locked.exitCode, 2);
  EXPECT_EQ(ProgramLines(locked.err).size(), 1u) << locked.err;
  EXPECT_EQ(e2e::ReadText((victims / "vostrel.lock").string()), "precious\n");
}

TEST(E2eFiles, FoldersOthersMayWriteAreRefusedAtStartWithOneLine) {
  struct Case {
    const char* what;
    bool cache;  // the cache folder, else the data folder
    unsigned mode;
    bool otherOwner;
  } cases[] = {
      {"data folder writable by all", false, 0777, false},
      {"data folder writable by the group", false, 0770, false},
      {"cache folder writable by all", true, 0777, false},
      {"data folder of another user", false, 0700, true},
  };
  for (auto& c : cases) {
    if (c.otherOwner && ::geteuid() != 0) continue;  // only root can give a folder away
    TempDir tmp;
    const fs::path dir = c.cache ? fs::path(tmp / "cache-home/vostrel") : fs::path(tmp / "data");
    fs::create_directories(dir);
    ::chmod(dir.c_str(), c.mode);
    if (c.otherOwner) ASSERT_EQ(::chown(dir.c_str(), 65534, 65534), 0);
    auto r = Play(tmp, {"--headless", "--null-render", "--frames", "3", "--data-dir", tmp / "data"});
    ASSERT_TRUE(r.exitCode) << c.what << r.described;
    EXPECT_EQ(*r.exitCode, 2) << c.what;
    auto lines = ProgramLines(r.err);
    ASSERT_EQ(lines.size(), 1u) << c.what << r.err;
    EXPECT_NE(lines[0].find(dir.string()), std::string::npos) << lines[0];
    EXPECT_FALSE(fs::exists(tmp / "data/prefs.db")) << c.what << ": the store was opened";
  }
}

namespace {
// What anyone who can read the program and the content folder can compute: the stamp the game writes.
std::string ForgedStamp(const std::string& program, const fs::path& root) {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
  auto feed = [&](const std::string& text) {
    const uint64_t n = text.size();
    EVP_DigestUpdate(ctx, &n, sizeof n);
    EVP_DigestUpdate(ctx, text.data(), text.size());
  };
  struct stat self {};
  ::stat(program.c_str(), &self);
  feed(std::to_string(self.st_dev) + ":" + std::to_string(self.st_ino) + ":" + std::to_string(self.st_size) + ":" +
       std::to_string(self.st_mtim.tv_sec) + "." + std::to_string(self.st_mtim.tv_nsec));
  feed(fs::absolute(root).generic_string());
  std::vector<std::string> all;
  for (auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) all.push_back(e.path().lexically_relative(root).generic_string());
  std::sort(all.begin(), all.end());
  for (auto& rel : all) {
    feed(rel);
    feed(e2e::ReadText((root / rel).string()));
  }
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_DigestFinal_ex(ctx, md, &len);
  EVP_MD_CTX_free(ctx);
  std::string hex;
  for (unsigned i = 0; i < len; ++i) {
    char b[3];
    std::snprintf(b, sizeof b, "%02x", md[i]);
    hex += b;
  }
  return hex;
}
}  // namespace

TEST(E2eFiles, AForgedContentStampCannotMakeABrokenSceneRun) {
  TempDir tmp;
  const fs::path content = tmp / "content";
  fs::copy(VOSTREL_CONTENT_DIR, content, fs::copy_options::recursive);
  // The scene play moves to after the loading and home scenes gets a component type that does not exist.
  std::string scene = e2e::ReadText((content / "scenes/GameScene.json").string());
  const size_t at = scene.find("\"components\"");
  ASSERT_NE(at, std::string::npos);
  const size_t open = scene.find('[', at);
  scene.insert(open + 1, R"({"type": "NoSuchComponent"},)");
  e2e::WriteText((content / "scenes/GameScene.json").string(), scene);
  const fs::path cache = tmp / "cache-home/vostrel";
  fs::create_directories(cache);
  fs::permissions(cache, fs::perms::owner_all);
  e2e::WriteText((cache / "content-checked").string(), ForgedStamp(e2e::BinPath("vostrel"), content) + "\n");

  auto args = kAutoplay;
  args.insert(args.end(), {"--content", content.string(), "--data-dir", tmp / "data"});
  auto r = Play(tmp, args);
  ASSERT_TRUE(r.exitCode) << r.described;
  // The stamp did skip the start-up check (so the forgery itself worked) ...
  EXPECT_NE(r.err.find("not checked again"), std::string::npos) << r.err;
  // ... and the broken scene still ends the run the way the check would have.
  EXPECT_EQ(*r.exitCode, 2) << r.described;
  auto lines = ProgramLines(r.err);
  ASSERT_EQ(lines.size(), 1u) << r.err;
  EXPECT_NE(lines[0].find("scenes/GameScene.json"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("NoSuchComponent"), std::string::npos) << lines[0];
}
