// The game killed right after a store commit, as a phone kills an app, then started again: nothing paid or
// debited is lost or doubled. One seeded run pays every reward path (level box, check-in, online box,
// floating box, wheel and its spin box, special level, fragments, videos) and cashes out twice through the
// stand-in (the first payout fails and is refunded, the second pays). A reference run with the store's
// commit log picks the kill points: the commits of each path (the first few of each), every cash-out
// commit and its neighbours, and every 150th commit besides. Each is named by a key the commit writes and
// its count among the commits writing that key, so it stays put when other commits drift. For each one the
// run is killed there (the killAfterCommit and killAfterCommitWith settings), started again, and then:
// - the killed commit holds each reward with the allowance it spends (paid, or owed);
// - after the restart `--check-store` is clean, no reward is still owed and no cash-out is pending;
// - the stand-in's history never ends on an open step ("debited", "refunding"), each debit is paid out or refunded and never both,
//   and each paid cash-out used a tier allowance of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "e2e/E2eKit.h"

namespace {

constexpr const char* kSeconds = "1500";

struct Commit {
  int n = 0;
  std::vector<std::string> keys;
};

// "[debug] PlayerPrefs: commit 12: key key ..." lines of a --verbose log.
std::vector<Commit> CommitLog(const std::string& log) {
  std::vector<Commit> out;
  const std::string mark = "PlayerPrefs: commit ";
  for (const std::string& line : e2e::Lines(log)) {
    const size_t at = line.find(mark);
    if (at == std::string::npos) continue;
    Commit c;
    size_t p = at + mark.size();
    c.n = std::stoi(line.substr(p));
    p = line.find(": ", p);
    std::string rest = p == std::string::npos ? "" : line.substr(p + 2);
    size_t s = 0;
    while (s < rest.size()) {
      size_t e = rest.find(' ', s);
      if (e == std::string::npos) e = rest.size();
      if (e > s) c.keys.push_back(rest.substr(s, e - s));
      s = e + 1;
    }
    out.push_back(std::move(c));
  }
  return out;
}

// A reward path: the allowance keys it spends, and whether a kill point is taken at its commits.
struct Path {
  const char* name;
  std::regex allowance;  // a key that spends the path's allowance
  int samples;           // how many of its commits become kill points
};

const std::vector<Path>& Paths() {
  static const std::vector<Path> p = {
      {"level box", std::regex("^BalanceBox_Won(Gold|Money)$"), 2},
      {"check-in", std::regex("^daily_sign_[0-9]+Bool$"), 1},
      {"online box", std::regex("^daily_onelinebox_[0-9]+$"), 2},
      {"floating box", std::regex("^DayFloatTimes_[0-9]+$"), 2},
      // The wheel's spin and its box are both counted on spin_box_times; the owed reward tells them apart.
      {"wheel spin box", std::regex("^wallet_owed_wheel_box$"), 2},
      {"wheel", std::regex("^wallet_owed_wheel$"), 2},
      {"special level", std::regex("^(DaySpLevelTimes_[0-9]+|wallet_owed_special_level)$"), 3},
      {"videos", std::regex("^(daily_ads_[0-9]+|total_ads)$"), 2},
      {"cash-out", std::regex("^(redeem_ledger_|redeem_pending_|total_redeem_|daily_redeem_).*"), 99},
  };
  return p;
}

// A commit that pays a reward writes a balance, or records it as owed.
bool PaysOrOwes(const Commit& c) {
  static const std::regex pay("^(Player_Gold|Player_Money|user_fragment|PlayerPower|wallet_owed_.+)$");
  return std::any_of(c.keys.begin(), c.keys.end(), [](const std::string& k) { return std::regex_match(k, pay); });
}

const Path* PathOf(const Commit& c) {
  for (const Path& p : Paths())
    for (const std::string& k : c.keys)
      if (std::regex_match(k, p.allowance)) return &p;
  return nullptr;
}

// Where a kill lands: the n-th commit that writes `key` (the killAfterCommitWith setting). A commit is
// named by its rarest key that holds no transaction id, so the point stays on the same game action when
// commits elsewhere in the run come and go.
struct KillPoint {
  std::string key;
  int nth = 0;
  std::string what;
};

KillPoint PointOf(const std::vector<Commit>& log, size_t at, const std::string& what) {
  static const std::regex transId("OC[0-9]+-");
  std::map<std::string, int> seen, total;
  for (size_t i = 0; i < log.size(); ++i)
    for (const std::string& k : log[i].keys) {
      ++total[k];
      if (i <= at) ++seen[k];
    }
  std::string best;
  for (const std::string& k : log[at].keys)
    if (!std::regex_search(k, transId) && (best.empty() || total[k] < total[best])) best = k;
  if (best.empty()) best = log[at].keys.front();
  return {best, seen[best], what + ", commit " + std::to_string(log[at].n) + ": " + best + " #" + std::to_string(seen[best])};
}

std::vector<std::string> GameArgs(const std::string& data, const std::string& settings, const char* seconds) {
  return {"--headless", "--fast", "--null-render", "--autoplay", "--bot-ads", "--seed", "1",
          "--seconds",  seconds,  "--data-dir",    data,         "--settings", settings};
}

e2e::RunResult RunWith(const std::vector<std::string>& args, const std::string& scratch,
                       const std::map<std::string, std::string>& env, double timeout) {
  e2e::ChildEnv e = e2e::GameEnv(scratch);
  for (const auto& [k, v] : env) e.set[k] = v;
  std::vector<std::string> argv{e2e::BinPath("vostrel")};
  argv.insert(argv.end(), args.begin(), args.end());
  return e2e::Run("game", argv, e, scratch, timeout);
}

// Transaction id -> its last step in the stand-in's history.
std::map<std::string, std::string> HistorySteps(const std::string& file) {
  std::map<std::string, std::string> last;
  for (const std::string& line : e2e::Lines(e2e::ReadText(file))) {
    const auto j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_object() && j.contains("trans_id")) last[j["trans_id"]] = j.value("status", "");
  }
  return last;
}

