// The economy report end to end: the real vostrel-economy runs real built-in players (tiny runs: one
// player per group, one or two short days) and leaves its report; options are checked before anything
// runs; a run split in shards and merged, or sent through a Slurm job array, gives the same files; an
// interrupt stops every session and still writes what is done.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "e2e/E2eKit.h"

namespace {

using nlohmann::json;

e2e::ChildEnv EconomyEnv(const std::string& scratch) {
  e2e::ChildEnv env = e2e::GameEnv(scratch);
  env.set["VOSTREL_IsDebug"] = "1";  // the tool must not pass this on: a session's settings are its file
  return env;
}

e2e::RunResult Economy(const e2e::TempDir& dir, std::vector<std::string> args, double timeout = 600) {
  args.insert(args.begin(), e2e::BinPath("vostrel-economy"));
  args.insert(args.end(), {"--game", e2e::BinPath("vostrel")});
  return e2e::Run("economy", args, EconomyEnv(dir.path()), dir.path(), timeout);
}

// The CSV of player-days as rows of named fields.
std::vector<std::map<std::string, std::string>> ReadCsv(const std::string& path) {
  std::vector<std::map<std::string, std::string>> rows;
  const auto lines = e2e::Lines(e2e::ReadText(path));
  if (lines.empty()) return rows;
  auto split = [](const std::string& l) {
    std::vector<std::string> f(1);
    bool quoted = false;
    for (char c : l) {
      if (c == '"') quoted = !quoted;
      else if (c == ',' && !quoted) f.emplace_back();
      else f.back() += c;
    }
    return f;
  };
  const auto head = split(lines[0]);
  for (size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    const auto f = split(lines[i]);
    std::map<std::string, std::string> row;
    for (size_t k = 0; k < head.size() && k < f.size(); ++k) row[head[k]] = f[k];
    rows.push_back(row);
  }
  return rows;
}

TEST(EconomyE2e, TwoShortDaysGiveTheTierTableTheBlockersAndTheDimensions) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "48 sessions: release builds only (the sanitizers make them ten times slower)";
#endif
  e2e::TempDir dir("vostrel-economy");
  const auto run = Economy(dir, {"--players", "1", "--days", "2", "--session-minutes", "5", "--rupiah-per-usd",
                                 "16000", "--out", dir / "out"});
  ASSERT_TRUE(run.exitCode.has_value()) << run.described;
  ASSERT_EQ(*run.exitCode, 0) << run.described;
  const json report = json::parse(e2e::ReadText(dir / "out/economy.json"), nullptr, false);
  ASSERT_TRUE(report.is_object());
  EXPECT_EQ(report["players"]["total"], 24) << "8 group combinations x 3 skills";
  EXPECT_EQ(report["players"]["counted"], 24);
  EXPECT_TRUE(report["players"]["failed"].empty());
  EXPECT_EQ(report["inputs"]["settings"]["game"]["max_inter"].get<std::string>().size(), 16u)
      << "sessions get ad units, so interstitials can show";
  EXPECT_FALSE(report["inputs"]["settings"]["game"].contains("IsDebug")) << "nothing from the environment";
  ASSERT_EQ(report["summary"].size(), 24u);
  for (const json& g : report["summary"]) {
    // Every tier of the group's table has its row, reached or not, keyed by tier id (tiers 1 and 2 both pay
    // Rp300 and are apart).
    const size_t expected = g["RedeemNew"] == "A" ? 10 : 7;
    ASSERT_EQ(g["tiers"].size(), expected) << g["RedeemNew"];
    EXPECT_EQ(g["tiers"][0]["tier"], 1);
    EXPECT_EQ(g["tiers"][1]["tier"], 2);
    EXPECT_EQ(g["tiers"][0]["rupiah"], g["tiers"][1]["rupiah"]);
    const json& last = g["tiers"].back();
    EXPECT_EQ(last["players_reached"], 0);
    EXPECT_EQ(last["share_reached"]["day_2"], 0.0) << "an unreached tier is a 0 % row";
    EXPECT_TRUE(last["days_to_first"]["median"].is_null()) << "nobody got there: no median of days";
    ASSERT_FALSE(g["blocked_by"].empty());
    int days = 0;
    for (const json& b : g["blocked_by"]) days += b["player_days"].get<int>();
    EXPECT_EQ(days, 2) << "one condition per player-day";
    EXPECT_TRUE(g["money"]["revenue_half"].contains("margin_rupiah_per_player"));
    EXPECT_NEAR(g["money"]["revenue_double"]["ad_revenue_usd_per_player"].get<double>(),
                4 * g["money"]["revenue_half"]["ad_revenue_usd_per_player"].get<double>(), 1e-5);
  }
  // The CSV holds every player-day: interstitials by InterAd group and lives by skill come from it.
  const auto rows = ReadCsv(dir / "out/player_days.csv");
  ASSERT_EQ(rows.size(), 48u);
  std::map<std::string, double> inters, lives, continues;
  for (const auto& r : rows) {
    inters[r.at("InterAd")] += std::stod(r.at("interstitials_shown"));
    lives[r.at("skill")] += std::stod(r.at("lives_lost"));
    continues[r.at("skill")] += std::stod(r.at("continues"));
    EXPECT_FALSE(r.at("next_tier_blocked_by").empty() && r.at("next_tier") == "0") << "every day says what holds back";
  }
  EXPECT_GT(inters["A"] + inters["B"], 0) << "with ad units, interstitials show";
  EXPECT_NE(inters["A"], inters["B"]) << "the InterAd groups differ in interstitials shown";
  EXPECT_LT(lives["expert"], lives["casual"]);
  EXPECT_LT(lives["casual"], lives["novice"]);
  EXPECT_LT(continues["expert"], continues["novice"]);

