// vostrel-economy: what a player needs to reach each cash-out tier, and what it costs.
//
// Runs built-in players (the game's own --autoplay --bot-ads, headless and as fast as it goes) for a
// number of virtual days, each player its own process and data dir, many at once, deterministic by
// seed. Every A/B group combination that changes the economy (Sign x RedeemNew x InterAd) gets the same
// number of players; each player's groups are written into its store before its first session, as a
// fresh installation would be assigned them. A play profile says how many sessions a day and how long.
// After each session the tool reads the game's report; after each day the store's balances. It writes
// OUT/economy.json (every figure per player and day, and the summary) and OUT/economy.html (SVG charts).
//
// Sections: options · players and sessions · running in parallel · reading results · summary · html.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/store/PlayerPrefs.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// ---- options ----

struct Profile {
  std::string name;
  int sessions;  // a day
  int minutes;   // a session
};
// The table order is also the order in which players are created. Keep sessions at 10 or fewer:
// SessionArgs adds the session index to day * 10, and an index of 10 would repeat the next day's
// first seed.
const Profile kProfiles[] = {{"casual", 2, 10}, {"engaged", 4, 30}};

// Filled by ParseOptions, which also resolves the fields left at 0 or empty here; later code takes
// them as final.
struct Options {
  int players = 4;  // per group combination
  int days = 3;
  std::vector<Profile> profiles;
  std::string out;
  uint64_t seed = 1;
  // 0 means not given; ParseOptions then takes the number of cores.
  int jobs = 0;
  std::string game;
  // Both revenue figures are applied to the counted impressions after the runs. They are not
  // passed to the game, so changing them cannot change how a player plays.
  double rewardRevenue = 0.012;  // US dollars per rewarded impression (the mediation stand-in's default)
  double interRevenue = 0.008;   // per interstitial impression
};

// Goes to stdout for --help and to stderr after an error. The defaults are written out by hand, so
// they have to follow the initial values in Options and in ParseOptions.
const char* kUsage =
    "usage: vostrel-economy --out DIR [--players N] [--days D] [--profile casual|engaged|all]\n"
    "                       [--seed S] [--jobs J] [--game PATH] [--reward-revenue USD] [--inter-revenue USD]\n"
    "  --players N   players per A/B group combination (Sign x RedeemNew x InterAd: 8), default 4\n"
    "  --days D      virtual days each player plays, default 3\n"
    "  --profile P   casual (2 sessions of 10 min a day), engaged (4 x 30 min) or all; default casual\n"
    "  --jobs J      players run at once, default the number of cores\n"
    "  --game PATH   the game binary, default the vostrel next to this program\n"
    "  revenue per impression defaults: rewarded 0.012, interstitial 0.008 US dollars\n";

