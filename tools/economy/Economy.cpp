// vostrel-economy: what a player needs to reach each cash-out tier, and what it costs.
//
// Runs built-in players (the game's own --autoplay --bot-ads at a skill level, headless and as fast as it
// goes) for a number of virtual days, each player its own process and data dir, many at once,
// deterministic by seed. Every A/B group combination that changes the economy (Sign x RedeemNew x
// InterAd) gets the same players; each player's groups are written into its store before its first
// session, as a fresh installation would be assigned them. A play profile says how many sessions a day and
// how long. After each session the tool reads the game's report, after each day the store's balances,
// and once a player is done its records go to DIR/records.jsonl; the report (economy.json, economy.html,
// CSV files) is then built from the records alone (Records.h), the same way for one machine, for shards
// merged later and for a Slurm job array.
//
// Sections: options · players and sessions · running in parallel · records · Slurm · main.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/autoplay/Autoplay.h"
#include "cashout/RedeemConfig.h"
#include "economy/Records.h"
#include "economy/Seeds.h"
#include "engine/core/Log.h"
#include "engine/store/PlayerPrefs.h"
#include "foundation/FieldDigest.h"

namespace fs = std::filesystem;
using nlohmann::json;

extern char** environ;

namespace {

// ---- options ----

struct Profile {
  std::string name;
  int sessions;  // a day
  int minutes;   // a session
};
const Profile kProfiles[] = {{"casual", 2, 10}, {"engaged", 4, 30}};
const char* const kSkills[] = {"expert", "casual", "novice"};

struct Options {
  int players = 4;  // per group combination and skill
  int days = 3;
  std::vector<Profile> profiles;
  std::vector<autoplay::Skill> skills;
  std::string out;
  int64_t seed = 1;
  int jobs = 0;
  std::string game;
  double rewardRevenue = 0.012;  // US dollars per rewarded impression (the mediation stand-in's default)
  double interRevenue = 0.008;   // per interstitial impression
  double rupiahPerUsd = 0;       // 0: none given
  std::string tiersFile;
  int sessionTimeout = 300;      // wall seconds
  int sessionMinutes = 0;        // 0: the profile's
  int shardK = 1, shardN = 1;
  int slurm = 0;                 // job array tasks
  std::vector<std::string> sbatchArgs;
  bool keepPlayers = false;      // keep each finished player's data dir
  std::vector<std::string> runArgs;  // the options that decide the figures, as given (Slurm re-passes them)
};

const char* kUsage =
    "usage: vostrel-economy --out DIR [options]           run the players and write the report in DIR\n"
    "       vostrel-economy merge DIR... --out DIR        build the report from the shards' records\n"
    "  --players N          players per A/B group combination (Sign x RedeemNew x InterAd: 8) and skill (1-131072),\n"
    "                       default 4\n"
    "  --days D             days each player plays (1-4096), default 3\n"
    "  --profile P          casual (2 sessions of 10 min a day), engaged (4 x 30 min) or all; default casual\n"
    "  --skill S            expert, casual, novice or all (default all): how well the built-in player plays\n"
    "  --seed S             0-4294967295, default 1; every session's seed is a hash of (S, player, day, session)\n"
    "  --reward-revenue USD, --inter-revenue USD   revenue per impression, defaults 0.012 and 0.008\n"
    "  --rupiah-per-usd R   payouts and revenue compared in rupiah at this rate (none built in)\n"
    "  --tiers FILE         also run the same players against this tier table ({\"A\": [...], \"B\": [...]})\n"
    "  --session-minutes M  every session M minutes instead of the profile's\n"
    "  --session-timeout S  a session that runs longer than S wall seconds fails its player, default 300\n"
    "  --jobs J             sessions at once, default the number of cores\n"
    "  --game PATH          the game binary, default the vostrel next to this program\n"
    "  --keep-players       keep each finished player's data dir (store, logs), not only its records\n"
    "  --shard K/N          run only the K-th of N parts of the players and write their records\n"
    "  --slurm N            run as a Slurm job array of N shards plus a merge job; wait for them\n"
    "  --sbatch ARG         an option for sbatch (partition, time limit, account...), repeatable\n";

bool Whole(const std::string& text, int64_t lo, int64_t hi, int64_t& out) {
  int64_t v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || v < lo || v > hi) return false;
  out = v;
  return true;
}