  const std::string html = e2e::ReadText(dir / "out/economy.html");
  EXPECT_LT(html.find("Cash-out tiers"), html.find("<svg")) << "the tier table comes before the charts";
  EXPECT_NE(html.find("cash-out threshold"), std::string::npos) << "the cash balance's 100 line";
  EXPECT_NE(html.find("day of play"), std::string::npos) << "axes with units";
  EXPECT_NE(html.find("stroke-dasharray"), std::string::npos);
  EXPECT_EQ(html.find("<script"), std::string::npos) << "one self-contained page, no scripts";
}

TEST(EconomyE2e, OptionsAreCheckedBeforeAnythingRuns) {
  e2e::TempDir dir("vostrel-economy");
  e2e::WriteText(dir / "tiers.json", R"({"A": [{"id": 1, "sdk_id": 1, "rupiah": 300, "tokens": 1.5, "limits": []}],
                                         "B": []})");
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"--players", "1.9"}, "--players: not a whole number"},
      {{"--players", "0"}, "--players: not a whole number from 1"},
      {{"--seed", "1e15"}, "--seed: not a whole number"},
      {{"--seed", "4294967296"}, "--seed: not a whole number"},
      {{"--days", "4097"}, "--days"},
      {{"--session-timeout", "-1"}, "--session-timeout"},
      {{"--shard", "4/3"}, "--shard: K/N"},
      {{"--shard", "1"}, "--shard: K/N"},
      {{"--profile", "hardcore"}, "--profile"},
      {{"--skill", "pro"}, "--skill"},
      {{"--rupiah-per-usd", "abc"}, "--rupiah-per-usd"},
      {{"--tiers", dir / "tiers.json"}, "tokens must be a whole number"},
      {{"--tiers", dir / "missing.json"}, "not a readable JSON object"},
      {{"--frobnicate"}, "unknown option"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--out", dir / "out"});
    const auto run = Economy(dir, args, 30);
    ASSERT_TRUE(run.exitCode.has_value()) << run.described;
    EXPECT_EQ(*run.exitCode, 2) << run.described;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << c.args[0] << ": " << run.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "out/records.jsonl")) << "nothing ran";
  }
}

// Tiny runs: one player per group, one skill, one short day.
const std::vector<std::string> kTiny = {"--players", "1", "--days", "1", "--skill", "expert", "--session-minutes",
                                        "3", "--jobs", "4"};

