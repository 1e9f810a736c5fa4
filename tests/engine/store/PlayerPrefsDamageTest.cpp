// A damaged store read back: numbers past the 32-bit range clamp, NULL / NaN / infinite floats read as
// their default, rows stored with another type read by their text, and a row that cannot be read is
// copied to prefs_unreadable (key, value, type, time) before a write replaces it. Each with one log line.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "engine/store/PlayerPrefs.h"
#include "engine/time/Clock.h"
#include "harness/LogCapture.h"

namespace fs = std::filesystem;
using engine::PlayerPrefs;

namespace {

class PlayerPrefsDamage : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "vostrel-damage-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    path_ = dir_ + "/prefs.db";
    ASSERT_EQ(PlayerPrefs::Open(path_), "");
    PlayerPrefs::SetInt("seed", 1);  // the file and its table exist
    PlayerPrefs::Close();
  }
  void TearDown() override {
    PlayerPrefs::Close();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // Writes raw rows as another program (or a damaged disk) would; `value` is an SQL literal.
  void Raw(const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
  }
  void Row(const std::string& key, const std::string& value, const std::string& type) {
    Raw("INSERT OR REPLACE INTO prefs(key, value, type) VALUES('" + key + "', " + value + ", '" + type + "')");
  }
  std::vector<std::vector<std::string>> Unreadable() {
    std::vector<std::vector<std::string>> rows;
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, CAST(value AS TEXT), type, time FROM prefs_unreadable ORDER BY rowid", -1,
                           &st, nullptr) == SQLITE_OK)
      while (sqlite3_step(st) == SQLITE_ROW) {
        std::vector<std::string> r;
        for (int i = 0; i < 4; ++i) {
          auto* t = sqlite3_column_text(st, i);
          r.push_back(t ? reinterpret_cast<const char*>(t) : "");
        }
        rows.push_back(r);
      }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
  }
  std::string dir_, path_;
};

TEST_F(PlayerPrefsDamage, DamagedRowsReadAsClampedOrDefaultWithOneLineEach) {
  struct Case {
    const char* key;
    const char* value;  // SQL literal
    const char* type;
    bool isFloat;
    double expected;    // what a read with default 7 gives
  };
  const std::vector<Case> cases = {
      {"big", "5000000000", "int", false, INT32_MAX},
      {"small", "-5000000000", "int", false, INT32_MIN},
      {"goldText", "'50000'", "int", false, 50000},
      {"goldAsString", "'50000'", "string", false, 50000},
      {"wholeReal", "12.0", "int", false, 12},
      {"garbage", "'lots'", "int", false, 7},
      {"nullInt", "NULL", "int", false, 7},
      {"nullFloat", "NULL", "float", true, 7},
      {"infFloat", "9e999", "float", true, 7},
      {"minusInfFloat", "-9e999", "float", true, 7},
      {"textFloat", "'0.25'", "float", true, 0.25},
      {"hugeFloat", "1e300", "float", true, 7},
  };
  for (const Case& c : cases) Row(c.key, c.value, c.type);
  engine::test::LogCapture log;
  ASSERT_EQ(PlayerPrefs::Open(path_), "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    if (c.isFloat) {
      const float f = PlayerPrefs::GetFloat(c.key, 7.0f);
      EXPECT_TRUE(std::isfinite(f));
      EXPECT_EQ(f, static_cast<float>(c.expected));
    } else {
      EXPECT_EQ(PlayerPrefs::GetInt(c.key, 7), static_cast<int32_t>(c.expected));
    }
    // Damaged values say so once; values that read cleanly say nothing.
    int lines = 0;
    for (auto& l : log.lines) lines += l.find("'" + std::string(c.key) + "'") != std::string::npos;
    const bool clean = std::string(c.key) == "goldText" || std::string(c.key) == "goldAsString" ||
                       std::string(c.key) == "wholeReal" || std::string(c.key) == "textFloat";
    EXPECT_EQ(lines, clean ? 0 : 1);
  }
  // Reads repeat without more lines.
  const size_t before = log.lines.size();
  for (const Case& c : cases) c.isFloat ? (void)PlayerPrefs::GetFloat(c.key, 7) : (void)PlayerPrefs::GetInt(c.key, 7);
  EXPECT_EQ(log.lines.size(), before);
}

TEST_F(PlayerPrefsDamage, NonFiniteFloatsAreNeverStored) {
  ASSERT_EQ(PlayerPrefs::Open(path_), "");
  PlayerPrefs::SetFloat("money", 1.5f);
  engine::test::LogCapture log;
  for (float bad : {std::nanf(""), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()}) {
    PlayerPrefs::SetFloat("money", bad);
    EXPECT_EQ(PlayerPrefs::GetFloat("money"), 1.5f);
  }
  EXPECT_EQ(log.lines.size(), 3u);
  PlayerPrefs::Close();
  ASSERT_EQ(PlayerPrefs::Open(path_), "");
  EXPECT_EQ(PlayerPrefs::GetFloat("money"), 1.5f);
}

