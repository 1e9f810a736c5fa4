/*
 * Drives the PlayerPrefs key-value store against a real SQLite file in a fresh temporary folder,
 * from plain round trips to kills, failing writes, corrupt files and concurrent threads. Tests
 * write through the store's static calls, then check in two ways: closing and opening again, so
 * values must come back from the file, or reading the table over a separate SQLite connection that
 * bypasses the store. The open store, the log sink and the clock are process-wide, so each has to
 * be put back before the next test. Tests that need a sudden death or a failing disk fork a child,
 * which reports through a pipe byte or its exit code.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/store/PlayerPrefs.h"
#include "engine/time/Clock.h"

namespace fs = std::filesystem;
using engine::Log;
using engine::LogLevel;
using engine::PlayerPrefs;

namespace {

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string, so
// a comparison with expected contents fails instead of throwing.
std::string ReadFile(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Replaces whatever the file held. The stream closes on return, so the bytes have left its buffer
// before the store opens the path.
void WriteFile(const std::string& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Floats are compared by bit pattern because == calls 0.0f and -0.0f equal: their bits are
// 0x00000000 and 0x80000000, so a lost sign shows.
uint32_t Bits(float f) {
  uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

// Log lines captured through the sink.
class LogCapture {
 public:
  // The sink holds a pointer to this object, so the capture must stay alive as long as the sink is
  // installed. Lines logged before construction are not seen.
  LogCapture() {
    Log::SetSink([this](LogLevel l, const std::string& line) {
      // The lock lets a line arrive from another thread while a test reads the list.
      std::lock_guard<std::mutex> lock(mu_);
      lines_.push_back({l, line});
    });
  }
  // Clears the sink before the members it writes to are destroyed. A sink that was installed
  // earlier is not brought back.
  ~LogCapture() { Log::SetSink(nullptr); }
  // Returns copies in order of arrival, so the result stays valid while more lines come in.
  std::vector<std::string> Lines(LogLevel level) {
    std::lock_guard<std::mutex> lock(mu_);
    std::vector<std::string> out;
    for (auto& l : lines_)
      if (l.first == level) out.push_back(l.second);
    return out;
  }
  // Counts lines of every level, so zero means that nothing at all was logged.
  size_t Count() {
    std::lock_guard<std::mutex> lock(mu_);
    return lines_.size();
  }

 private:
  std::mutex mu_;
  std::vector<std::pair<LogLevel, std::string>> lines_;
};

// Gives each test its own folder and a path where no store exists yet. Opening is left to the
// test, because several put a damaged or empty file at that path first.
class PlayerPrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "vostrel-prefs-XXXXXX").string();
    // mkdtemp overwrites the X characters in place, which is why it gets the string's own buffer;
    // afterwards tmpl holds the real folder name.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    path_ = dir_ + "/prefs.db";
  }
  void TearDown() override {
    // The store closes before its folder goes, since a static store left open would carry over
    // into the next test. Closing is also fine when the test never opened it.
    PlayerPrefs::Close();
    engine::Clock::Install(nullptr);
    std::error_code ec;
    // The error_code overload keeps a failed clean-up from throwing out of the teardown.
    fs::remove_all(dir_, ec);
  }
  void Reopen() {
    PlayerPrefs::Close();
    // Open returns the path a corrupt file was moved to, or an empty string when nothing was
    // moved. Expecting the empty string here proves that the store accepts its own file.
    EXPECT_EQ(PlayerPrefs::Open(path_), "");
  }

  std::string dir_;
  std::string path_;
};

// Rows of the prefs table read through a separate connection: key -> {typeof(value), type, value as text}.
struct Row {
  std::string storage, type, text;
};
std::map<std::string, Row> ReadRows(const std::string& path) {
  std::map<std::string, Row> rows;
  sqlite3* db = nullptr;
  // A read-only open never creates the file, so a missing store fails here instead of looking like
  // an empty one.
  EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT key, typeof(value), type, CAST(value AS TEXT) FROM prefs", -1, &st, nullptr),
            SQLITE_OK);
  // The null check covers a failed prepare, for example when the table is missing: the map stays
  // empty and the test goes on to report it.
  while (st && sqlite3_step(st) == SQLITE_ROW) {
    auto txt = [&](int i) {
      auto* t = sqlite3_column_text(st, i);
      // An SQL NULL comes back as a null pointer and is turned into an empty string, since
      // building a std::string from null is undefined.
      return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
    };
    rows[txt(0)] = Row{txt(1), txt(2), txt(3)};
  }
  // The statement is finalized first because sqlite3_close refuses to close a connection that
  // still has one.
  sqlite3_finalize(st);
  sqlite3_close(db);
  return rows;
}

// Covers the edges of each type, first from the running store and then from the file.
TEST_F(PlayerPrefsTest, EveryTypeRoundTripsAndSurvivesReopen) {
  ASSERT_EQ(PlayerPrefs::Open(path_), "");
  EXPECT_TRUE(PlayerPrefs::IsOpen());
  const std::vector<int32_t> ints = {0, 1, -1, 42, INT32_MAX, INT32_MIN};
  // The list holds negative zero, the largest and smallest magnitudes and a denormal. 16777217 is
  // 2^24 + 1, which a float cannot hold, so the literal is already 16777216 and that is what must
  // come back.
  const std::vector<float> floats = {0.0f, -0.0f, 0.1f, -3.14159f, FLT_MAX, -FLT_MAX, FLT_MIN,
                                     std::numeric_limits<float>::denorm_min(), 1e-30f, 16777217.0f};
  // The explicit length 3 keeps the byte after the embedded zero; without it the string would end
  // at "a". The text with a quote would break an SQL statement put together by joining strings.
  const std::vector<std::string> strings = {"", "hello", "Привет, 世界 🎯", std::string("a\0b", 3),
                                            std::string(100000, 'z'), "'; DROP TABLE prefs; --"};
  for (size_t i = 0; i < ints.size(); ++i) PlayerPrefs::SetInt("i" + std::to_string(i), ints[i]);
  for (size_t i = 0; i < floats.size(); ++i) PlayerPrefs::SetFloat("f" + std::to_string(i), floats[i]);
  for (size_t i = 0; i < strings.size(); ++i) PlayerPrefs::SetString("s" + std::to_string(i), strings[i]);

  // Pass 0 reads what was just set. The reopen at its end makes pass 1 read values loaded from the
  // file.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "before reopen" : "after reopen");
    // The defaults 7, 7.0f and "dft" are not among the stored values, so a lost key cannot pass as
    // a correct read.
    for (size_t i = 0; i < ints.size(); ++i) EXPECT_EQ(PlayerPrefs::GetInt("i" + std::to_string(i), 7), ints[i]);
    for (size_t i = 0; i < floats.size(); ++i)
      EXPECT_EQ(Bits(PlayerPrefs::GetFloat("f" + std::to_string(i), 7.0f)), Bits(floats[i])) << i;
    for (size_t i = 0; i < strings.size(); ++i)
      EXPECT_EQ(PlayerPrefs::GetString("s" + std::to_string(i), "dft"), strings[i]) << i;
    Reopen();
  }
}

TEST_F(PlayerPrefsTest, DefaultsHasKeyAndCaseSensitiveKeys) {
  PlayerPrefs::Open(path_);
  EXPECT_FALSE(PlayerPrefs::HasKey("Gold"));
  EXPECT_EQ(PlayerPrefs::GetInt("Gold"), 0);
  EXPECT_EQ(PlayerPrefs::GetInt("Gold", 5), 5);
  EXPECT_EQ(PlayerPrefs::GetFloat("Gold"), 0.0f);
  EXPECT_EQ(PlayerPrefs::GetFloat("Gold", 2.5f), 2.5f);
  EXPECT_EQ(PlayerPrefs::GetString("Gold"), "");
  EXPECT_EQ(PlayerPrefs::GetString("Gold", "none"), "none");

  PlayerPrefs::SetInt("Gold", 10);
  EXPECT_TRUE(PlayerPrefs::HasKey("Gold"));
  EXPECT_FALSE(PlayerPrefs::HasKey("gold"));
  // Looking up "gold" must not find "Gold". After both are written they hold 20 and 10 side by
  // side, also after a reopen.
  EXPECT_EQ(PlayerPrefs::GetInt("gold", -1), -1);
  PlayerPrefs::SetInt("gold", 20);
  EXPECT_EQ(PlayerPrefs::GetInt("Gold"), 10);
  EXPECT_EQ(PlayerPrefs::GetInt("gold"), 20);
  // The empty string is an ordinary key that can be stored and found again.
  PlayerPrefs::SetString("", "empty key");
  EXPECT_TRUE(PlayerPrefs::HasKey(""));
  Reopen();
  EXPECT_EQ(PlayerPrefs::GetString(""), "empty key");
  EXPECT_EQ(PlayerPrefs::GetInt("Gold"), 10);
  EXPECT_EQ(PlayerPrefs::GetInt("gold"), 20);
}

// A value read as another type goes through its text: "12" gives 12 or 12.0, while "twelve" gives
// the caller's default.
TEST_F(PlayerPrefsTest, ReadWithAnotherTypeParsesItsTextOrGivesTheDefault) {
  PlayerPrefs::Open(path_);
  PlayerPrefs::SetString("name", "12");
  PlayerPrefs::SetString("word", "twelve");
  PlayerPrefs::SetString("big", "99999999999");
  PlayerPrefs::SetInt("count", 3);
  PlayerPrefs::SetFloat("ratio", 0.5f);
  PlayerPrefs::SetFloat("whole", 4.0f);
  EXPECT_EQ(PlayerPrefs::GetInt("name", -1), 12);
  EXPECT_EQ(PlayerPrefs::GetFloat("name", -1.0f), 12.0f);
  EXPECT_EQ(PlayerPrefs::GetInt("word", -1), -1);
  EXPECT_EQ(PlayerPrefs::GetFloat("word", -1.0f), -1.0f);
  // 99999999999 is well-formed but above 2147483647, so it reads as the largest int and not as the
  // default.
  EXPECT_EQ(PlayerPrefs::GetInt("big", -1), INT32_MAX) << "past the range: clamped";
  EXPECT_EQ(PlayerPrefs::GetString("count", "d"), "3");
  EXPECT_EQ(PlayerPrefs::GetFloat("count", -1.0f), 3.0f);
  EXPECT_EQ(PlayerPrefs::GetInt("ratio", -1), -1) << "0.5 is no whole number";
  EXPECT_EQ(PlayerPrefs::GetString("ratio"), "0.5");
  // 4.0 has no fraction and converts to 4, unlike the 0.5 above.
  EXPECT_EQ(PlayerPrefs::GetInt("whole", -1), 4);
  EXPECT_TRUE(PlayerPrefs::HasKey("name"));
}

TEST_F(PlayerPrefsTest, OverwriteWithAnotherTypeKeepsOneRow) {
  PlayerPrefs::Open(path_);
  PlayerPrefs::SetInt("k", 1);
  PlayerPrefs::SetInt("k", 2);
  EXPECT_EQ(PlayerPrefs::GetInt("k"), 2);
  PlayerPrefs::SetFloat("k", 1.25f);
  EXPECT_EQ(PlayerPrefs::GetFloat("k"), 1.25f);
  // The float 1.25 replaced the int 2. Getting the default shows that neither the old int nor a
  // truncated 1 is returned.
  EXPECT_EQ(PlayerPrefs::GetInt("k", -9), -9);
  PlayerPrefs::SetString("k", "three");
  EXPECT_EQ(PlayerPrefs::GetString("k"), "three");
  EXPECT_EQ(PlayerPrefs::GetFloat("k", -9.0f), -9.0f);

  auto rows = ReadRows(path_);
  // Four writes of three types to one key must leave a single row, carrying the type and text of
  // the last one.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows["k"].type, "string");
  EXPECT_EQ(rows["k"].text, "three");
  Reopen();
  EXPECT_EQ(PlayerPrefs::GetString("k"), "three");
  EXPECT_EQ(PlayerPrefs::GetInt("k", -9), -9);
}

TEST_F(PlayerPrefsTest, DeleteKeyAndDeleteAllPersist) {
  PlayerPrefs::Open(path_);
  PlayerPrefs::SetInt("a", 1);
  PlayerPrefs::SetFloat("b", 2.0f);
  PlayerPrefs::SetString("c", "3");
  PlayerPrefs::DeleteKey("b");
  // Deleting an absent key must leave the other keys alone; "a" and "c" are checked after the
  // reopen.
  PlayerPrefs::DeleteKey("missing");
  EXPECT_FALSE(PlayerPrefs::HasKey("b"));
  EXPECT_EQ(PlayerPrefs::GetFloat("b", 9.0f), 9.0f);
  Reopen();
  EXPECT_TRUE(PlayerPrefs::HasKey("a"));
  EXPECT_FALSE(PlayerPrefs::HasKey("b"));
  EXPECT_TRUE(PlayerPrefs::HasKey("c"));
  EXPECT_EQ(ReadRows(path_).size(), 2u);

  PlayerPrefs::DeleteAll();
  EXPECT_FALSE(PlayerPrefs::HasKey("a"));
  EXPECT_FALSE(PlayerPrefs::HasKey("c"));
  PlayerPrefs::SetInt("after", 5);
  Reopen();
  EXPECT_FALSE(PlayerPrefs::HasKey("a"));
  EXPECT_EQ(PlayerPrefs::GetInt("after"), 5);
  // One row in the file shows that DeleteAll removed the old rows from disk as well as from the
  // running store, and that later writes still land.
  EXPECT_EQ(ReadRows(path_).size(), 1u);
}

TEST_F(PlayerPrefsTest, RowsAreVisibleToAnotherConnection) {
  PlayerPrefs::Open(path_);
  PlayerPrefs::SetInt("Level", 12);
  PlayerPrefs::SetFloat("Money", 1.5f);
  PlayerPrefs::SetString("Name", "Ann");

  // While the store is still open: a plain second connection sees the committed rows.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  std::vector<std::string> cols;
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA table_info(prefs)", -1, &st, nullptr), SQLITE_OK);
  // In a table_info row, column 1 is the column's name and column 5 its position in the primary
  // key, counted from 1, with 0 for columns outside it.
  while (sqlite3_step(st) == SQLITE_ROW) {
    std::string name = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
    cols.push_back(name);
    if (name == "key") {
      EXPECT_EQ(sqlite3_column_int(st, 5), 1) << "key is the primary key";
    }
  }
  sqlite3_finalize(st);
  EXPECT_EQ(cols, (std::vector<std::string>{"key", "value", "type"}));
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  // Write-ahead logging is recorded in the database file, so a second connection can report it. It
  // lets other connections read while the store has the file open, and it is why a "-wal" file
  // stands beside the database.
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "wal");
  sqlite3_finalize(st);
  sqlite3_close(db);

  auto rows = ReadRows(path_);
  ASSERT_EQ(rows.size(), 3u);
  // typeof gives SQLite's own storage class, so numbers are stored as numbers and not as text that
  // merely reads the same.
  EXPECT_EQ(rows["Level"].storage, "integer");
  EXPECT_EQ(rows["Level"].type, "int");
  EXPECT_EQ(rows["Level"].text, "12");
  EXPECT_EQ(rows["Money"].storage, "real");
  EXPECT_EQ(rows["Money"].type, "float");
  EXPECT_EQ(rows["Money"].text, "1.5");
  EXPECT_EQ(rows["Name"].storage, "text");
  EXPECT_EQ(rows["Name"].type, "string");
  EXPECT_EQ(rows["Name"].text, "Ann");
}

TEST_F(PlayerPrefsTest, TheSqliteShellReadsTheStoreWhileItIsOpen) {
  // The shell is an optional tool: where it is not installed the test is skipped and not failed.
  if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "no sqlite3 shell";
  PlayerPrefs::Open(path_);
  PlayerPrefs::SetInt("Level", 7);
  PlayerPrefs::SetString("Name", "Bo");
  std::string out = dir_ + "/out.txt";
  std::string cmd = "sqlite3 -readonly '" + path_ + "' \"SELECT key || '=' || value || ':' || type FROM prefs ORDER BY key\" > '" +
                    out + "' 2>&1";
  // The command sends its error output to the same file, so a failure prints the shell's own
  // message.
  ASSERT_EQ(std::system(cmd.c_str()), 0) << ReadFile(out);
  EXPECT_EQ(ReadFile(out), "Level=7:int\nName=Bo:string\n");
}

TEST_F(PlayerPrefsTest, OpenCreatesMissingFolders) {
  std::string nested = dir_ + "/a/b/prefs.db";
  EXPECT_EQ(PlayerPrefs::Open(nested), "");
  PlayerPrefs::SetInt("x", 1);
  PlayerPrefs::Close();
  EXPECT_EQ(ReadRows(nested).size(), 1u);
}

// The store must work in full with no file behind it, and Save must be accepted although there is
// nothing to write to.
TEST_F(PlayerPrefsTest, InMemoryStoreWritesNoFile) {
  PlayerPrefs::OpenInMemory();
  EXPECT_TRUE(PlayerPrefs::IsOpen());
  PlayerPrefs::SetInt("x", 3);
  PlayerPrefs::SetString("y", "z");
  EXPECT_EQ(PlayerPrefs::GetInt("x"), 3);
  EXPECT_EQ(PlayerPrefs::GetString("y"), "z");
  PlayerPrefs::Save();
  PlayerPrefs::Close();
  EXPECT_FALSE(PlayerPrefs::IsOpen());
  EXPECT_FALSE(PlayerPrefs::HasKey("x"));
  // The folder was created empty, so it also shows a stray "-wal" or "-shm" file, not just a
  // database.
  EXPECT_TRUE(fs::is_empty(dir_));
}

// Close works before any open and twice in a row. A closed store answers reads with the default
// even for a key it held a moment ago.
TEST_F(PlayerPrefsTest, CloseClearsAndIsSafeTwice) {
  PlayerPrefs::Close();
  EXPECT_FALSE(PlayerPrefs::IsOpen());
  PlayerPrefs::Open(path_);
  PlayerPrefs::SetInt("x", 1);
  PlayerPrefs::Close();
  PlayerPrefs::Close();
  EXPECT_FALSE(PlayerPrefs::HasKey("x"));
  EXPECT_EQ(PlayerPrefs::GetInt("x", -1), -1);
}

TEST_F(PlayerPrefsTest, SaveCheckpointsTheLog) {
  PlayerPrefs::Open(path_);
  for (int i = 0; i < 50; ++i) PlayerPrefs::SetInt("k" + std::to_string(i), i);
  // The log must hold something first, or the zero size after Save would prove nothing.
  ASSERT_GT(fs::file_size(path_ + "-wal"), 0u);
  PlayerPrefs::Save();
  // A checkpoint may copy the pages and still leave the log at its old length. Zero bytes means
  // the log was truncated too.
  EXPECT_EQ(fs::file_size(path_ + "-wal"), 0u);
  EXPECT_EQ(PlayerPrefs::GetInt("k49"), 49);
  Reopen();
  EXPECT_EQ(PlayerPrefs::GetInt("k49"), 49);
}

// ---- durability ----

using PlayerPrefsDurabilityTest = PlayerPrefsTest;

TEST_F(PlayerPrefsDurabilityTest, EveryWriteSurvivesSigkill) {
  constexpr int kKeys = 300;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // The parent has not opened the store yet: an SQLite connection must not be carried across a
  // fork, so each process opens its own.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Child: only the store, then block until killed.
    close(fds[0]);
    PlayerPrefs::Open(path_);
    for (int i = 0; i < kKeys; ++i) {
      PlayerPrefs::SetInt("int" + std::to_string(i), i * 7);
      PlayerPrefs::SetFloat("float" + std::to_string(i), static_cast<float>(i) / 3.0f);
      PlayerPrefs::SetString("str" + std::to_string(i), "value " + std::to_string(i));
    }
    PlayerPrefs::SetInt("int0", -1);  // an overwrite as the very last write
    // The byte is sent after the last write has returned, so everything before it counts as
    // written. _exit leaves at once, without running the parent's test code or exit handlers in
    // the child.
    if (write(fds[1], "k", 1) != 1) _exit(3);
    for (;;) pause();
  }
  // The parent gives up its copy of the write end. If the child dies early, no writer is left,
  // poll wakes and read returns 0 instead of the test waiting the full 60 seconds.
  close(fds[1]);
  pollfd p{fds[0], POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 60000), 1) << "child never finished writing";
  char c = 0;
  ASSERT_EQ(read(fds[0], &c, 1), 1) << "child died before its last write returned";
  close(fds[0]);
  // SIGKILL cannot be caught, so no destructor, close or checkpoint runs in the child.
  ASSERT_EQ(kill(pid, SIGKILL), 0);
  int status = 0;
  // Waiting for the child's end guarantees that its file locks are gone before the parent opens
  // the same store.
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
  // The child never closed or checkpointed: the writes are still in the log.
  EXPECT_GT(fs::file_size(path_ + "-wal"), 0u);

  ASSERT_EQ(PlayerPrefs::Open(path_), "");
  EXPECT_EQ(PlayerPrefs::GetInt("int0", 99), -1);
  // Starts at 1 because int0 was overwritten with -1 and is checked above. The last key, int299,
  // must hold 2093.
  for (int i = 1; i < kKeys; ++i) ASSERT_EQ(PlayerPrefs::GetInt("int" + std::to_string(i), -5), i * 7) << i;
  for (int i = 0; i < kKeys; ++i) {
    // Exact equality is right here: both processes compute the same float expression and storing
    // it must not change a bit.
    ASSERT_EQ(PlayerPrefs::GetFloat("float" + std::to_string(i), -5.0f), static_cast<float>(i) / 3.0f) << i;
    ASSERT_EQ(PlayerPrefs::GetString("str" + std::to_string(i)), "value " + std::to_string(i)) << i;
  }
}

// In a child: lower the file-size limit so writes fail like on a full disk, then lift it again.
// Returns 0 when everything behaved, otherwise the number of the failed check.
int DiskFullChild(const std::string& path) {
  int errors = 0, infos = 0;
  // The child's expected errors are counted by the sink and kept off the test output.
  Log::EnableStderr(false);
  Log::SetSink([&](LogLevel l, const std::string&) {
    if (l == LogLevel::Error) ++errors;
    if (l == LogLevel::Info) ++infos;
  });
  PlayerPrefs::Open(path);
  PlayerPrefs::SetInt("before", 1);
  // Passing the file-size limit raises SIGXFSZ, which would kill the child. With the signal
  // ignored the write call fails with an error instead, which the store has to handle.
  signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  // The limit is 131072 bytes while the sixty values need about 600000, so writes begin to fail
  // part-way. Lowering just the soft limit lets the child raise it again without special rights.
  small.rlim_cur = 128 * 1024;
  if (setrlimit(RLIMIT_FSIZE, &small) != 0) return 10;
  constexpr int kBig = 60;
  // The letter repeats every 26 values, so the index at the end tells "big0" from "big26".
  auto big = [](int i) { return std::string(10000, static_cast<char>('a' + i % 26)) + std::to_string(i); };
  for (int i = 0; i < kBig; ++i) PlayerPrefs::SetString("big" + std::to_string(i), big(i));
  if (errors != 1) return 11;  // one line for the failure streak, not one per write
  for (int i = 0; i < kBig; ++i)
    if (PlayerPrefs::GetString("big" + std::to_string(i)) != big(i)) return 12;  // the mirror keeps them
  if (setrlimit(RLIMIT_FSIZE, &old) != 0) return 13;
  PlayerPrefs::SetInt("after", 2);  // retries the delayed ones
  // The recovery is reported with a single line, however many delayed writes were stored.
  if (infos != 1) return 14;
  PlayerPrefs::Close();
  // An empty result means the file was not judged corrupt after the failed writes. The reads that
  // follow come from disk and must include every value that was delayed.
  if (!PlayerPrefs::Open(path).empty()) return 15;
  for (int i = 0; i < kBig; ++i)
    if (PlayerPrefs::GetString("big" + std::to_string(i)) != big(i)) return 16;
  if (PlayerPrefs::GetInt("before") != 1 || PlayerPrefs::GetInt("after") != 2) return 17;
  // The count is still one, so neither the retry nor the reopen logged another error.
  if (errors != 1) return 18;
  PlayerPrefs::Close();
  return 0;
}

TEST_F(PlayerPrefsDurabilityTest, FailingWritesKeepTheValueLogOnceAndAreRetried) {
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  // The child returns its check number as the exit status and never goes back into the test
  // framework. The numbers must stay below 256, since wait reports only eight bits.
  if (pid == 0) _exit(DiskFullChild(path_));
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "failed check number " << WEXITSTATUS(status);
}

// ---- transactions ----

using PlayerPrefsTransactionTest = PlayerPrefsTest;

// A child writes three keys of one action and is killed: after the commit every key is there, during
// the action none is.
TEST_F(PlayerPrefsTransactionTest, AKillLeavesTheStateBeforeOrAfterTheWholeAction) {
  for (bool killInside : {true, false}) {
    SCOPED_TRACE(killInside ? "killed inside the action" : "killed after the commit");
    std::error_code ec;
    // All three files go before each round: a log left by the previous child could bring its
    // writes back. In the first round they do not exist, which is no error.
    fs::remove(path_, ec);
    fs::remove(path_ + "-wal", ec);
    fs::remove(path_ + "-shm", ec);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      PlayerPrefs::Open(path_);
      PlayerPrefs::SetInt("level", 8);
      PlayerPrefs::SetInt("gold", 100);
      bool ok = PlayerPrefs::Transaction([&] {
        PlayerPrefs::SetInt("level", 9);
        PlayerPrefs::SetFloat("money", 1.5f);
        PlayerPrefs::SetInt("gold", 350);
        // In this round the child reports from inside the action and then blocks, so the kill
        // lands after all three writes but before the commit.
        if (killInside) {
          if (write(fds[1], "k", 1) != 1) _exit(3);
          for (;;) pause();
        }
      });
      if (!ok) _exit(4);
      if (write(fds[1], "k", 1) != 1) _exit(3);
      for (;;) pause();
    }
    close(fds[1]);
    pollfd p{fds[0], POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 60000), 1);
    char c = 0;
    ASSERT_EQ(read(fds[0], &c, 1), 1) << "child died before it reached the kill point";
    close(fds[0]);
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);

    ASSERT_EQ(PlayerPrefs::Open(path_), "");
    if (killInside) {
      // The old values 8 and 100 must both be back and "money" must not exist; a mix such as level
      // 9 with gold 100 would be half an action.
      EXPECT_EQ(PlayerPrefs::GetInt("level"), 8);
      EXPECT_FALSE(PlayerPrefs::HasKey("money"));
      EXPECT_EQ(PlayerPrefs::GetInt("gold"), 100);
    } else {
      EXPECT_EQ(PlayerPrefs::GetInt("level"), 9);
      EXPECT_EQ(PlayerPrefs::GetFloat("money"), 1.5f);
      EXPECT_EQ(PlayerPrefs::GetInt("gold"), 350);
    }
    // Closing here keeps the next round from deleting the files of an open store and from forking
    // with a live connection.
    PlayerPrefs::Close();
  }
}

TEST_F(PlayerPrefsTransactionTest, NestedCallsJoinTheOuterCommitAndReadsSeeNewValues) {
  ASSERT_EQ(PlayerPrefs::Open(path_), "");
  bool inner = false;
  bool outer = PlayerPrefs::Transaction([&] {
    PlayerPrefs::SetInt("a", 1);
    // The inner call asks for stronger durability than the outer one. It runs its writes at once,
    // and they reach the file with the outer commit.
    inner = PlayerPrefs::Transaction([] { PlayerPrefs::SetInt("b", 2); }, engine::Durability::PowerLoss);
    EXPECT_EQ(PlayerPrefs::GetInt("b"), 2);
    // Not in the file before the outer commit.
    EXPECT_EQ(ReadRows(path_).count("a"), 0u);
    // Removing an absent key inside the action must not make the whole transaction fail.
    PlayerPrefs::DeleteKey("gone");
  });
  EXPECT_TRUE(inner);
  EXPECT_TRUE(outer);
  auto rows = ReadRows(path_);
  EXPECT_EQ(rows["a"].text, "1");
  EXPECT_EQ(rows["b"].text, "2");
  Reopen();
  EXPECT_EQ(PlayerPrefs::GetInt("a"), 1);
  EXPECT_EQ(PlayerPrefs::GetInt("b"), 2);
  // Plain writes after a transaction still reach the file one by one.
  PlayerPrefs::SetInt("c", 3);
  EXPECT_EQ(ReadRows(path_)["c"].text, "3");
}

// A transaction holds off writers on other threads until it commits, so their values can neither
// join it nor be lost.
TEST_F(PlayerPrefsTransactionTest, AnotherThreadsWriteWaitsForTheCommit) {
  ASSERT_EQ(PlayerPrefs::Open(path_), "");
  std::atomic<bool> started{false}, wrote{false};
  std::thread worker;
  PlayerPrefs::Transaction([&] {
    PlayerPrefs::SetInt("main", 1);
    worker = std::thread([&] {
      // The flag is set just before the write, so once it is seen the worker is about to enter
      // SetInt. The 50 ms sleep then gives a write that does not wait the time to finish and be
      // noticed.
      started = true;
      PlayerPrefs::SetInt("worker", 2);
      wrote = true;
    });
    while (!started) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(wrote.load()) << "a write from another thread slipped into the open transaction";
  });
  // The join has to come after the transaction: inside it, the main thread would wait for a worker
  // that is itself waiting for the commit.
  worker.join();
  EXPECT_TRUE(wrote.load());
  Reopen();
  EXPECT_EQ(PlayerPrefs::GetInt("main"), 1);
  EXPECT_EQ(PlayerPrefs::GetInt("worker"), 2);
}

TEST_F(PlayerPrefsTransactionTest, InMemoryStoreRunsTheWrites) {
  PlayerPrefs::OpenInMemory();
  // With no file there is nothing to flush, yet the strongest durability is accepted and counts as
  // success.
  EXPECT_TRUE(PlayerPrefs::Transaction([] { PlayerPrefs::SetString("k", "v"); }, engine::Durability::PowerLoss));
  EXPECT_EQ(PlayerPrefs::GetString("k"), "v");
}

// ---- corrupt files ----

using PlayerPrefsCorruptTest = PlayerPrefsTest;

TEST_F(PlayerPrefsCorruptTest, GarbageIsMovedAsideWithOneLogLine) {
  // The clock is in milliseconds and the file suffix in whole seconds: 1700000000123 becomes
  // 1700000000. A fixed clock makes the name predictable.
  auto clock = std::make_shared<engine::VirtualWallClock>(1700000000123);
  engine::Clock::Install(clock);
  std::string garbage;
  uint32_t x = 12345;
  for (int i = 0; i < 8192; ++i) {
    // A fixed seed gives the same bytes in every run. Unsigned overflow wraps by definition, and
    // the top byte is taken because the low bits of such a generator repeat quickly.
    x = x * 1664525u + 1013904223u;
    garbage.push_back(static_cast<char>(x >> 24));
  }
  WriteFile(path_, garbage);
  // The log belongs to the bad database, so it has to move with it; left in place it would sit
  // beside the fresh store.
  WriteFile(path_ + "-wal", "not a wal either");

  LogCapture logs;
  std::string moved = PlayerPrefs::Open(path_);
  EXPECT_EQ(moved, path_ + ".corrupt-1700000000");
  // Compared inside EXPECT_TRUE so that a mismatch does not print 8192 raw bytes.
  EXPECT_TRUE(ReadFile(moved) == garbage) << "contents of " << moved << " changed";
  EXPECT_TRUE(ReadFile(moved + "-wal") == "not a wal either") << "contents of " << moved + "-wal" << " changed";
  auto warns = logs.Lines(LogLevel::Warn);
  ASSERT_EQ(warns.size(), 1u);
  EXPECT_NE(warns[0].find(moved), std::string::npos) << warns[0];
  EXPECT_TRUE(logs.Lines(LogLevel::Error).empty());

  EXPECT_TRUE(PlayerPrefs::IsOpen());
  EXPECT_FALSE(PlayerPrefs::HasKey("anything"));
  PlayerPrefs::SetInt("fresh", 1);
  Reopen();
  EXPECT_EQ(PlayerPrefs::GetInt("fresh"), 1);
  // The count covers both opens: the replacement store is accepted quietly, and the file moved
  // aside stays untouched.
  EXPECT_EQ(logs.Lines(LogLevel::Warn).size(), 1u);
  EXPECT_TRUE(ReadFile(moved) == garbage) << "contents of " << moved << " changed";
}

TEST_F(PlayerPrefsCorruptTest, TextFileGetsACounterWhenTheNameIsTaken) {
  engine::Clock::Install(std::make_shared<engine::VirtualWallClock>(1700000000000));
  WriteFile(path_ + ".corrupt-1700000000", "an earlier one");
  WriteFile(path_, "key=value\nthis is a text file\n");
  LogCapture logs;
  std::string moved = PlayerPrefs::Open(path_);
  // The plain name is taken, so "-1" is appended and the earlier file is not overwritten.
  EXPECT_EQ(moved, path_ + ".corrupt-1700000000-1");
  EXPECT_TRUE(ReadFile(moved) == "key=value\nthis is a text file\n") << "contents of " << moved << " changed";
  EXPECT_TRUE(ReadFile(path_ + ".corrupt-1700000000") == "an earlier one") << "the earlier file changed";
  EXPECT_EQ(logs.Lines(LogLevel::Warn).size(), 1u);
  PlayerPrefs::SetString("s", "ok");
  Reopen();
  EXPECT_EQ(PlayerPrefs::GetString("s"), "ok");
}

// A valid SQLite file can still be someone else's data. Without a prefs table it is moved away
// whole and not added to.
TEST_F(PlayerPrefsCorruptTest, DatabaseWithoutThePrefsTableIsMovedAside) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE scores(player TEXT, points INTEGER); INSERT INTO scores VALUES('a', 1);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  // Read after the connection has closed, so these are the final bytes to compare the moved file
  // with.
  std::string before = ReadFile(path_);
  LogCapture logs;
  std::string moved = PlayerPrefs::Open(path_);
  ASSERT_FALSE(moved.empty());
  EXPECT_TRUE(ReadFile(moved) == before) << "contents of " << moved << " changed";
  EXPECT_EQ(logs.Lines(LogLevel::Warn).size(), 1u);
  PlayerPrefs::SetInt("x", 1);
  EXPECT_EQ(ReadRows(path_).size(), 1u);
}

TEST_F(PlayerPrefsCorruptTest, DamagedPagesAreFoundAtOpen) {
  PlayerPrefs::Open(path_);
  for (int i = 0; i < 400; ++i) PlayerPrefs::SetString("key" + std::to_string(i), std::string(200, 'v'));
  PlayerPrefs::Close();  // checkpoints everything into the main file
  std::string bytes = ReadFile(path_);
  // The damage below reaches offset 24576, so the file must be clearly longer than that for the
  // loop to stay inside it and leave the length unchanged.
  ASSERT_GT(bytes.size(), 8u * 4096);
  for (size_t i = 4096 + 100; i < 4096 * 6; ++i) bytes[i] = static_cast<char>(i * 31);  // header page intact
  WriteFile(path_, bytes);

  LogCapture logs;
  // The header is intact and the file still looks like a database, so Open has to check the pages
  // behind it to notice the damage.
  std::string moved = PlayerPrefs::Open(path_);
  ASSERT_FALSE(moved.empty());
  EXPECT_TRUE(ReadFile(moved) == bytes) << "contents of " << moved << " changed";
  EXPECT_EQ(logs.Lines(LogLevel::Warn).size(), 1u);
  EXPECT_FALSE(PlayerPrefs::HasKey("key0"));
}

// SQLite treats a file of zero bytes as a new database, so nothing may be moved aside or logged.
TEST_F(PlayerPrefsCorruptTest, AnEmptyFileIsAFreshStoreNotACorruptOne) {
  WriteFile(path_, "");
  LogCapture logs;
  EXPECT_EQ(PlayerPrefs::Open(path_), "");
  EXPECT_EQ(logs.Count(), 0u);
  PlayerPrefs::SetInt("x", 1);
  Reopen();
  EXPECT_EQ(PlayerPrefs::GetInt("x"), 1);
}

// ---- threads ----

using PlayerPrefsThreadTest = PlayerPrefsTest;

// One thread writes while another reads, checking that reads never go back in time, return a
// mangled string or miss an existing key.
TEST_F(PlayerPrefsThreadTest, WorkerReadsWhileMainThreadWrites) {
  PlayerPrefs::Open(path_);
  PlayerPrefs::SetInt("counter", 0);
  std::atomic<bool> done{false};
  std::atomic<int> reads{0}, backwards{0}, torn{0};
  std::thread worker([&] {
    int last = 0;
    while (!done.load()) {
      int v = PlayerPrefs::GetInt("counter", -1);
      // The counter is set to 0 before the worker starts and only grows, so a smaller value means
      // a stale read. The default -1, returned if the key vanished, counts as well.
      if (v < last) ++backwards;
      last = v;
      std::string s = PlayerPrefs::GetString("label", "");
      // An empty label is allowed because the first one may not be written yet. The rfind from
      // position 0 is a prefix test.
      if (!s.empty() && s.rfind("label-", 0) != 0) ++torn;
      if (!PlayerPrefs::HasKey("counter")) ++torn;
      ++reads;
    }
  });
  for (int i = 1; i <= 1500; ++i) {
    PlayerPrefs::SetInt("counter", i);
    PlayerPrefs::SetString("label", "label-" + std::to_string(i));
    PlayerPrefs::SetFloat("f" + std::to_string(i % 10), static_cast<float>(i));
  }
  done = true;
  worker.join();
  // Makes sure the worker ran at all; with no reads the two zero counts below would mean nothing.
  EXPECT_GT(reads.load(), 0);
  EXPECT_EQ(backwards.load(), 0);
  EXPECT_EQ(torn.load(), 0);
  Reopen();
  EXPECT_EQ(PlayerPrefs::GetInt("counter"), 1500);
  EXPECT_EQ(PlayerPrefs::GetString("label"), "label-1500");
}

// Four threads write 100 keys each, from "t0-0" to "t3-99", with no key shared, so all 400 must be
// in the file whatever the order.
TEST_F(PlayerPrefsThreadTest, WritesFromSeveralThreadsAllLand) {
  PlayerPrefs::Open(path_);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 100; ++i) PlayerPrefs::SetInt("t" + std::to_string(t) + "-" + std::to_string(i), i);
    });
  // Every writer must be done before the store is closed and opened again.
  for (auto& th : threads) th.join();
  Reopen();
  for (int t = 0; t < 4; ++t)
    for (int i = 0; i < 100; ++i)
      ASSERT_EQ(PlayerPrefs::GetInt("t" + std::to_string(t) + "-" + std::to_string(i), -1), i);
}

}  // namespace