std::vector<std::string> With(std::vector<std::string> more) {
  std::vector<std::string> a = kTiny;
  a.insert(a.end(), more.begin(), more.end());
  return a;
}

void ExpectSameFiles(const std::string& a, const std::string& b) {
  for (const char* f : {"economy.json", "economy.html", "player_days.csv", "cashouts.csv"}) {
    const std::string x = e2e::ReadText(a + "/" + f), y = e2e::ReadText(b + "/" + f);
    EXPECT_FALSE(x.empty()) << f;
    EXPECT_TRUE(x == y) << f << " differs between " << a << " and " << b;
  }
}

TEST(EconomyE2e, ThreeShardsMergedAreTheSingleRunByteForByte) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "32 sessions: release builds only";
#endif
  e2e::TempDir dir("vostrel-economy");
  auto single = Economy(dir, With({"--out", dir / "single"}));
  ASSERT_EQ(single.exitCode, 0) << single.described;
  for (const char* k : {"1", "2", "3"}) {
    auto shard = Economy(dir, With({"--shard", std::string(k) + "/3", "--out", dir / ("shard" + std::string(k))}));
    ASSERT_EQ(shard.exitCode, 0) << shard.described;
    EXPECT_FALSE(std::filesystem::exists(dir / ("shard" + std::string(k)) + "/economy.json")) << "a shard writes records";
  }
  const std::string bin = e2e::BinPath("vostrel-economy");
  // Any order of the shard folders.
  auto merged = e2e::Run("merge", {bin, "merge", dir / "shard3", dir / "shard1", dir / "shard2", "--out", dir / "merged"},
                         EconomyEnv(dir.path()), dir.path(), 60);
  ASSERT_EQ(merged.exitCode, 0) << merged.described;
  ExpectSameFiles(dir / "single", dir / "merged");

  // A missing shard, one given twice, or a shard of another run is refused with a line saying so.
  const struct {
    std::vector<std::string> dirs;
    const char* says;
  } refused[] = {{{dir / "shard1", dir / "shard2"}, "shard 3 of 3 is missing"},
                 {{dir / "shard1", dir / "shard1", dir / "shard2", dir / "shard3"}, "shard 1 is given twice"},
                 {{dir / "shard1", dir / "shard2", dir / "shard3", dir / "single"}, "splits the run"},
                 {{dir / "nowhere"}, "cannot be read"}};
  for (const auto& r : refused) {
    std::vector<std::string> args = {bin, "merge"};
    args.insert(args.end(), r.dirs.begin(), r.dirs.end());
    args.insert(args.end(), {"--out", dir / "refused"});
    auto m = e2e::Run("merge", args, EconomyEnv(dir.path()), dir.path(), 60);
    ASSERT_TRUE(m.exitCode.has_value());
    EXPECT_EQ(*m.exitCode, 2) << m.described;
    EXPECT_NE(m.err.find(r.says), std::string::npos) << m.err;
  }
  // A shard cut short (no end line) is not taken for a whole one.
  std::string cut = e2e::ReadText(dir / "shard2/records.jsonl");
  cut.resize(cut.rfind("{\"type\":\"end\"}"));
  ASSERT_TRUE(e2e::WriteText(dir / "shard2/records.jsonl", cut));
  auto m = e2e::Run("merge", {bin, "merge", dir / "shard1", dir / "shard2", dir / "shard3", "--out", dir / "refused"},
                    EconomyEnv(dir.path()), dir.path(), 60);
  EXPECT_EQ(m.exitCode, 2) << m.described;
  EXPECT_NE(m.err.find("did not finish"), std::string::npos) << m.err;
}

