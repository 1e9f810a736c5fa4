// A cash-out whose payout is still on its way when the game ends: the built-in player cashes out through
// the stand-in, whose payout takes longer than the run, and the game ends with it open (its time runs out,
// SIGTERM, or SIGKILL). The next start, in real time as a player's would be, settles it with the SDK:
// paid or refunded as the SDK ends it, the ledger agreeing, and no history line left open.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

#include "e2e/E2eKit.h"

namespace {

// Transaction id -> its last step in the stand-in's history.
std::map<std::string, std::string> LastSteps(const std::string& file) {
  std::map<std::string, std::string> last;
  for (const std::string& line : e2e::Lines(e2e::ReadText(file))) {
    const auto j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_object() && j.contains("trans_id")) last[j["trans_id"]] = j.value("status", "");
  }
  return last;
}

std::string OpenPayout(const std::string& data) {
  for (const auto& [id, step] : LastSteps(data + "/cashout_history.jsonl"))
    if (step == "debited") return id;
  return "";
}

enum class End { TimeRunsOut, Term, Kill };

struct WindowCase {
  const char* name;
  End end;
  double failRate;          // of the payout the next start finishes
  const char* settledStep;  // the history's last step for it afterwards
};

class E2ePayoutWindow : public ::testing::TestWithParam<WindowCase> {};

TEST_P(E2ePayoutWindow, ACashOutEndedInItsPayoutWindowIsSettledAtTheNextStart) {
  const WindowCase c = GetParam();
  e2e::TempDir tmp("vostrel-payout");
  const std::string data = tmp / "data", slow = tmp / "slow.json", next = tmp / "next.json";
  // The payout outlasts the run; the next start's stand-in finishes it, paid or failed.
  ASSERT_TRUE(e2e::WriteText(slow, R"({"standins": {"cashout": {"payout_seconds": 100000}}})"));
  ASSERT_TRUE(e2e::WriteText(next, R"({"standins": {"cashout": {"payout_fail_rate": )" + std::to_string(c.failRate) + "}}}"));

  std::vector<std::string> argv{e2e::BinPath("vostrel"), "--headless", "--fast", "--null-render", "--autoplay",
                                "--bot-ads", "--seed", "1", "--data-dir", data, "--settings", slow, "--report",
                                tmp / "first.json", "--seconds", c.end == End::TimeRunsOut ? "1500" : "5000"};
  std::string id;
  if (c.end == End::TimeRunsOut) {
    const auto run = e2e::Run("game", argv, e2e::GameEnv(tmp.path()), tmp.path(), 240);
    ASSERT_TRUE(run.exitCode && *run.exitCode == 0) << run.described;
    id = OpenPayout(data);
  } else {
    e2e::ChildProcess game("game", argv, e2e::GameEnv(tmp.path()), tmp.path());
    ASSERT_TRUE(game.Started());
    for (const double until = e2e::NowSeconds() + 200; id.empty() && game.Running() && e2e::NowSeconds() < until;) {
      id = OpenPayout(data);
      if (id.empty()) usleep(5000);
    }
    ASSERT_FALSE(id.empty()) << "the run never began a payout: " << game.Describe();
    ::kill(game.Pid(), c.end == End::Term ? SIGTERM : SIGKILL);
    const auto code = game.Wait(60);
    ASSERT_TRUE(code) << game.Describe();
    EXPECT_EQ(*code, c.end == End::Term ? 0 : 128 + SIGKILL) << game.Describe();
    if (c.end == End::Term) EXPECT_TRUE(std::filesystem::exists(tmp / "first.json")) << "no report at SIGTERM";
  }
  ASSERT_FALSE(id.empty()) << "the run ended with no payout open";
  std::string error;
  auto prefs = e2e::ReadPrefs(data + "/prefs.db", &error);
  ASSERT_TRUE(prefs) << error;
  ASSERT_TRUE(prefs->count("redeem_pending_" + id)) << "the open payout's debit is not pending at exit";
  const std::string debit = prefs->at("redeem_ledger_" + id);

  // The built-in player too, so the report tells the cash-outs this start paid (too short to make one).
  const auto again = e2e::RunGame({"--headless", "--null-render", "--autoplay", "--seed", "1", "--seconds", "4",
                                   "--data-dir", data, "--settings", next, "--report", tmp / "next-report.json"},
                                  tmp.path(), 120);
  ASSERT_TRUE(again.exitCode && *again.exitCode == 0) << again.described;
  const auto report = e2e::ReadJson(tmp / "next-report.json", &error);
  ASSERT_TRUE(report) << error;
  const bool paid = std::string(c.settledStep) == "paid";
  EXPECT_EQ((*report)["cashouts"].get<int>(), paid ? 1 : 0) << report->dump();
  EXPECT_EQ((*report)["rupiah_paid"].get<int>(), paid ? 300 : 0) << report->dump();
  const auto check = e2e::Run("check", {e2e::BinPath("vostrel"), "--check-store", data}, e2e::GameEnv(tmp.path()),
                              tmp.path(), 60);
  ASSERT_TRUE(check.exitCode) << check.described;
  EXPECT_EQ(*check.exitCode, 0) << check.out;

  const auto steps = LastSteps(data + "/cashout_history.jsonl");
  ASSERT_TRUE(steps.count(id));
  EXPECT_EQ(steps.at(id), c.settledStep);
  prefs = e2e::ReadPrefs(data + "/prefs.db", &error);
  ASSERT_TRUE(prefs) << error;
  EXPECT_FALSE(prefs->count("redeem_pending_" + id)) << "still pending after the next start";
  // v1;currency;units;paid;returned: a payout keeps the debit, a refund gives all of it back.
  const std::string units = debit.substr(9, debit.find(';', 9) - 9);
  EXPECT_EQ(prefs->at("redeem_ledger_" + id),
            "v1;token;" + units + ";1;" + (std::string(c.settledStep) == "refunded" ? units : "0"));
  // The once-per-install tier is used by a payout and given back by a refund.
  EXPECT_EQ(prefs->count("total_redeem_1") ? prefs->at("total_redeem_1") : "1",
            std::string(c.settledStep) == "paid" ? "0" : "1");
}

INSTANTIATE_TEST_SUITE_P(Endings, E2ePayoutWindow,
                         ::testing::Values(WindowCase{"TimeRunsOut", End::TimeRunsOut, 0.0, "paid"},
                                           WindowCase{"Sigterm", End::Term, 1.0, "refunded"},
                                           WindowCase{"Sigkill", End::Kill, 0.0, "paid"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