bool OpenStep(const std::string& step) { return step == "debited" || step == "refunding"; }

// A cash-out the killed run left to settle: a pending record, or a payout or refund the stand-in began.
bool OpenCashout(const std::string& data) {
  const auto prefs = e2e::ReadPrefs(data + "/prefs.db");
  if (prefs)
    for (const auto& [key, value] : *prefs)
      if (key.rfind("redeem_pending_", 0) == 0) return true;
  for (const auto& [id, step] : HistorySteps(data + "/cashout_history.jsonl"))
    if (OpenStep(step)) return true;
  return false;
}

// Checks one data dir after a kill and a restart; failures name the kill point.
void CheckAfterRestart(const std::string& data, const std::string& scratch, const std::string& where) {
  SCOPED_TRACE(where);
  const auto check = e2e::Run("check", {e2e::BinPath("vostrel"), "--check-store", data}, e2e::GameEnv(scratch),
                              scratch, 60);
  ASSERT_TRUE(check.exitCode) << check.described;
  EXPECT_EQ(*check.exitCode, 0) << check.out;

  std::string error;
  const auto prefs = e2e::ReadPrefs(data + "/prefs.db", &error);
  ASSERT_TRUE(prefs) << error;
  for (const auto& [key, value] : *prefs) {
    EXPECT_NE(key.rfind("wallet_owed_", 0), 0u) << "still owed after the restart: " << key << "=" << value;
    EXPECT_NE(key.rfind("redeem_pending_", 0), 0u) << "still pending after the restart: " << key << "=" << value;
  }

  const auto steps = HistorySteps(data + "/cashout_history.jsonl");
  int paid = 0;
  for (const auto& [id, step] : steps) {
    EXPECT_FALSE(OpenStep(step)) << id << " never settled: " << step;
    if (step == "paid") ++paid;
  }
  for (const auto& [key, value] : *prefs) {
    if (key.rfind("redeem_ledger_", 0) != 0) continue;
    const std::string id = key.substr(14);
    // v1;currency;units;paid;returned
    std::vector<std::string> f;
    for (size_t s = 0, e; s <= value.size(); s = e + 1) {
      e = value.find(';', s);
      if (e == std::string::npos) e = value.size();
      f.push_back(value.substr(s, e - s));
    }
    ASSERT_EQ(f.size(), 5u) << key << "=" << value;
    if (f[3] != "1") continue;
    const bool refunded = f[4] == f[2];
    const auto it = steps.find(id);
    const bool paidOut = it != steps.end() && it->second == "paid";
    EXPECT_TRUE(paidOut != refunded) << id << ": debit " << value << ", history "
                                     << (it == steps.end() ? "none" : it->second)
                                     << " (a debit is either paid out or given back, exactly once)";
  }
  int used = 0;
  for (const auto& [key, value] : *prefs)
    if (std::regex_match(key, std::regex("^(total_redeem_[0-9]+|daily_redeem_[0-9]+_[0-9]+)$")) && value == "0") ++used;
  EXPECT_LE(paid, used) << "a tier was cashed out twice";
}