TEST(EconomyE2e, AWhatIfTableRunsTheSamePlayersWithTheSameSeedsBesideTheGamesTable) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "32 sessions: release builds only";
#endif
  e2e::TempDir dir("vostrel-economy");
  // The what-if table: group A's table unchanged (so its players must repeat the game's exactly, seed for
  // seed), group B's tier 2 without its login day.
  const auto first = Economy(dir, With({"--out", dir / "plain"}));
  ASSERT_EQ(first.exitCode, 0) << first.described;
  const json plain = json::parse(e2e::ReadText(dir / "plain/economy.json"));
  json tables = plain["inputs"]["tables"][0];
  json whatIf{{"A", tables["A"]}, {"B", tables["B"]}};
  whatIf["B"][1]["limits"] = json::array({{{"ad", 30}}});
  ASSERT_TRUE(e2e::WriteText(dir / "tiers.json", whatIf.dump()));
  const auto run = Economy(dir, With({"--tiers", dir / "tiers.json", "--out", dir / "out"}));
  ASSERT_EQ(run.exitCode, 0) << run.described;
  const json report = json::parse(e2e::ReadText(dir / "out/economy.json"));
  ASSERT_EQ(report["summary"].size(), 16u) << "8 groups under each table";
  EXPECT_EQ(report["inputs"]["settings"]["what-if"]["cashout_tiers"], whatIf) << "the sessions got the table";
  std::map<std::string, json> byTable[2];
  for (const json& g : report["summary"]) {
    const std::string key = g["Sign"].get<std::string>() + g["RedeemNew"].get<std::string>() + g["InterAd"].get<std::string>();
    byTable[g["table"] == "game" ? 0 : 1][key] = g;
  }
  for (const auto& [key, g] : byTable[0]) {
    const json& w = byTable[1][key];
    ASSERT_TRUE(w.is_object()) << key;
    if (g["RedeemNew"] == "A") {
      EXPECT_EQ(w["tiers"], g["tiers"]) << key << ": the same table and seeds play the same";
      EXPECT_EQ(w["per_day_median"], g["per_day_median"]) << key;
    } else {
      EXPECT_EQ(w["tiers"][1]["limits"], json::array({{{"ad", 30}}}));
    }
  }
}

TEST(EconomyE2e, EveryReportDayIsOneGameDayForEngagedPlayers) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "64 sessions: release builds only";
#endif
  // Four sessions a day, each on the same UTC+8 day: on report day d the player has logged in on d days and
  // every cash-out falls on a report day.
  e2e::TempDir dir("vostrel-economy");
  const auto run = Economy(dir, {"--players", "1", "--days", "2", "--profile", "engaged", "--skill", "expert",
                                 "--session-minutes", "2", "--jobs", "4", "--out", dir / "out"});
  ASSERT_EQ(run.exitCode, 0) << run.described;
  const auto rows = ReadCsv(dir / "out/player_days.csv");
  ASSERT_EQ(rows.size(), 16u);
  for (const auto& r : rows) EXPECT_EQ(r.at("login_days"), r.at("day")) << r.at("player");
  for (const auto& c : ReadCsv(dir / "out/cashouts.csv")) EXPECT_TRUE(c.at("day") == "1" || c.at("day") == "2");
}