// Returns false both for a mistake and for --help; an empty err marks the latter, and main chooses
// the stream and the exit code by it.
bool ParseOptions(int argc, char** argv, Options& o, std::string& err) {
  std::string profile = "casual";
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Moves the loop's own i forward, so the value is not read as an option on the next turn.
    auto value = [&](std::string& v) {
      if (i + 1 >= argc) {
        err = a + " needs a value";
        return false;
      }
      v = argv[++i];
      return true;
    };
    // Parses as double for integer targets too and then cuts the fraction: --players 2.9 gives 2.
    // The range test comes before the cast, so the value fits its target, and its negated form
    // also turns down NaN. The largest seed, 1e15, lies below 2^53, so whole seeds pass through
    // double exactly.
    auto number = [&](auto& n, double lo, double hi) {
      std::string v;
      if (!value(v)) return false;
      char* end = nullptr;
      double d = std::strtod(v.c_str(), &end);
      if (!end || *end || !(d >= lo && d <= hi)) {
        err = a + ": not a number between " + std::to_string(lo) + " and " + std::to_string(hi) + ": " + v;
        return false;
      }
      // decltype(n) is a reference type here, and the cast needs the plain type behind it.
      n = static_cast<std::remove_reference_t<decltype(n)>>(d);
      return true;
    };
    bool ok = true;
    if (a == "--players") ok = number(o.players, 1, 100000);
    else if (a == "--days") ok = number(o.days, 1, 3650);
    else if (a == "--profile") ok = value(profile);
    else if (a == "--out") ok = value(o.out);
    else if (a == "--seed") ok = number(o.seed, 0, 1e15);
    else if (a == "--jobs") ok = number(o.jobs, 1, 1024);
    else if (a == "--game") ok = value(o.game);
    else if (a == "--reward-revenue") ok = number(o.rewardRevenue, 0, 100);
    else if (a == "--inter-revenue") ok = number(o.interRevenue, 0, 100);
    else if (a == "--help" || a == "-h") {
      err = "";
      return false;
    } else {
      err = "unknown option " + a;
      return false;
    }
    if (!ok) return false;
  }
  // "all" matches each entry; a name that matches none leaves the list empty, which the next check
  // reports.
  for (const Profile& p : kProfiles)
    if (profile == p.name || profile == "all") o.profiles.push_back(p);
  if (o.profiles.empty()) {
    err = "--profile: casual, engaged or all, not " + profile;
    return false;
  }
  if (o.out.empty()) {
    err = "--out DIR is required";
    return false;
  }
  // sysconf returns -1 when it cannot tell, hence the lower bound of 1.
  if (o.jobs <= 0) o.jobs = std::max(1L, sysconf(_SC_NPROCESSORS_ONLN));
  if (o.game.empty()) {
    std::error_code ec;
    // Resolves the running program's real path, so the default does not depend on the working
    // directory or on PATH.
    o.game = (fs::read_symlink("/proc/self/exe", ec).parent_path() / "vostrel").string();
  }
  // Checked before main creates or clears any directory, so a wrong path costs nothing.
  if (access(o.game.c_str(), X_OK) != 0) {
    err = "the game binary " + o.game + " cannot be run (--game PATH)";
    return false;
  }
  return true;
}

// ---- players and sessions ----

struct Groups {
  // Each value is "A" or "B", stored as that text. Name() labels progress output and, behind the
  // profile name, forms the key Summary groups by.
  std::string sign, redeemNew, interAd;
  std::string Name() const { return "Sign=" + sign + " RedeemNew=" + redeemNew + " InterAd=" + interAd; }
};

// Starts as an empty object, not null, because json's value() throws on null. A key that is absent
// reads as 0 wherever the figures are used.
struct Day {
  json figures = json::object();  // summed session figures, then the day's balances
};

// One simulated installation. RunAll keeps pointers to these objects, so the vector holding them
// must not grow or shrink while it runs.
struct Player {
  int id = 0;
  Profile profile;
  Groups groups;
  uint64_t seed = 0;
  std::string dir;
  // One entry per virtual day, sized by main before RunAll, which indexes it without a check.
  std::vector<Day> days;
  // Counts ended sessions, failed ones included; RunAll derives the next day and session from it.
  int sessionsDone = 0;
  std::string failure;  // set when a session could not run; the player's later days are not played
};

// The first day starts on a fixed Monday morning so runs repeat; sessions spread over the waking hours.
constexpr int64_t kFirstDay = 1772442000;  // 2026-03-02 09:00 UTC

// Day and session count from 0. The 13 waking hours are divided by the sessions a day: casual
// steps 46800 / 2 = 23400 seconds and starts at 09:00 and 15:30, engaged steps 11700 and starts at
// 09:00, 12:15, 15:30 and 18:45.
int64_t SessionStart(const Player& p, int day, int session) {
  const int64_t waking = 13 * 3600;
  return kFirstDay + day * 86400LL + session * (waking / std::max(1, p.profile.sessions));
}