bool ParseOptions(int argc, char** argv, int first, Options& o, std::string& err) {
  std::string profile = "casual", skill = "all";
  for (int i = first; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](std::string& v) {
      if (i + 1 >= argc) return err = a + " needs a value", false;
      v = argv[++i];
      return true;
    };
    auto whole = [&](auto& n, int64_t lo, int64_t hi) {
      std::string v;
      if (!value(v)) return false;
      int64_t x = 0;
      if (!Whole(v, lo, hi, x))
        return err = a + ": not a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) + ": " + v,
               false;
      n = static_cast<std::remove_reference_t<decltype(n)>>(x);
      return true;
    };
    auto number = [&](double& n, double lo, double hi) {
      std::string v;
      if (!value(v)) return false;
      double d = 0;
      auto r = std::from_chars(v.data(), v.data() + v.size(), d);
      if (r.ec != std::errc() || r.ptr != v.data() + v.size() || !(d >= lo && d <= hi))
        return err = a + ": not a number from " + std::to_string(lo) + " to " + std::to_string(hi) + ": " + v, false;
      n = d;
      return true;
    };
    const size_t before = static_cast<size_t>(i);
    bool ok = true, decides = true;
    if (a == "--players") ok = whole(o.players, 1, economy::kMaxPlayers + 1);
    else if (a == "--days") ok = whole(o.days, 1, economy::kMaxDays + 1);
    else if (a == "--profile") ok = value(profile);
    else if (a == "--skill") ok = value(skill);
    else if (a == "--seed") ok = whole(o.seed, 0, static_cast<int64_t>(economy::kMaxRunSeed));
    else if (a == "--reward-revenue") ok = number(o.rewardRevenue, 0, 100);
    else if (a == "--inter-revenue") ok = number(o.interRevenue, 0, 100);
    else if (a == "--rupiah-per-usd") ok = number(o.rupiahPerUsd, 1e-6, 1e9);
    else if (a == "--tiers") ok = value(o.tiersFile);
    else if (a == "--session-minutes") ok = whole(o.sessionMinutes, 1, 24 * 60);
    else if (a == "--session-timeout") ok = whole(o.sessionTimeout, 1, 86400);
    else {
      decides = false;
      if (a == "--out") ok = value(o.out);
      else if (a == "--jobs") ok = whole(o.jobs, 1, 4096);
      else if (a == "--game") ok = value(o.game);
      else if (a == "--keep-players") o.keepPlayers = true;
      else if (a == "--slurm") ok = whole(o.slurm, 1, 100000);
      else if (a == "--sbatch") {
        std::string v;
        ok = value(v);
        o.sbatchArgs.push_back(v);
      } else if (a == "--shard") {
        std::string v;
        ok = value(v);
        const size_t slash = v.find('/');
        int64_t k = 0, n = 0;
        if (ok && (slash == std::string::npos || !Whole(v.substr(slash + 1), 1, 100000, n) ||
                   !Whole(v.substr(0, slash), 1, n, k)))
          return err = "--shard: K/N with 1 <= K <= N, not " + v, false;
        o.shardK = static_cast<int>(k);
        o.shardN = static_cast<int>(n);
      } else if (a == "--help" || a == "-h") {
        return err = "", false;
      } else {
        return err = "unknown option " + a, false;
      }
    }
    if (!ok) return false;
    if (decides)
      for (size_t j = before; j <= static_cast<size_t>(i); ++j) o.runArgs.push_back(argv[j]);
  }
  for (const Profile& p : kProfiles)
    if (profile == p.name || profile == "all") o.profiles.push_back(p);
  if (o.profiles.empty()) return err = "--profile: casual, engaged or all, not " + profile, false;
  for (const char* name : kSkills)
    if (skill == name || skill == "all") {
      autoplay::Skill s;
      autoplay::SkillByName(name, s);
      o.skills.push_back(s);
    }
  if (o.skills.empty()) return err = "--skill: expert, casual, novice or all, not " + skill, false;
  if (o.sessionMinutes > 0)
    for (Profile& p : o.profiles) p.minutes = o.sessionMinutes;
  for (const Profile& p : o.profiles)
    if (p.sessions > economy::kMaxSessions) return err = "a profile has too many sessions a day", false;
  if (o.out.empty()) return err = "--out DIR is required", false;
  if (o.slurm && (o.shardN > 1)) return err = "--slurm and --shard: the job array makes the shards itself", false;
  if (o.jobs <= 0) o.jobs = std::max(1L, sysconf(_SC_NPROCESSORS_ONLN));
  if (o.game.empty()) {
    std::error_code ec;
    o.game = (fs::read_symlink("/proc/self/exe", ec).parent_path() / "vostrel").string();
  }
  if (access(o.game.c_str(), X_OK) != 0) return err = "the game binary " + o.game + " cannot be run (--game PATH)", false;
  return true;
}

