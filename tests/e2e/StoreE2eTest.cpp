// The preference store a real run leaves in its data dir: the SQLite table other tools read, what the
// first launch writes into it, and a damaged file moved aside with its bytes kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/E2eKit.h"

namespace fs = std::filesystem;
using e2e::RunGame;
using e2e::TempDir;

namespace {
constexpr double kRunBound = 90;

std::vector<std::string> CorruptCopies(const std::string& dir) {
  std::vector<std::string> out;
  for (auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind("prefs.db.corrupt-", 0) == 0) out.push_back(e.path().string());
  return out;
}
}  // namespace

TEST(E2eStore, ARunLeavesAPrefsTableWithKeyAsPrimaryKeyAndTheFirstLaunchState) {
  TempDir tmp;
  const std::string data = tmp / "data";
  auto r = RunGame({"--headless", "--null-render", "--fast", "--seconds", "3", "--data-dir", data}, tmp.path(), kRunBound);
  ASSERT_TRUE(r.exitCode) << r.described;
  ASSERT_EQ(*r.exitCode, 0) << r.described;
  const std::string db = data + "/prefs.db";
  ASSERT_TRUE(fs::exists(db)) << "no store in the data dir";

  auto cols = e2e::TableColumns(db, "prefs");
  ASSERT_FALSE(cols.empty()) << db << " has no table prefs";
  const e2e::Column* key = nullptr;
  const e2e::Column* value = nullptr;
  int pkColumns = 0;
  for (auto& c : cols) {
    if (c.name == "key") key = &c;
    if (c.name == "value") value = &c;
    if (c.primaryKeyIndex > 0) ++pkColumns;
  }
  ASSERT_TRUE(key) << "no column key";
  ASSERT_TRUE(value) << "no column value";
  EXPECT_EQ(key->primaryKeyIndex, 1) << "key is not the primary key";
  EXPECT_EQ(pkColumns, 1) << "the primary key is more than key";

  // Three game seconds of a first launch: the loading scene assigned the A/B slots and sent the new
  // player straight into the game scene, which marked the first tutorial step.
  std::string error;
  auto prefs = e2e::ReadPrefs(db, &error);
  ASSERT_TRUE(prefs) << error;
  for (const char* slot : {"AB_Redeem", "AB_Sign", "AB_InterAd"}) EXPECT_EQ((*prefs)[slot], "B") << slot;
  for (const char* slot : {"AB_InterAdNew", "AB_RedeemNew"}) {
    const std::string v = (*prefs)[slot];
    EXPECT_TRUE(v == "A" || v == "B") << slot << " = '" << v << "'";
  }
  EXPECT_EQ((*prefs)["EnterGameBool"], "True");
  EXPECT_EQ((*prefs)["PlayerGuideStep__1Bool"], "True");
}

TEST(E2eStore, ACorruptStoreIsMovedAsideWithItsBytesAndTheRunGoesOn) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::string garbage;
  for (int i = 0; i < 5000; ++i) garbage.push_back(static_cast<char>((i * 7919 + 13) % 251));
  std::string fakeSqlite = std::string("SQLite format 3\0", 16);
  for (int i = 0; i < 300; ++i) fakeSqlite += "not a page of a database ";
  const Case cases[] = {{"garbage bytes", garbage}, {"an SQLite header over garbage", fakeSqlite}};

  for (const auto& c : cases) {
    TempDir tmp;
    const std::string data = tmp / "data";
    fs::create_directories(data);
    ASSERT_TRUE(e2e::WriteText(data + "/prefs.db", c.bytes));
    auto r = RunGame({"--headless", "--null-render", "--fast", "--seconds", "3", "--data-dir", data}, tmp.path(),
                     kRunBound);
    ASSERT_TRUE(r.exitCode) << c.what << ": " << r.described;
    EXPECT_EQ(*r.exitCode, 0) << c.what << ": " << r.described;

    auto moved = CorruptCopies(data);
    ASSERT_EQ(moved.size(), 1u) << c.what << ": want one prefs.db.corrupt-* in the data dir";
    EXPECT_TRUE(e2e::ReadText(moved[0]) == c.bytes) << c.what << ": the moved file does not hold the original bytes";
    // The log says where it went.
    EXPECT_NE(e2e::ReadText(data + "/vostrel.log").find(fs::path(moved[0]).filename().string()), std::string::npos)
        << c.what << ": the log does not name " << moved[0];

    // A fresh store took its place and the game wrote its first-launch state into it.
    std::string error;
    auto prefs = e2e::ReadPrefs(data + "/prefs.db", &error);
    ASSERT_TRUE(prefs) << c.what << ": " << error;
    EXPECT_EQ((*prefs)["AB_Sign"], "B") << c.what;
    EXPECT_EQ((*prefs)["PlayerGuideStep__1Bool"], "True") << c.what;
  }
}

TEST(E2eStore, WhatOneRunStoredIsThereForTheNext) {
  // The second launch finds the first one's state: the A/B letters stay as they were, including one
  // changed in the file between the runs (as an earlier version of the game may have left it).
  TempDir tmp;
  const std::string data = tmp / "data";
  auto first = RunGame({"--headless", "--null-render", "--fast", "--seconds", "3", "--data-dir", data}, tmp.path(),
                       kRunBound);
  ASSERT_TRUE(first.exitCode && *first.exitCode == 0) << first.described;
  ASSERT_TRUE(e2e::UpdatePref(data + "/prefs.db", "AB_Sign", "A"));
  auto before = e2e::ReadPrefs(data + "/prefs.db");
  ASSERT_TRUE(before);
  ASSERT_EQ((*before)["AB_Sign"], "A");
  auto second = RunGame({"--headless", "--null-render", "--fast", "--seconds", "3", "--data-dir", data}, tmp.path(),
                        kRunBound);
  ASSERT_TRUE(second.exitCode && *second.exitCode == 0) << second.described;
  auto after = e2e::ReadPrefs(data + "/prefs.db");
  ASSERT_TRUE(after);
  for (const char* slot : {"AB_Redeem", "AB_Sign", "AB_InterAd", "AB_InterAdNew", "AB_RedeemNew"}) {
    ASSERT_FALSE((*before)[slot].empty()) << slot;
    EXPECT_EQ((*after)[slot], (*before)[slot]) << slot << " changed on the second launch";
  }
  EXPECT_TRUE(CorruptCopies(data).empty()) << "a healthy store was moved aside";
}