// Writes the player's A/B groups into its store, as the game keeps them once assigned.
bool SeedStore(const Player& p, std::string& err) {
  // PlayerPrefs is used through static calls with one store open at a time, so this opens, writes
  // and closes before the next player's turn. The close also has to come before the game process
  // starts on the same file.
  fs::create_directories(p.dir);
  engine::PlayerPrefs::Open(p.dir + "/prefs.db");
  bool ok = engine::PlayerPrefs::IsOpen() && engine::PlayerPrefs::Transaction([&] {
    engine::PlayerPrefs::SetString("AB_Sign", p.groups.sign);
    engine::PlayerPrefs::SetString("AB_RedeemNew", p.groups.redeemNew);
    engine::PlayerPrefs::SetString("AB_InterAd", p.groups.interAd);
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
const char* kCounted[] = {"levels_completed", "videos_watched", "rewarded_shown", "interstitials_shown", "cashouts", "rupiah_paid",
                          "tokens_debited", "check_ins", "online_boxes", "float_boxes_paid", "fragments",
                          "sp_levels_played", "wheels_spun", "wheels_multiplied", "stages_played"};

// ---- running in parallel ----

std::vector<std::string> SessionArgs(const Options& o, const Player& p, int day, int session, std::string& report) {
  // The path goes to the game and back to the caller, so ReadSession opens the file this session
  // wrote. All sessions of a player share --data-dir, which carries its progress from one to the
  // next, while the seed changes: player seed 100002 on day 1, session 3 gives 100002 * 1000 + 10
  // + 3 = 100002013.
  report = p.dir + "/report-" + std::to_string(day) + "-" + std::to_string(session) + ".json";
  return {o.game,        "--headless", "--null-render", "--fast", "--autoplay", "--bot-ads",
          "--seed",      std::to_string(p.seed * 1000 + day * 10 + session),
          "--clock-start", std::to_string(SessionStart(p, day, session)),
          "--seconds",   std::to_string(p.profile.minutes * 60),
          "--data-dir",  p.dir,        "--report", report};
}

// The parent gets the child's pid, or -1 when fork fails. The child never returns from here: it
// either becomes the game or exits.
pid_t Spawn(const std::vector<std::string>& args, const std::string& logPath) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  // Append mode, because all sessions of a player write to the same log. If it cannot be opened,
  // the output stays on the tool's own streams.
  FILE* f = std::fopen(logPath.c_str(), "a");
  if (f) {
    dup2(fileno(f), 1);
    dup2(fileno(f), 2);
  }
  // SDL's dummy drivers let many games run at once without a display or a sound device.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::vector<char*> argv;
  // execv wants non-const pointers but leaves the strings unchanged; `args` stays alive until the
  // program is replaced.
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  // Reached only when execv fails. _exit skips the exit handlers and the stdio buffers copied from
  // the parent, which would otherwise be flushed twice; RunAll reports the status as "exit code
  // 127".
  _exit(127);
}

// On a terminal it redraws one bar in place; otherwise it prints a line about every twentieth of
// the way, so a log stays short.
class Progress {
 public:
  explicit Progress(int total) : total_(total), tty_(isatty(2)) {}
  void Done(int n, const std::string& what) {
    if (tty_) {
      // With 192 sessions, n = 48 fills 48 * 40 / 192 = 10 of the 40 cells. n must not exceed
      // total_, or the count of dots would turn negative.
      int w = 40, f = total_ ? n * w / total_ : w;
      std::fprintf(stderr, "\r[%s%s] %d/%d sessions", std::string(f, '#').c_str(), std::string(w - f, '.').c_str(), n,
                   total_);
      if (n == total_) std::fprintf(stderr, "\n");
    } else if (n == total_ || n % std::max(1, total_ / 20) == 0) {
      // For 192 sessions the step is 192 / 20 = 9; the lower bound of 1 prevents a remainder by
      // zero when there are fewer than 20.
      std::fprintf(stderr, "progress: %d/%d sessions (%s)\n", n, total_, what.c_str());
    }
  }

 private:
  int total_;
  bool tty_;
};

// Adds one session's report to its day. A missing or broken file makes the parser throw, which
// marks the player as failed and ends its run.
void ReadSession(Player& p, int day, const std::string& report) {
  std::ifstream in(report);
  json r;
  try {
    in >> r;
  } catch (const std::exception&) {
    p.failure = "no readable report " + report;
    return;
  }
  json& f = p.days[day].figures;
  // Keys that are absent or not numbers are skipped. Sessions with 3 and 4 levels leave 7 in the
  // day's figures.
  for (const char* k : kCounted)
    if (r.contains(k) && r[k].is_number()) f[k] = f.value(k, 0.0) + r[k].get<double>();
}

// Runs every player's sessions in order, `jobs` processes at a time.
void RunAll(const Options& o, std::vector<Player>& players) {
  int total = 0;
  for (const Player& p : players) total += o.days * p.profile.sessions;
  Progress progress(total);
  // What has to be known about a child when wait() returns nothing but its pid.
  struct Running {
    Player* p;
    int day, session;
    std::string report;
  };
  std::map<pid_t, Running> running;
  // Players waiting for their next session, in order; a player is back at the end once one ends.
  std::vector<Player*> queue;
  for (Player& p : players) queue.push_back(&p);
  // Head of the queue: entries before it have been started and are not removed, so the queue only
  // grows, by one for each session that follows another.
  size_t next = 0;
  int done = 0;
  auto start = [&](Player* p) {
    // With 2 sessions a day, sessionsDone = 5 gives day 2, session 1, both counted from 0.
    const int day = p->sessionsDone / p->profile.sessions, session = p->sessionsDone % p->profile.sessions;
    Running r{p, day, session, {}};
    auto args = SessionArgs(o, *p, day, session, r.report);
    pid_t pid = Spawn(args, p->dir + "/sessions.log");
    if (pid < 0) {
      // The player is not queued again, so its remaining days stay empty while the others carry
      // on.
      p->failure = "cannot start the game";
      return;
    }
    running[pid] = r;
  };
  // Each turn fills the free slots first and then blocks until one child ends, so at most `jobs`
  // games run.
  while (next < queue.size() || !running.empty()) {
    while (static_cast<int>(running.size()) < o.jobs && next < queue.size()) start(queue[next++]);
    int status = 0;
    pid_t pid = wait(&status);
    // No child is left to wait for, which happens when none of the remaining players could be
    // started.
    if (pid < 0) break;
    auto it = running.find(pid);
    if (it == running.end()) continue;
    // Copied because erasing the entry invalidates the iterator, and the slot has to be free for
    // the next start.
    Running r = it->second;
    running.erase(it);
    Player* p = r.p;
    // A death by signal and a non-zero exit both count as failure, and the session's report is
    // then not read.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      p->failure = "session " + std::to_string(r.day) + "/" + std::to_string(r.session) + " ended with " +
                   (WIFEXITED(status) ? "exit code " + std::to_string(WEXITSTATUS(status)) : "a signal");
    } else {
      ReadSession(*p, r.day, r.report);
    }
    ++p->sessionsDone;
    ++done;
    // Balances are a state, not a count, so they are read once after the day's last session and
    // set rather than summed.
    if (r.session + 1 == p->profile.sessions) {
      json bal = ReadBalances(p->dir);
      p->days[r.day].figures.update(bal);
    }
    progress.Done(done, p->groups.Name());
    // A player goes back in the queue only after its session has ended, so two sessions never
    // share its store and each continues where the previous one stopped.
    if (p->failure.empty() && p->sessionsDone < o.days * p->profile.sessions) queue.push_back(p);
    else if (!p->failure.empty()) {
      // Counts the sessions that will not be played, so the total can still be reached: a failure
      // in the 2nd of 6 adds 4.
      done += o.days * p->profile.sessions - p->sessionsDone;
      std::fprintf(stderr, "player %d: %s (see %s/sessions.log)\n", p->id, p->failure.c_str(), p->dir.c_str());
    }
  }
}

// ---- summary ----

double Median(std::vector<double> v) {
  // Works on its own copy because it sorts. {1, 2, 4, 8} gives (2 + 4) / 2 = 3. No values give
  // NaN, which the charts leave out and the JSON output writes as null.
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Cash-out tiers reached, by day: a session that cashed out once paid exactly its tier's rupiah.
// Several cash-outs in one session are counted under their mean amount (the report gives totals).
std::map<int64_t, int> TiersByDay(const Player& p) {
  std::map<int64_t, int> firstDay;  // rupiah -> first day (1-based)
  for (size_t d = 0; d < p.days.size(); ++d) {
    const json& f = p.days[d].figures;
    // Both figures are the day's totals over its sessions: 2 cash-outs paying 50000 together count
    // as one tier of 25000.
    double n = f.value("cashouts", 0.0), rp = f.value("rupiah_paid", 0.0);
    if (n >= 1) {
      int64_t tier = static_cast<int64_t>(std::llround(rp / n));
      // Days are visited in ascending order, so the first entry for a tier is the earliest and
      // later ones are ignored.
      if (!firstDay.count(tier)) firstDay[tier] = static_cast<int>(d) + 1;
    }
  }
  return firstDay;
}

// Needs "ad_revenue_usd" already in each day's figures, which main adds after the runs. The map
// sorts its keys, so casual comes before engaged and group A before B, whatever the player order.
json Summary(const Options& o, const std::vector<Player>& players) {
  json s = json::array();
  std::map<std::string, std::vector<const Player*>> byGroup;
  for (const Player& p : players) byGroup[p.profile.name + " | " + p.groups.Name()].push_back(&p);
  for (auto& [name, ps] : byGroup) {
    json g;
    g["profile"] = ps[0]->profile.name;
    g["Sign"] = ps[0]->groups.sign;
    g["RedeemNew"] = ps[0]->groups.redeemNew;
    g["InterAd"] = ps[0]->groups.interAd;
    g["players"] = ps.size();
    // The union of tiers reached by anyone in the group, so a tier that nobody reached has no row
    // at all.
    std::set<int64_t> tiers;
    for (const Player* p : ps)
      for (auto& [t, d] : TiersByDay(*p)) tiers.insert(t);
    json tierOut = json::array();
    for (int64_t t : tiers) {
      std::vector<double> days;
      for (const Player* p : ps) {
        auto m = TiersByDay(*p);
        // A player adds at most one value per tier, its first day. If 3 of 4 players got there,
        // share_reached is 0.75, and the median covers those 3 only.
        if (m.count(t)) days.push_back(m[t]);
      }
      json row{{"rupiah", t}, {"players_reached", days.size()},
               {"share_reached", static_cast<double>(days.size()) / ps.size()}};
      if (!days.empty()) {
        row["days_median"] = Median(days);
        row["days_min"] = *std::min_element(days.begin(), days.end());
        row["days_max"] = *std::max_element(days.begin(), days.end());
      }
      tierOut.push_back(row);
    }
    g["tiers"] = tierOut;
    // Per day, the median over players of the cumulative rupiah paid and ad revenue.
    json perDay = json::array();
    // Running totals per player, at the same index as in ps, carried from day to day.
    std::vector<double> cumRp(ps.size(), 0), cumRev(ps.size(), 0);
    for (int d = 0; d < o.days; ++d) {
      std::vector<double> rp, rev, levels, videos;
      for (size_t i = 0; i < ps.size(); ++i) {
        if (d >= static_cast<int>(ps[i]->days.size())) continue;
        const json& f = ps[i]->days[d].figures;
        // A day that was not played adds 0, so a player that stopped early keeps its total and
        // still takes part in the later medians.
        cumRp[i] += f.value("rupiah_paid", 0.0);
        cumRev[i] += f.value("ad_revenue_usd", 0.0);
        rp.push_back(cumRp[i]);
        rev.push_back(cumRev[i]);
        levels.push_back(f.value("levels_completed", 0.0));
        videos.push_back(f.value("videos_watched", 0.0));
      }
      // The median is taken over running totals and is not the sum of daily medians. Three players
      // paid 0, 10, 20 on day 1 and 30, 0, 0 on day 2 have totals of 30, 10, 20: the median is 20,
      // while the daily medians add up to 10.
      perDay.push_back({{"day", d + 1}, {"rupiah_paid_cumulative_median", Median(rp)},
                        {"ad_revenue_usd_cumulative_median", Median(rev)}, {"levels_median", Median(levels)},
                        {"rewarded_videos_median", Median(videos)}});
    }
    g["per_day"] = perDay;
    s.push_back(g);
  }
  return s;
}

// ---- html ----

std::string Esc(const std::string& s) {
  // Leaves quotes alone, so the result belongs between tags and not inside an attribute.
  std::string o;
  for (char c : s) o += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : std::string(1, c);
  return o;
}

// A line chart: one polyline per series over days 1..D.
std::string LineChart(const std::string& title, const std::string& unit, int days,
                      const std::vector<std::pair<std::string, std::vector<double>>>& series) {
  // The margins leave a plot of 410 by 210 pixels; the wide right one holds the series names.
  const int W = 640, H = 280, L = 60, R = 170, T = 30, B = 40;
  double maxY = 0;
  for (auto& [n, v] : series)
    for (double y : v)
      if (std::isfinite(y)) maxY = std::max(maxY, y);
  // With nothing above zero the scale would divide by zero; 1 keeps the lines on the axis.
  if (maxY <= 0) maxY = 1;
  // Three days land at x = 60, 265 and 470. A single day sits on the left axis, avoiding a
  // division by days - 1 = 0.
  auto X = [&](int d) { return L + (days <= 1 ? 0.0 : (W - L - R) * (d - 1.0) / (days - 1.0)); };
  // SVG's y grows downwards, so the value is flipped: the maximum is at y = 30 and zero at y =
  // 240.
  auto Y = [&](double v) { return T + (H - T - B) * (1 - v / maxY); };
  std::ostringstream s;
  s << "<svg xmlns='http://www.w3.org/2000/svg' width='" << W << "' height='" << H << "' role='img'>"
    << "<title>" << Esc(title) << "</title><text x='" << L << "' y='18' font-size='14' font-weight='bold'>" << Esc(title)
    << "</text>";
  s << "<line x1='" << L << "' y1='" << H - B << "' x2='" << W - R << "' y2='" << H - B << "' stroke='#444'/>"
    << "<line x1='" << L << "' y1='" << T << "' x2='" << L << "' y2='" << H - B << "' stroke='#444'/>";
  // Five grid lines at quarters of the maximum: for 100 they read 0, 25, 50, 75 and 100.
  for (int k = 0; k <= 4; ++k) {
    double v = maxY * k / 4;
    s << "<text x='" << L - 6 << "' y='" << Y(v) + 4 << "' font-size='10' text-anchor='end'>" << (std::round(v * 100) / 100)
      << "</text><line x1='" << L << "' y1='" << Y(v) << "' x2='" << W - R << "' y2='" << Y(v) << "' stroke='#ddd'/>";
  }
  for (int d = 1; d <= days; ++d)
    s << "<text x='" << X(d) << "' y='" << H - B + 14 << "' font-size='10' text-anchor='middle'>" << d << "</text>";
  s << "<text x='" << (L + W - R) / 2 << "' y='" << H - 6 << "' font-size='11' text-anchor='middle'>day</text>"
    << "<text x='12' y='" << (T + H - B) / 2 << "' font-size='11' transform='rotate(-90 12 " << (T + H - B) / 2
    << ")' text-anchor='middle'>" << Esc(unit) << "</text>";
  static const char* kColours[] = {"#1f77b4", "#ff7f0e", "#2ca02c", "#d62728", "#9467bd", "#8c564b", "#e377c2", "#7f7f7f"};
  int i = 0;
  for (auto& [name, v] : series) {
    // Colours repeat after eight series, which happens when both profiles are charted; the names
    // at the side are then needed to tell lines apart.
    const char* c = kColours[i % 8];
    s << "<polyline fill='none' stroke='" << c << "' stroke-width='2' points='";
    // Days without a finite value are left out, and the line joins the points on either side.
    for (size_t d = 0; d < v.size(); ++d)
      if (std::isfinite(v[d])) s << X(static_cast<int>(d) + 1) << "," << Y(v[d]) << " ";
    s << "'/><text x='" << W - R + 8 << "' y='" << T + 14 * i + 8 << "' font-size='10' fill='" << c << "'>" << Esc(name)
      << "</text>";
    ++i;
  }
  s << "</svg>";
  return s.str();
}

// Horizontal bars with an optional spread whisker: one row per label.
std::string BarChart(const std::string& title, const std::string& unit,
                     const std::vector<std::tuple<std::string, double, double, double>>& rows, double maxV) {
  const int W = 640, rowH = 22, L = 300, T = 30;
  // Height follows the number of rows, 126 pixels for three. At least one row is reserved so the
  // message for an empty chart has room.
  const int H = T + rowH * std::max<int>(1, rows.size()) + 30;
  if (maxV <= 0) maxV = 1;
  // maxV ends at x = 600, leaving 40 pixels for the number behind the bar. With maxV = 3, a value
  // of 1.5 ends at x = 450.
  auto X = [&](double v) { return L + (W - L - 40) * v / maxV; };
  std::ostringstream s;
  s << "<svg xmlns='http://www.w3.org/2000/svg' width='" << W << "' height='" << H << "' role='img'><title>" << Esc(title)
    << "</title><text x='10' y='18' font-size='14' font-weight='bold'>" << Esc(title) << "</text>";
  if (rows.empty())
    s << "<text x='10' y='" << T + 16 << "' font-size='12'>no player reached a cash-out in these days</text>";
  int i = 0;
  for (auto& [label, v, lo, hi] : rows) {
    double y = T + rowH * i;
    s << "<text x='" << L - 6 << "' y='" << y + 15 << "' font-size='10' text-anchor='end'>" << Esc(label) << "</text>"
      << "<rect x='" << L << "' y='" << y + 4 << "' width='" << std::max(0.0, X(v) - L) << "' height='" << rowH - 8
      << "' fill='#4c78a8'/>";
    // Rows without a spread pass NaN for both ends and get no whisker.
    if (std::isfinite(lo) && std::isfinite(hi))
      s << "<line x1='" << X(lo) << "' y1='" << y + rowH / 2 << "' x2='" << X(hi) << "' y2='" << y + rowH / 2
        << "' stroke='#000'/>";
    s << "<text x='" << X(v) + 4 << "' y='" << y + 15 << "' font-size='10'>" << (std::round(v * 100) / 100) << "</text>";
    ++i;
  }
  s << "<text x='" << L << "' y='" << H - 8 << "' font-size='11'>" << Esc(unit) << "</text></svg>";
  return s.str();
}

// Builds the whole page as one string with inline SVG, so it opens without other files or scripts.
std::string Html(const Options& o, const json& summary) {
  std::ostringstream h;
  h << "<!doctype html><html><head><meta charset='utf-8'><title>Vostrel economy</title><style>"
       "body{font-family:sans-serif;margin:24px;max-width:1000px}svg{display:block;margin:12px 0 28px}"
       "td,th{padding:2px 8px;text-align:right}</style></head><body><h1>Vostrel economy</h1>";
  h << "<p>" << o.players << " built-in players per A/B group combination, " << o.days
    << " virtual days; rewarded videos worth " << o.rewardRevenue << " USD and interstitials " << o.interRevenue
    << " USD an impression. Every figure is what the game's own code did.</p>";
  std::vector<std::tuple<std::string, double, double, double>> daysRows, shareRows;
  for (const json& g : summary) {
    std::string name = g["profile"].get<std::string>() + " Sign=" + g["Sign"].get<std::string>() + " RedeemNew=" +
                       g["RedeemNew"].get<std::string>() + " InterAd=" + g["InterAd"].get<std::string>();
    for (const json& t : g["tiers"]) {
      std::string label = name + " Rp" + std::to_string(t["rupiah"].get<int64_t>());
      if (t.contains("days_median"))
        daysRows.push_back({label, t["days_median"], t["days_min"], t["days_max"]});
      // The share is turned into a percentage to match the chart's scale of 100; 0.75 becomes 75.
      shareRows.push_back({label, 100.0 * t["share_reached"].get<double>(), NAN, NAN});
    }
  }
  // Scaled to the full run, not to the slowest player, so bar lengths show how much of the
  // simulated time was needed.
  h << BarChart("Days to each cash-out tier (median, whisker: fastest to slowest)", "days", daysRows, o.days);
  h << BarChart("Players who reached each tier by day " + std::to_string(o.days), "% of players", shareRows, 100);
  std::vector<std::pair<std::string, std::vector<double>>> rp, rev;
  for (const json& g : summary) {
    // Shorter than the bar labels, because the line charts have only 170 pixels for names: "casual
    // ABA" stands for Sign A, RedeemNew B, InterAd A.
    std::string name = g["profile"].get<std::string>() + " " + g["Sign"].get<std::string>() +
                       g["RedeemNew"].get<std::string>() + g["InterAd"].get<std::string>();
    std::vector<double> a, b;
    for (const json& d : g["per_day"]) {
      // A value that is not a number becomes NaN, keeping later days at their own position in the
      // series.
      a.push_back(d["rupiah_paid_cumulative_median"].is_number() ? d["rupiah_paid_cumulative_median"].get<double>() : NAN);
      b.push_back(d["ad_revenue_usd_cumulative_median"].is_number() ? d["ad_revenue_usd_cumulative_median"].get<double>()
                                                                     : NAN);
    }
    rp.push_back({name + " Rp", a});
    rev.push_back({name + " USD", b});
  }
  h << LineChart("Rupiah paid per player, cumulative (median)", "rupiah", o.days, rp);
  h << LineChart("Ad revenue per player, cumulative (median)", "US dollars", o.days, rev);
  h << "<p>Series names: profile, then the Sign, RedeemNew and InterAd groups.</p></body></html>\n";
  return h.str();
}

}  // namespace

// Exits with 0 when every player finished or help was asked for, 1 when a store could not be
// prepared or a player failed, and 2 for bad options or an output directory that cannot be
// created.
int main(int argc, char** argv) {
  Options o;
  std::string err;
  if (!ParseOptions(argc, argv, o, err)) {
    if (err.empty()) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    std::fprintf(stderr, "vostrel-economy: %s\n%s", err.c_str(), kUsage);
    return 2;
  }
  engine::Log::EnableStderr(false);  // the store's own notes would break the progress bar
  std::error_code ec;
  fs::create_directories(o.out + "/players", ec);
  if (ec) {
    std::fprintf(stderr, "vostrel-economy: cannot create %s: %s\n", o.out.c_str(), ec.message().c_str());
    return 2;
  }
  std::vector<Player> players;
  int id = 0;
  // The order of these loops fixes the ids, and with them the seeds and directories, so the same
  // options always give a player the same groups and seed.
  for (const Profile& prof : o.profiles)
    for (const char* sign : {"A", "B"})
      for (const char* redeem : {"A", "B"})
        for (const char* inter : {"A", "B"})
          for (int k = 0; k < o.players; ++k) {
            Player p;
            p.id = id++;
            p.profile = prof;
            p.groups = {sign, redeem, inter};
            // Run seed 1 gives player 7 the seed 100007. Runs with neighbouring seeds share no
            // player seed as long as ids stay below 100000.
            p.seed = o.seed * 100000 + static_cast<uint64_t>(p.id);
            // Made absolute so that the paths handed to the game do not depend on a working
            // directory.
            p.dir = fs::absolute(o.out + "/players/" + std::to_string(p.id)).string();
            fs::remove_all(p.dir, ec);  // a fresh installation every run
            p.days.resize(static_cast<size_t>(o.days));
            // All stores are written before the first game starts, and one failure ends the tool,
            // since a player without its groups would count in the wrong combination.
            if (!SeedStore(p, err)) {
              std::fprintf(stderr, "vostrel-economy: %s\n", err.c_str());
              return 1;
            }
            players.push_back(std::move(p));
          }
  std::fprintf(stderr, "%zu players, %d days, %d at once\n", players.size(), o.days, o.jobs);
  RunAll(o, players);

  json all;
  all["settings"] = {{"players_per_group", o.players}, {"days", o.days}, {"seed", o.seed},
                     {"reward_revenue_usd", o.rewardRevenue}, {"inter_revenue_usd", o.interRevenue}};
  json ps = json::array();
  int failed = 0;
  // Has to come before Summary, which reads the revenue added here. With the default rates, 10
  // rewarded videos and 5 interstitials give 10 * 0.012 + 5 * 0.008 = 0.16 dollars.
  for (Player& p : players) {
    for (Day& d : p.days) {
      json& f = d.figures;
      // What the networks pay for is an impression: every video that came up, watched to its end or not.
      f["ad_revenue_usd"] =
          f.value("rewarded_shown", 0.0) * o.rewardRevenue + f.value("interstitials_shown", 0.0) * o.interRevenue;
    }
    json j{{"id", p.id}, {"profile", p.profile.name}, {"Sign", p.groups.sign}, {"RedeemNew", p.groups.redeemNew},
           {"InterAd", p.groups.interAd}, {"seed", p.seed}};
    json days = json::array();
    for (size_t d = 0; d < p.days.size(); ++d) {
      // A copy, so the 1-based day number goes into the output only and not into the player's own
      // figures.
      json f = p.days[d].figures;
      f["day"] = d + 1;
      days.push_back(f);
    }
    j["days"] = days;
    // The key is present only for players that failed; the days they did play are still written
    // and still count in the summary.
    if (!p.failure.empty()) {
      j["failure"] = p.failure;
      ++failed;
    }
    ps.push_back(j);
  }
  all["players"] = ps;
  all["summary"] = Summary(o, players);
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // line below announces it.
  std::ofstream(o.out + "/economy.json") << all.dump(1) << "\n";
  std::ofstream(o.out + "/economy.html") << Html(o, all["summary"]);
  std::printf("economy: %s/economy.json and %s/economy.html (%d of %zu players failed)\n", o.out.c_str(), o.out.c_str(),
              failed, players.size());
  // Both files are written even when players failed, so a status of 1 still leaves results to look
  // at.
  return failed ? 1 : 0;
}