// Sessions of this run's tool still alive: a /proc scan for game processes whose data dir is under `root`.
int SessionsUnder(const std::string& root) {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator("/proc")) {
    std::ifstream in(e.path() / "cmdline");
    std::string cmd((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (cmd.find("--autoplay") != std::string::npos && cmd.find(root) != std::string::npos) ++n;
  }
  return n;
}

TEST(EconomyE2e, AnInterruptStopsEverySessionAndAnOverrunFailsOnlyItsPlayer) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "long sessions: release builds only";
#endif
  e2e::TempDir dir("vostrel-economy");
  // Day-long sessions that take a while even at full speed; the interrupt comes while they run.
  e2e::ChildProcess tool("economy-int",
                         {e2e::BinPath("vostrel-economy"), "--players", "1", "--days", "2", "--skill", "expert",
                          "--session-minutes", "1440", "--jobs", "2", "--out", dir / "out", "--game",
                          e2e::BinPath("vostrel")},
                         EconomyEnv(dir.path()), dir.path());
  ASSERT_TRUE(tool.Started());
  for (int i = 0; i < 100 && SessionsUnder(dir.path()) < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_EQ(SessionsUnder(dir.path()), 2) << "two sessions at once";
  kill(tool.Pid(), SIGINT);
  const auto code = tool.Wait(60);
  ASSERT_TRUE(code.has_value()) << tool.Describe();
  EXPECT_EQ(*code, 130) << tool.Describe();
  EXPECT_EQ(SessionsUnder(dir.path()), 0) << "no session left behind";
  const json report = json::parse(e2e::ReadText(dir / "out/economy.json"), nullptr, false);
  ASSERT_TRUE(report.is_object()) << "what is done is written";
  EXPECT_EQ(report["players"]["failed"].size(), 8u) << "every player unfinished, each listed";
  for (const json& f : report["players"]["failed"])
    EXPECT_NE(f["failure"].get<std::string>().find("interrupt"), std::string::npos) << f.dump();

  // A time limit below what a session needs: each player stops at its first session, is listed and left
  // out of the figures; the run ends with 1.
  auto overrun = Economy(dir, {"--players", "1", "--days", "1", "--skill", "expert", "--session-minutes", "1440",
                               "--session-timeout", "1", "--jobs", "8", "--out", dir / "overrun"},
                         120);
  ASSERT_EQ(overrun.exitCode, 1) << overrun.described;
  EXPECT_EQ(SessionsUnder(dir.path()), 0);
  const json o = json::parse(e2e::ReadText(dir / "overrun/economy.json"), nullptr, false);
  ASSERT_EQ(o["players"]["failed"].size(), 8u);
  EXPECT_NE(o["players"]["failed"][0]["failure"].get<std::string>().find("longer than 1 s"), std::string::npos);
  EXPECT_EQ(o["players"]["counted"], 0);
  EXPECT_EQ(o["summary"][0]["tiers"][0]["share_reached"]["day_1"], 0.0);
}

// A one-node Slurm cluster on this machine (tests/e2e/slurm_cluster.sh), stopped when the test ends.
class SlurmCluster {
 public:
  explicit SlurmCluster(const std::string& dir) : dir_(dir) {
    std::filesystem::create_directories(dir_);
    const auto r = e2e::Run("slurm-start", {"/bin/bash", Script(), "start", dir_}, e2e::ChildEnv{}, dir_, 60);
    started_ = r.exitCode == 0;
    if (!started_) why_ = e2e::Lines(r.err).empty() ? r.described : e2e::Lines(r.err).back();
  }
  ~SlurmCluster() { e2e::Run("slurm-stop", {"/bin/bash", Script(), "stop", dir_}, e2e::ChildEnv{}, dir_, 60); }
  bool started() const { return started_; }
  const std::string& why() const { return why_; }

 private:
  static std::string Script() { return std::string(VOSTREL_TEST_DATA) + "/../e2e/slurm_cluster.sh"; }
  std::string dir_, why_;
  bool started_ = false;
};

TEST(EconomySlurmE2e, AJobArrayAndItsMergeJobGiveTheLocalRunsFiles) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "a cluster and 32 sessions: release builds only";
#endif
  e2e::TempDir dir("vostrel-slurm");
  SlurmCluster cluster(dir / "cluster");
  if (!cluster.started()) GTEST_SKIP() << "no Slurm here: " << cluster.why();
  auto local = Economy(dir, With({"--out", dir / "local"}));
  ASSERT_EQ(local.exitCode, 0) << local.described;
  e2e::ChildEnv env = EconomyEnv(dir.path());
  env.set["SLURM_CONF"] = dir / "cluster/slurm.conf";
  std::vector<std::string> args = With({"--slurm", "3", "--sbatch", "--cpus-per-task=2", "--out", dir / "slurm"});
  args.insert(args.begin(), e2e::BinPath("vostrel-economy"));
  args.insert(args.end(), {"--game", e2e::BinPath("vostrel")});
  auto viaSlurm = e2e::Run("economy-slurm", args, env, dir.path(), 300);
  ASSERT_EQ(viaSlurm.exitCode, 0) << viaSlurm.described;
  for (const char* k : {"1", "2", "3"})
    EXPECT_TRUE(std::filesystem::exists(dir / "slurm/shards/" + std::string(k) + "/records.jsonl")) << "shard " << k;
  ExpectSameFiles(dir / "local", dir / "slurm");
}

}  // namespace