TEST_F(PlayerPrefsDamage, AnUnreadableRowIsCopiedAsideBeforeItIsReplaced) {
  engine::Clock::Install(std::make_shared<engine::VirtualWallClock>(int64_t{1767225600} * 1000, 0));
  Row("Player_Gold", "'fifty thousand'", "int");
  Row("Player_Money", "NULL", "float");
  ASSERT_EQ(PlayerPrefs::Open(path_), "");
  EXPECT_EQ(PlayerPrefs::GetInt("Player_Gold", 29900), 29900);
  PlayerPrefs::SetInt("Player_Gold", 30927);
  PlayerPrefs::SetFloat("Player_Money", 0.5f);
  // A value of another type that does not read as the new type is kept aside too.
  PlayerPrefs::SetString("nick", "zed");
  PlayerPrefs::SetInt("nick", 3);
  // Replacing a value that reads fine as the new type keeps nothing.
  PlayerPrefs::SetString("count", "4");
  PlayerPrefs::SetInt("count", 5);
  PlayerPrefs::Close();
  const auto rows = Unreadable();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"Player_Gold", "fifty thousand", "int", "1767225600"}));
  EXPECT_EQ(rows[1], (std::vector<std::string>{"Player_Money", "", "float", "1767225600"}));
  EXPECT_EQ(rows[2], (std::vector<std::string>{"nick", "zed", "string", "1767225600"}));
  ASSERT_EQ(PlayerPrefs::Open(path_), "");
  EXPECT_EQ(PlayerPrefs::GetInt("Player_Gold"), 30927);
  // Opening again copies nothing more: the rows were replaced.
  PlayerPrefs::SetInt("Player_Gold", 1);
  PlayerPrefs::Close();
  EXPECT_EQ(Unreadable().size(), 3u);
  engine::Clock::Install(nullptr);
}

}  // namespace

namespace {

// A store whose file cannot be opened at start-up runs from memory, says so, keeps every value written
// meanwhile, and stores them all once the file can be opened.
TEST(PlayerPrefsUnavailable, ValuesWrittenWhileTheFileCannotBeOpenedAreStoredOnceItOpens) {
  std::string tmpl = (fs::temp_directory_path() / "vostrel-lost-XXXXXX").string();
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  const fs::path dir = tmpl;
  const fs::path data = dir / "data";
  const std::string path = (data / "prefs.db").string();
  ASSERT_EQ(PlayerPrefs::Open(path), "");
  PlayerPrefs::SetInt("Player_Level", 3);
  PlayerPrefs::SetString("gone", "old");
  PlayerPrefs::SetInt("kept", 7);
  PlayerPrefs::Close();

  // The folder cannot be reached at start-up (a file stands where it should be).
  fs::rename(data, dir / "aside");
  { std::ofstream(data.string()) << "in the way"; }
  engine::test::LogCapture log;
  PlayerPrefs::Open(path);
  EXPECT_TRUE(PlayerPrefs::IsOpen());
  EXPECT_TRUE(PlayerPrefs::FileUnavailable());
  EXPECT_TRUE(log.Has("cannot open"));
  PlayerPrefs::SetInt("Player_Level", 10);
  PlayerPrefs::SetFloat("Player_Money", 2.5f);
  PlayerPrefs::DeleteKey("gone");
  EXPECT_EQ(PlayerPrefs::UnsavedKeys(), (std::vector<std::string>{"Player_Level", "Player_Money", "gone"}));
  EXPECT_FALSE(PlayerPrefs::RetryOpen()) << "still in the way";
  EXPECT_EQ(PlayerPrefs::GetInt("Player_Level"), 10) << "a failed retry keeps the session's values";

  // The way clears: the next retry opens the file and stores the session's values over it.
  fs::remove(data);
  fs::rename(dir / "aside", data);
  EXPECT_TRUE(PlayerPrefs::RetryOpen());
  EXPECT_FALSE(PlayerPrefs::FileUnavailable());
  EXPECT_TRUE(PlayerPrefs::UnsavedKeys().empty());
  EXPECT_EQ(PlayerPrefs::GetInt("Player_Level"), 10) << "the session's value wins";
  EXPECT_EQ(PlayerPrefs::GetInt("kept"), 7) << "the file's other values come in";
  EXPECT_FALSE(PlayerPrefs::HasKey("gone"));
  PlayerPrefs::Close();
  ASSERT_EQ(PlayerPrefs::Open(path), "");
  EXPECT_EQ(PlayerPrefs::GetInt("Player_Level"), 10);
  EXPECT_EQ(PlayerPrefs::GetFloat("Player_Money"), 2.5f);
  EXPECT_FALSE(PlayerPrefs::HasKey("gone"));
  PlayerPrefs::Close();
  fs::remove_all(dir);
}

}  // namespace