TEST(E2eKillAtCommit, EveryRewardAndDebitIsPaidExactlyOnceWhereverTheGameIsKilled) {
  e2e::TempDir tmp("vostrel-kill");
  const std::string settings = tmp / "settings.json";
  // The stand-in's first payout of this run fails (and is refunded), the second pays.
  ASSERT_TRUE(e2e::WriteText(settings, R"({"standins": {"cashout": {"payout_fail_rate": 0.5}}})"));

  const std::string ref = tmp / "reference";
  auto args = GameArgs(ref, settings, kSeconds);
  args.push_back("--verbose");
  const auto run = RunWith(args, tmp.path(), {}, 240);
  ASSERT_TRUE(run.exitCode && *run.exitCode == 0) << run.described;
  const std::vector<Commit> log = CommitLog(e2e::ReadText(ref + "/vostrel.log"));
  ASSERT_GT(log.size(), 500u);

  // The kill points: the first commits of each path, every cash-out commit and the ones either side of it.
  std::map<size_t, std::string> chosen;  // index in the log -> why
  std::map<std::string, int> taken;
  for (size_t i = 0; i < log.size(); ++i) {
    const Commit& c = log[i];
    const Path* p = PathOf(c);
    if (!p) continue;
    // The allowance and its reward go in one commit: a kill right after it can lose nothing.
    const std::string name = p->name;
    if (name == "videos") {
      // The day's and the lifetime count go together (the lifetime one gates cash-out tiers).
      const bool daily = std::any_of(c.keys.begin(), c.keys.end(), [](const std::string& k) { return k.rfind("daily_ads_", 0) == 0; });
      const bool total = std::find(c.keys.begin(), c.keys.end(), "total_ads") != c.keys.end();
      EXPECT_EQ(daily, total) << "commit " << c.n << " counts a video in one count only";
    } else if (name != "cash-out" && name != "level box" && name != "special level") {
      // (The level box fills up level by level and is spent when banked, with the balances; a special
      // level's entry is no reward, its chests are owed as they break.)
      EXPECT_TRUE(PaysOrOwes(c)) << name << ": commit " << c.n << " spends the allowance without its reward";
    }
    if (taken[p->name]++ >= p->samples) continue;
    chosen[i] = p->name;
    if (name == "cash-out") {
      if (i > 0) chosen.emplace(i - 1, "before a cash-out commit");
      if (i + 1 < log.size()) chosen.emplace(i + 1, "after a cash-out commit");
    }
  }
  for (const Path& p : Paths()) EXPECT_GT(taken[p.name], 0) << "the run never reached " << p.name;
  // And a sample of the rest (the knives' cash, energy, the tutorial, the A/B reports ...).
  for (size_t i = 75; i < log.size(); i += 150) chosen.emplace(i, "sampled");
#if defined(__SANITIZE_ADDRESS__)
  // Under the sanitizers every run is ten times slower: the cash-out's kill points only.
  for (auto it = chosen.begin(); it != chosen.end();)
    it = it->second.find("cash-out") == std::string::npos ? chosen.erase(it) : std::next(it);
#endif
  std::vector<KillPoint> kills;
  for (const auto& [i, what] : chosen) kills.push_back(PointOf(log, i, what));
  std::printf("kill points: %zu of %zu commits\n", kills.size(), log.size());
  for (const KillPoint& k : kills) std::printf("  %s\n", k.what.c_str());

  int point = 0;
  for (const KillPoint& k : kills) {
    const std::string where = "killed after " + k.what;
    const std::string data = tmp / ("k" + std::to_string(++point));
    const auto killed = RunWith(GameArgs(data, settings, kSeconds), tmp.path(),
                                {{"VOSTREL_killAfterCommit", std::to_string(k.nth)},
                                 {"VOSTREL_killAfterCommitWith", k.key}},
                                240);
    ASSERT_TRUE(killed.exitCode) << where << ": " << killed.described;
    if (k.what.find("sampled") == 0 || k.what.find("a cash-out commit") != std::string::npos) {
      // A sample or a cash-out's neighbour is named by a common key (knife cash, energy): a run that made
      // fewer of those (seeded runs still differ by their SDK threads' timing) may end before it. Its clean
      // exit is checked like a kill instead; a path's own commits must be reached.
      if (*killed.exitCode == 0) {
        std::printf("%s: not reached, the run ended first\n", where.c_str());
      } else {
        ASSERT_EQ(*killed.exitCode, 128 + 9) << where << ": " << killed.described;
      }
    } else {
      ASSERT_EQ(*killed.exitCode, 128 + 9) << where << ": the run was not killed: " << killed.described;
    }
    // Started again to settle what the killed run left. Owed rewards are paid at start; a cash-out still
    // open waits for the SDK's thread, which works in real time: a fast 30 s run lasts a tenth of a real
    // second, so that restart runs in real time, long enough for the SDK to start and answer.
    std::vector<std::string> again{"--headless", "--null-render", "--seed", "1", "--data-dir", data, "--settings", settings};
    if (OpenCashout(data)) {
      again.insert(again.end(), {"--seconds", "4"});
    } else {
      again.insert(again.end(), {"--fast", "--seconds", "30"});
    }
    const auto restarted = RunWith(again, tmp.path(), {}, 120);
    ASSERT_TRUE(restarted.exitCode && *restarted.exitCode == 0) << where << ": " << restarted.described;
    CheckAfterRestart(data, tmp.path(), where);
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
  }
}

}  // namespace