// SHA-256 of a file's bytes, or of every file under a folder (relative paths and bytes, in path order).
std::string Digest(const fs::path& root) {
  FieldDigest digest;
  auto file = [&](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    digest.Feed(s.str());
  };
  std::error_code ec;
  if (fs::is_directory(root, ec)) {
    std::vector<std::string> all;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
      if (it->is_regular_file(ec)) all.push_back(it->path().lexically_relative(root).generic_string());
    std::sort(all.begin(), all.end());
    for (const std::string& rel : all) {
      digest.Feed(rel);
      file(root / rel);
    }
  } else {
    file(root);
  }
  return digest.Hex();
}

// ---- players and sessions ----

struct Player {
  int id = 0;
  int k = 0;  // the player's index within its group: the same k plays with the same seeds in every group
  const Profile* profile = nullptr;
  const autoplay::Skill* skill = nullptr;
  std::string table;     // tier table name
  std::string settings;  // the settings file its sessions read
  std::string sign, redeemNew, interAd;
  std::string dir;
  json day = json::object();          // the day being played: its sessions' figures so far
  json cashouts = json::array();      // and its cash-outs
  int sessionsDone = 0;
  std::string failure;  // set when a session could not run; the player's later days are not played
};

// The first day begins at midnight of the game's day (UTC+8), 2026-03-02, a Monday; sessions spread over
// 09:00-22:00 of that day, so every session of a day falls on the same game day.
constexpr int64_t kFirstMidnight = 1772380800;  // 2026-03-02 00:00 UTC+8
constexpr int64_t kWakeUp = 9 * 3600;
constexpr int64_t kWaking = 13 * 3600;

int64_t SessionStart(const Player& p, int day, int session) {
  return kFirstMidnight + day * 86400LL + kWakeUp + session * (kWaking / std::max(1, p.profile->sessions));
}

int DayOf(int64_t t) { return static_cast<int>((t - kFirstMidnight) / 86400) + 1; }

// Writes the player's A/B groups into its store, as the game keeps them once assigned.
bool SeedStore(const Player& p, std::string& err) {
  fs::create_directories(p.dir);
  engine::PlayerPrefs::Open(p.dir + "/prefs.db");
  bool ok = engine::PlayerPrefs::IsOpen() && engine::PlayerPrefs::Transaction([&] {
    engine::PlayerPrefs::SetString("AB_Sign", p.sign);
    engine::PlayerPrefs::SetString("AB_RedeemNew", p.redeemNew);
    engine::PlayerPrefs::SetString("AB_InterAd", p.interAd);
  });
  engine::PlayerPrefs::Close();
  if (!ok) err = "cannot write the groups into " + p.dir + "/prefs.db";
  return ok;
}

// The store's balances after a day (the game has exited).
json ReadBalances(const std::string& dir) {
  // Called between two sessions of this player, when no process of its own is using the directory;
  // other players may still be running in theirs. If the store does not open, the result is an
  // empty object and the day's figures stay as they were.
  json out = json::object();
  engine::PlayerPrefs::Open(dir + "/prefs.db");
  if (engine::PlayerPrefs::IsOpen()) {
    out["tokens"] = engine::PlayerPrefs::GetInt("Player_Gold", 29900);
    // Widening a float shows its rounding error, so the amount is rounded to two decimals: 12.34
    // stored as float widens to about 12.3400002 and comes out as 12.34.
    out["cash"] = std::round(static_cast<double>(engine::PlayerPrefs::GetFloat("Player_Money", 0)) * 100) / 100;
    // Named apart from the counted "fragments", since the balances are merged into the same object
    // and an equal key would overwrite the day's sum.
    out["fragment_balance"] = engine::PlayerPrefs::GetInt("user_fragment", 0);
    out["energy"] = engine::PlayerPrefs::GetInt("PlayerPower", 25);
  }
  engine::PlayerPrefs::Close();
  return out;
}

