// The built-in player cashes out in the real binary: a fresh store that holds only RedeemNew group "A"
// (written in the store's own row format), a seeded headless run with videos; the report, the cash-out
// SDK stand-in's history, the analytics file and the store all tell the same cash-out.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <set>

#include "e2e/E2eKit.h"

namespace {

bool SeedStore(const std::string& dir) {
  std::filesystem::create_directories(dir);
  sqlite3* db = nullptr;
  if (sqlite3_open((dir + "/prefs.db").c_str(), &db) != SQLITE_OK) return false;
  const char* sql =
      "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value, type TEXT NOT NULL) WITHOUT ROWID;"
      "INSERT INTO prefs VALUES('AB_RedeemNew','A','string');";
  const bool ok = sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

TEST(CashoutE2e, TheBuiltInPlayerCashesOutTheNewPlayerTierThroughTheStandInSdk) {
  e2e::TempDir tmp;
  const std::string data = tmp / "data", report = tmp / "report.json";
  ASSERT_TRUE(SeedStore(data));
  const auto run = e2e::RunGame({"--headless", "--fast", "--null-render", "--autoplay", "--bot-ads", "--seed", "1",
                                 "--seconds", "1200", "--data-dir", data, "--report", report},
                                tmp.path(), 110);
  ASSERT_TRUE(run.exitCode && *run.exitCode == 0) << run.described;
  // The shell starts the offerwall at launch, with the attribution id and the key.
  EXPECT_NE(run.err.find("native SDK: offerwall started"), std::string::npos);
  std::string error;
  const auto r = e2e::ReadJson(report, &error);
  ASSERT_TRUE(r) << error;
  ASSERT_GE((*r)["cashouts"].get<int>(), 1);
  EXPECT_EQ((*r)["rupiah_paid"].get<int>(), 300 * (*r)["cashouts"].get<int>());
  EXPECT_EQ((*r)["tokens_debited"].get<int>(), 30000 * (*r)["cashouts"].get<int>());

  // The stand-in's own history: each paid cash-out with its transaction id, which the game's ledger holds.
  const auto prefs = e2e::ReadPrefs(data + "/prefs.db", &error);
  ASSERT_TRUE(prefs) << error;
  int paid = 0;
  for (const std::string& line : e2e::Lines(e2e::ReadText(data + "/cashout_history.jsonl"))) {
    const auto j = nlohmann::json::parse(line, nullptr, false);
    ASSERT_TRUE(j.is_object()) << line;
    if (j["status"] != "paid") continue;
    ++paid;
    const std::string id = j["trans_id"];
    ASSERT_TRUE(prefs->count("redeem_ledger_" + id)) << id;
    EXPECT_EQ(prefs->at("redeem_ledger_" + id), "v1;token;30000;1;0");
  }
  EXPECT_EQ(paid, (*r)["cashouts"].get<int>());
  EXPECT_NE(e2e::ReadText(data + "/analytics.jsonl").find("\"new_RP300\""), std::string::npos);
  ASSERT_TRUE(prefs->count("total_redeem_1"));
  EXPECT_EQ(prefs->at("total_redeem_1"), "0");
}

}  // namespace