// Report fields that count what happened in one session; the day sums them.
const char* const kCounted[] = {"levels_completed", "videos_watched", "rewarded_shown", "interstitials_shown",
                                "lives_lost", "continues", "cashouts", "rupiah_paid", "tokens_debited", "check_ins",
                                "online_boxes", "float_boxes_paid", "fragments", "sp_levels_played", "wheels_spun",
                                "wheels_multiplied", "stages_played", "careless_taps", "knives_thrown"};
// Fields that tell where the player stands at the end of a session; the day keeps its last session's.
const char* const kLatest[] = {"videos_total", "videos_today", "login_days", "next_tier", "next_tier_blocked_by"};

// The settings file a player's build would have: its ad units set (so interstitials show), nothing from
// the user's own config folder, and the what-if tier table when one is run.
json SessionSettings(const json* tiers) {
  json s = {{"max_reward", "0e1d2c3b4a596877"}, {"max_inter", "8796a5b4c3d2e1f0"}};
  if (tiers) s["cashout_tiers"] = *tiers;
  return s;
}

// A day played: its figures, the store's balances after it and its cash-outs go to the player's own
// records file (DIR/players/ID/records.jsonl), and nothing of it stays in memory.
void EndDay(Player& p, int day) {
  p.day.update(ReadBalances(p.dir));
  json line{{"type", "day"}, {"player", p.id}, {"day", day + 1}};
  line.update(p.day);
  std::ofstream f(p.dir + "/" + economy::kRecordsFile, std::ios::app);
  f << line.dump() << "\n";
  for (json c : p.cashouts) {
    c["type"] = "cashout";
    c["player"] = p.id;
    f << c.dump() << "\n";
  }
  if (!f) p.failure = "cannot write " + p.dir + "/" + economy::kRecordsFile;
  p.day = json::object();
  p.cashouts = json::array();
}

// ---- running in parallel ----

volatile sig_atomic_t g_interrupted = 0;
void OnInterrupt(int) { g_interrupted = 1; }

std::vector<std::string> SessionArgs(const Options& o, const Player& p, int day, int session, std::string& report) {
  report = p.dir + "/report-" + std::to_string(day) + "-" + std::to_string(session) + ".json";
  uint64_t seed = 0;
  economy::SessionSeed(static_cast<uint64_t>(o.seed), p.k, day, session, seed);  // ranges checked with the options
  return {o.game,          "--headless", "--null-render", "--fast", "--autoplay", "--bot-ads",
          "--bot-skill",   p.skill->name,
          "--settings",    p.settings,
          "--seed",        std::to_string(seed),
          "--clock-start", std::to_string(SessionStart(p, day, session)),
          "--seconds",     std::to_string(p.profile->minutes * 60),
          "--data-dir",    p.dir,        "--report", report};
}

pid_t Spawn(const std::vector<std::string>& args, const std::string& logPath) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  signal(SIGINT, SIG_IGN);  // the tool stops its sessions itself and writes what is done
  FILE* f = std::fopen(logPath.c_str(), "a");
  if (f) {
    dup2(fileno(f), 1);
    dup2(fileno(f), 2);
  }
  // The session's settings are its file alone: no setting comes from the tool's environment.
  std::vector<std::string> names;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "VOSTREL_", 8) == 0) names.emplace_back(*e, std::strchr(*e, '=') - *e);
  for (const auto& n : names) unsetenv(n.c_str());
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  _exit(127);
}

void ReadSession(Player& p, const std::string& report) {
  std::ifstream in(report);
  json r = json::parse(in, nullptr, false);
  if (!r.is_object()) {
    p.failure = "no readable report " + fs::path(report).filename().string();
    return;
  }
  json& f = p.day;
  for (const char* k : kCounted)
    if (r.contains(k) && r[k].is_number_integer()) f[k] = f.value(k, int64_t{0}) + r[k].get<int64_t>();
    else if (r.contains(k) && r[k].is_number()) f[k] = f.value(k, 0.0) + r[k].get<double>();
  for (const char* k : kLatest)
    if (r.contains(k)) f[k] = r[k];
  if (r.contains("cashout_list") && r["cashout_list"].is_array())
    for (json c : r["cashout_list"]) {
      c["day"] = DayOf(c.value("time", int64_t{0}));
      p.cashouts.push_back(c);
    }
}

// Runs every player's sessions in order, `jobs` processes at a time; a player whose session fails or
// overruns stops there. On SIGINT every running session is stopped and the rest is not started.
void RunAll(const Options& o, std::vector<Player>& players) {
  int total = 0;
  for (const Player& p : players) total += o.days * p.profile->sessions;
  struct Running {
    Player* p;
    int day, session;
    std::string report;
    std::chrono::steady_clock::time_point started;
  };
  std::map<pid_t, Running> running;
  // Players waiting for their next session. A player whose session ended goes first again, so players are
  // played through one after another (`jobs` at a time) and only those few hold a day in memory.
  std::deque<Player*> queue;
  for (Player& p : players) queue.push_back(&p);
  int done = 0;
  const bool tty = isatty(2);
  auto progress = [&] {
    if (tty)
      std::fprintf(stderr, "\r%d/%d sessions", done, total);
    else if (done == total || done % std::max(1, total / 20) == 0)
      std::fprintf(stderr, "progress: %d/%d sessions\n", done, total);
  };
  auto start = [&](Player* p) {
    if (p->sessionsDone == 0) {
      // A fresh installation, made when the player begins (a large shard never holds every player's files).
      std::error_code ec;
      fs::remove_all(p->dir, ec);
      std::string err;
      if (!SeedStore(*p, err)) {
        p->failure = err;
        std::fprintf(stderr, "player %d: %s\n", p->id, err.c_str());
        done += o.days * p->profile->sessions;
        return;
      }
    }
    const int day = p->sessionsDone / p->profile->sessions, session = p->sessionsDone % p->profile->sessions;
    Running r{p, day, session, {}, std::chrono::steady_clock::now()};
    auto args = SessionArgs(o, *p, day, session, r.report);
    pid_t pid = Spawn(args, p->dir + "/sessions.log");
    if (pid < 0) {
      p->failure = "cannot start the game";
      return;
    }
    running[pid] = r;
  };
  auto finish = [&](Running& r, int status, bool timedOut) {
    Player* p = r.p;
    const std::string which = "session " + std::to_string(r.day + 1) + "/" + std::to_string(r.session + 1);
    if (timedOut)
      p->failure = which + " ran longer than " + std::to_string(o.sessionTimeout) + " s and was stopped";
    else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
      p->failure = which + " ended with " +
                   (WIFEXITED(status) ? "exit code " + std::to_string(WEXITSTATUS(status)) : std::string("a signal"));
    else
      ReadSession(*p, r.report);
    ++p->sessionsDone;
    ++done;
    if (p->failure.empty() && r.session + 1 == p->profile->sessions) EndDay(*p, r.day);
    if (p->failure.empty() && p->sessionsDone < o.days * p->profile->sessions) {
      queue.push_front(p);
    } else if (p->failure.empty()) {
      // Done: its records stay; the rest (store, logs, analytics) only with --keep-players. A failed
      // player keeps everything, for its log.
      std::error_code ec;
      if (!o.keepPlayers)
        for (const auto& e : fs::directory_iterator(p->dir, ec))
          if (e.path().filename() != economy::kRecordsFile) fs::remove_all(e.path(), ec);
    } else if (!p->failure.empty()) {
      done += o.days * p->profile->sessions - p->sessionsDone;
      std::fprintf(stderr, "%splayer %d: %s (its log: %s/sessions.log)\n", tty ? "\n" : "", p->id, p->failure.c_str(),
                   p->dir.c_str());
    }
    progress();
  };
  std::map<pid_t, bool> killed;  // sessions stopped for their time (true) or by an interrupt (false)
  while ((!queue.empty() && !g_interrupted) || !running.empty()) {
    while (!g_interrupted && static_cast<int>(running.size()) < o.jobs && !queue.empty()) {
      Player* p = queue.front();
      queue.pop_front();
      start(p);
    }
    int status = 0;
    const pid_t pid = waitpid(-1, &status, WNOHANG);
    if (pid > 0) {
      auto it = running.find(pid);
      if (it == running.end()) continue;
      Running r = it->second;
      running.erase(it);
      const bool timedOut = killed.count(pid) && killed[pid];
      if (killed.count(pid) && !killed[pid]) {
        r.p->failure = "stopped by an interrupt on day " + std::to_string(r.day + 1);
        killed.erase(pid);
        continue;
      }
      killed.erase(pid);
      finish(r, status, timedOut);
      continue;
    }
    if (pid < 0 && errno != EINTR && errno != ECHILD) break;
    const auto now = std::chrono::steady_clock::now();
    for (auto& [cpid, r] : running) {
      if (killed.count(cpid)) continue;
      if (g_interrupted) {
        kill(cpid, SIGTERM);
        killed[cpid] = false;
      } else if (now - r.started > std::chrono::seconds(o.sessionTimeout)) {
        kill(cpid, SIGKILL);
        killed[cpid] = true;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
  }
  if (tty) std::fprintf(stderr, "\n");
  for (Player& p : players)
    if (p.failure.empty() && p.sessionsDone < o.days * p.profile->sessions)
      p.failure = std::string("not finished: ") + (g_interrupted ? "the run was interrupted" : "the run stopped") +
                  " on its day " + std::to_string(p.sessionsDone / p.profile->sessions + 1);
}

// ---- records ----

json PlayerLine(const Player& p) {
  json j{{"type", "player"}, {"id", p.id}, {"profile", p.profile->name}, {"skill", p.skill->name},
         {"table", p.table}, {"Sign", p.sign}, {"RedeemNew", p.redeemNew}, {"InterAd", p.interAd}, {"k", p.k}};
  if (!p.failure.empty()) j["failure"] = p.failure;
  return j;
}

bool WriteRecords(const std::string& out, const json& run, const Options& o, const std::vector<Player>& players) {
  const std::string tmp = out + "/" + economy::kRecordsFile + ".tmp";
  std::ofstream f(tmp, std::ios::trunc);
  f << json{{"type", "run"}, {"run", run}, {"shard", {o.shardK, o.shardN}}}.dump() << "\n";
  for (const Player& p : players) {
    f << PlayerLine(p).dump() << "\n";
    if (!p.failure.empty()) continue;
    std::ifstream in(p.dir + "/" + economy::kRecordsFile);
    f << in.rdbuf();
  }
  f << json{{"type", "end"}}.dump() << "\n";
  f.close();
  if (!f) return false;
  std::error_code ec;
  fs::rename(tmp, out + "/" + economy::kRecordsFile, ec);
  return !ec;
}

// ---- Slurm ----

std::string Quoted(const std::string& s) {
  std::string o = "'";
  for (char c : s) o += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return o + "'";
}

// Runs a program (no shell), its standard output returned; -1 when it cannot run.
int Capture(const std::vector<std::string>& args, std::string& output) {
  int fd[2];
  if (pipe(fd) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fd[1], 1);
    close(fd[0]);
    close(fd[1]);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(fd[1]);
  char buf[4096];
  ssize_t n;
  while ((n = read(fd[0], buf, sizeof buf)) > 0) output.append(buf, static_cast<size_t>(n));
  close(fd[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The job array (one shard a task, each in OUT/shards/K) and the merge job after it; waits for the merge.
int RunSlurm(const Options& o, const std::string& out) {
  const std::string tool = fs::read_symlink("/proc/self/exe").string();
  const std::string sl = out + "/slurm";
  // Nothing of an earlier run may pass for this one's: its shards, logs and report go first.
  std::error_code ec;
  for (const char* old : {"shards", "slurm", "economy.json", "economy.html", "player_days.csv", "cashouts.csv"})
    fs::remove_all(out + "/" + old, ec);
  fs::create_directories(sl);
  fs::create_directories(out + "/shards");
  {
    std::ofstream s(sl + "/shard.sh");
    s << "#!/bin/sh\n# One shard of the economy report: Slurm's array task id is the shard.\nexec " << Quoted(tool);
    for (const std::string& a : o.runArgs) s << " " << Quoted(a);
    if (o.keepPlayers) s << " --keep-players";
    s << " --game " << Quoted(o.game) << " --jobs \"${SLURM_CPUS_PER_TASK:-1}\" --shard \"$SLURM_ARRAY_TASK_ID/" << o.slurm
      << "\" --out " << Quoted(out + "/shards/") << "\"$SLURM_ARRAY_TASK_ID\"\n";
    std::ofstream m(sl + "/merge.sh");
    m << "#!/bin/sh\n# The report from every shard's records.\nexec " << Quoted(tool) << " merge";
    for (int k = 1; k <= o.slurm; ++k) m << " " << Quoted(out + "/shards/" + std::to_string(k));
    m << " --out " << Quoted(out) << "\n";
  }
  std::vector<std::string> array = {"sbatch", "--parsable", "--job-name=vostrel-economy",
                                    "--array=1-" + std::to_string(o.slurm), "--output=" + sl + "/shard-%a.log"};
  array.insert(array.end(), o.sbatchArgs.begin(), o.sbatchArgs.end());
  array.push_back(sl + "/shard.sh");
  std::string id;
  if (Capture(array, id) != 0 || id.empty()) {
    std::fprintf(stderr, "vostrel-economy: sbatch did not take the job array (is Slurm reachable?)\n");
    return 2;
  }
  id = id.substr(0, id.find_first_of(";\n"));
  std::fprintf(stderr, "slurm: job array %s (%d shards) submitted\n", id.c_str(), o.slurm);
  std::vector<std::string> merge = {"sbatch", "--parsable", "--wait", "--job-name=vostrel-economy-merge",
                                    "--dependency=afterok:" + id, "--kill-on-invalid-dep=yes",
                                    "--output=" + sl + "/merge.log"};
  merge.insert(merge.end(), o.sbatchArgs.begin(), o.sbatchArgs.end());
  merge.push_back(sl + "/merge.sh");
  std::string mid;
  const int code = Capture(merge, mid);
  if (!fs::exists(out + "/economy.json")) {
    std::fprintf(stderr, "vostrel-economy: the Slurm jobs ended without a report (sbatch %d); see %s/*.log\n", code,
                 sl.c_str());
    return 2;
  }
  std::printf("economy: %s/economy.json and %s/economy.html (through Slurm job %s)\n", out.c_str(), out.c_str(),
              id.c_str());
  return code == 0 ? 0 : 1;
}

int MergeMain(int argc, char** argv) {
  std::vector<std::string> dirs;
  std::string out;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--out" && i + 1 < argc) out = argv[++i];
    else if (!a.empty() && a[0] == '-') {
      std::fprintf(stderr, "vostrel-economy merge: unknown option %s\n%s", a.c_str(), kUsage);
      return 2;
    } else dirs.push_back(a);
  }
  if (out.empty() || dirs.empty()) {
    std::fprintf(stderr, "vostrel-economy merge: shard folders and --out DIR are needed\n%s", kUsage);
    return 2;
  }
  std::error_code ec;
  fs::create_directories(out, ec);
  int failed = 0;
  std::string err;
  if (!economy::Merge(dirs, out, failed, err)) {
    std::fprintf(stderr, "vostrel-economy merge: %s\n", err.c_str());
    return 2;
  }
  std::printf("economy: %s/economy.json and %s/economy.html (%d players left out)\n", out.c_str(), out.c_str(), failed);
  return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "merge") return MergeMain(argc, argv);
  Options o;
  std::string err;
  if (!ParseOptions(argc, argv, 1, o, err)) {
    if (err.empty()) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    std::fprintf(stderr, "vostrel-economy: %s\n%s", err.c_str(), kUsage);
    return 2;
  }
  engine::Log::EnableStderr(false);  // the store's own notes would break the progress lines
  std::error_code ec;
  fs::create_directories(o.slurm ? o.out : o.out + "/players", ec);
  if (ec) {
    std::fprintf(stderr, "vostrel-economy: cannot create %s: %s\n", o.out.c_str(), ec.message().c_str());
    return 2;
  }
  const std::string out = fs::absolute(o.out).lexically_normal().string();

  // The tier tables: the game's, and the what-if one read (and checked) from --tiers.
  json tables = json::array();
  tables.push_back({{"name", "game"}, {"A", RedeemConfig::TableJson(RedeemConfig::BuiltIn(false))},
                    {"B", RedeemConfig::TableJson(RedeemConfig::BuiltIn(true))}});
  json whatIf;
  if (!o.tiersFile.empty()) {
    std::ifstream in(o.tiersFile);
    whatIf = json::parse(in, nullptr, false);
    if (!in.is_open() || !whatIf.is_object()) {
      std::fprintf(stderr, "vostrel-economy: --tiers %s: not a readable JSON object\n", o.tiersFile.c_str());
      return 2;
    }
    json t{{"name", "what-if"}};
    for (const char* g : {"A", "B"}) {
      std::vector<RedeemBean> table;
      if (!whatIf.contains(g) || !RedeemConfig::ParseTable(whatIf[g], table, err)) {
        std::fprintf(stderr, "vostrel-economy: --tiers %s: group %s: %s\n", o.tiersFile.c_str(), g,
                     whatIf.contains(g) ? err.c_str() : "missing");
        return 2;
      }
      t[g] = RedeemConfig::TableJson(table);
    }
    whatIf = json{{"A", t["A"]}, {"B", t["B"]}};
    tables.push_back(t);
  }
  // The settings each table's sessions get, written once and recorded.
  json settings = json::object();
  for (const json& t : tables) {
    const std::string name = t["name"].get<std::string>();
    settings[name] = SessionSettings(name == "game" ? nullptr : &whatIf);
  }

  const std::string content = VOSTREL_CONTENT_DIR;
  json run;
  run["build_id"] = std::string(VOSTREL_VERSION) + "+" + Digest(o.game).substr(0, 16);
  run["content_fingerprint"] = Digest(content);
  json profiles = json::array(), skills = json::array();
  for (const Profile& p : o.profiles) profiles.push_back({{"name", p.name}, {"sessions_a_day", p.sessions}, {"minutes", p.minutes}});
  for (const auto& s : o.skills)
    skills.push_back({{"name", s.name}, {"timing_noise_ms", s.timingNoiseMs}, {"reaction_ms", s.reactionMs},
                      {"careless_tap", std::round(s.carelessTap * 1e4) / 1e4}});
  run["options"] = {{"players_per_group", o.players},
                    {"days", o.days},
                    {"profiles", profiles},
                    {"skills", skills},
                    {"seed", o.seed},
                    {"reward_revenue_usd", o.rewardRevenue},
                    {"inter_revenue_usd", o.interRevenue},
                    {"rupiah_per_usd", o.rupiahPerUsd > 0 ? json(o.rupiahPerUsd) : json(nullptr)},
                    {"tiers_file", o.tiersFile.empty() ? json(nullptr) : json(fs::path(o.tiersFile).filename().string())},
                    {"session_timeout_s", o.sessionTimeout},
                    {"command_line", o.runArgs}};
  run["session_command"] = {"--headless", "--null-render", "--fast", "--autoplay", "--bot-ads", "--bot-skill SKILL",
                            "--settings FILE", "--seed SESSION_SEED", "--clock-start SESSION_START",
                            "--seconds MINUTES*60", "--data-dir PLAYER_DIR", "--report FILE"};
  run["settings"] = settings;
  run["tables"] = tables;

  if (o.slurm) return RunSlurm(o, out);
  fs::remove(out + "/" + economy::kRecordsFile, ec);  // an earlier run's records never pass for this one's

  // Every player of the run, in one order whatever the shard; this shard keeps every N-th.
  std::vector<Player> players;
  int id = 0;
  for (const Profile& prof : o.profiles)
    for (const auto& skill : o.skills)
      for (const json& t : tables)
        for (const char* sign : {"A", "B"})
          for (const char* redeem : {"A", "B"})
            for (const char* inter : {"A", "B"})
              for (int k = 0; k < o.players; ++k, ++id) {
                if (id % o.shardN != o.shardK - 1) continue;
                Player p;
                p.id = id;
                p.k = k;
                p.profile = &prof;
                p.skill = &skill;
                p.table = t["name"].get<std::string>();
                p.settings = out + "/settings-" + p.table + ".json";
                p.sign = sign;
                p.redeemNew = redeem;
                p.interAd = inter;
                p.dir = out + "/players/" + std::to_string(p.id);
                players.push_back(std::move(p));
              }
  run["players_total"] = id;
  for (auto& [name, s] : settings.items()) std::ofstream(out + "/settings-" + name + ".json") << s.dump(1) << "\n";
  struct sigaction sa {};
  sa.sa_handler = OnInterrupt;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  std::fprintf(stderr, "%zu players (shard %d of %d), %d days, %d sessions at once\n", players.size(), o.shardK,
               o.shardN, o.days, o.jobs);
  RunAll(o, players);
  if (!WriteRecords(out, run, o, players)) {
    std::fprintf(stderr, "vostrel-economy: cannot write %s/%s\n", out.c_str(), economy::kRecordsFile);
    return 2;
  }
  int failed = 0;
  for (const Player& p : players) failed += !p.failure.empty();
  if (o.shardN > 1) {
    std::printf("economy: shard %d of %d: %s/%s (%d players left out)\n", o.shardK, o.shardN, out.c_str(),
                economy::kRecordsFile, failed);
  } else {
    if (!economy::Merge({out}, out, failed, err)) {
      std::fprintf(stderr, "vostrel-economy: %s\n", err.c_str());
      return 2;
    }
    std::printf("economy: %s/economy.json and %s/economy.html (%d of %zu players left out)\n", out.c_str(), out.c_str(),
                failed, players.size());
  }
  if (g_interrupted) return 130;
  return failed ? 1 : 0;
}
