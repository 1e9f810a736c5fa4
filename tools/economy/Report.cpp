// The report from the records: shards checked, players streamed in id order into the per-group figures
// and the CSV files, then economy.json and the page. Sections: reading shards · figures · json · page.
#include <algorithm>
#include <cstdio>
#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "economy/Records.h"

namespace economy {

using nlohmann::json;

namespace {

// ---- reading shards ----

// One shard's records, read a player at a time.
struct Shard {
  std::string path;
  std::ifstream in;
  json run;
  int k = 0, n = 0;
  json next;  // the next line not yet used (null at the end)
  bool ended = false;

  bool ReadLine(std::string& error) {
    std::string line;
    next = nullptr;
    if (!std::getline(in, line)) {
      error = path + ": ends before its \"end\" line (the shard did not finish)";
      return false;
    }
    next = json::parse(line, nullptr, false);
    if (!next.is_object() || !next.contains("type")) {
      error = path + ": a line is not a record: " + line.substr(0, 80);
      return false;
    }
    if (next["type"] == "end") {
      ended = true;
      next = nullptr;
    }
    return true;
  }
};

// A player's lines: the "player" line, its days and cash-outs.
struct PlayerRecords {
  json player;
  std::vector<json> days, cashouts;
};

bool ReadPlayer(Shard& s, PlayerRecords& p, std::string& error) {
  p = {};
  if (s.next.is_null() || s.next["type"] != "player") {
    error = s.path + ": a \"player\" line was expected";
    return false;
  }
  p.player = s.next;
  for (;;) {
    if (!s.ReadLine(error)) return false;
    if (s.next.is_null() || s.next["type"] == "player") return true;
    if (s.next.value("player", -1) != p.player["id"].get<int>()) {
      error = s.path + ": a record of another player inside player " + p.player["id"].dump();
      return false;
    }
    (s.next["type"] == "day" ? p.days : p.cashouts).push_back(s.next);
  }
}

// ---- figures ----

const double kNotReached = std::numeric_limits<double>::infinity();

// Median, quartiles and range of values; an unreached value (infinity) makes a quantile it lands on null.
json Stats(std::vector<double> v) {
  json out{{"n", v.size()}};
  if (v.empty()) return out;
  std::sort(v.begin(), v.end());
  auto q = [&](double p) {
    const double pos = p * (v.size() - 1);
    const size_t lo = static_cast<size_t>(std::floor(pos)), hi = static_cast<size_t>(std::ceil(pos));
    const double x = v[lo] + (v[hi] - v[lo]) * (pos - lo);
    return std::isfinite(x) ? json(std::round(x * 100) / 100) : json(nullptr);
  };
  out["median"] = q(0.5);
  out["p25"] = q(0.25);
  out["p75"] = q(0.75);
  out["min"] = q(0);
  out["max"] = q(1);
  return out;
}

// Day-by-day series kept per player (medians need every value); floats keep 100,000 x 30 days small.
enum Series { kCumRupiah, kCumRevenue, kCash, kTokens, kLevels, kVideos, kInters, kLives, kContinues, kSeriesCount };
const char* const kSeriesNames[] = {"rupiah_paid_cumulative", "ad_revenue_usd_cumulative", "cash", "tokens",
                                    "levels_completed", "videos_watched", "interstitials_shown", "lives_lost",
                                    "continues"};

struct Group {
  json key;  // profile, skill, table, Sign, RedeemNew, InterAd
  json tiers;
  int players = 0, failed = 0;
  std::map<int, std::vector<double>> firstDay, videos, levels, tokens;  // by tier id, reached only (days: all)
  std::vector<std::array<std::vector<float>, kSeriesCount>> perDay;
  std::map<std::string, int> blocked;  // "tier N: condition" -> player-days
  int playerDays = 0;
  double rupiah = 0, rewarded = 0, inters = 0;
};

std::string KeyOf(const json& p) {
  return p["profile"].get<std::string>() + "|" + p["skill"].get<std::string>() + "|" + p["table"].get<std::string>() +
         "|" + p["Sign"].get<std::string>() + p["RedeemNew"].get<std::string>() + p["InterAd"].get<std::string>();
}

std::string Csv(const json& v) {
  if (v.is_null()) return "";
  if (v.is_string()) {
    std::string s = v.get<std::string>(), o = "\"";
    for (char c : s) o += c == '"' ? std::string("\"\"") : std::string(1, c);
    return o + "\"";
  }
  return v.dump();
}

const char* const kDayColumns[] = {"levels_completed", "videos_watched", "rewarded_shown", "interstitials_shown",
                                   "lives_lost", "continues", "cashouts", "rupiah_paid", "tokens_debited",
                                   "check_ins", "online_boxes", "float_boxes_paid", "fragments", "sp_levels_played",
                                   "wheels_spun", "wheels_multiplied", "careless_taps", "tokens", "cash",
                                   "fragment_balance", "energy", "videos_total", "videos_today", "login_days",
                                   "next_tier", "next_tier_blocked_by", "ad_revenue_usd"};
const char* const kPlayerColumns[] = {"profile", "skill", "table", "Sign", "RedeemNew", "InterAd", "k"};

void AddPlayer(Group& g, const PlayerRecords& p, int days, double rewardUsd, double interUsd) {
  ++g.players;
  double cumRp = 0, cumRev = 0;
  for (const json& d : p.days) {
    const int day = d["day"].get<int>();
    if (day < 1 || day > days) continue;
    cumRp += d.value("rupiah_paid", 0.0);
    cumRev += d.value("rewarded_shown", 0.0) * rewardUsd + d.value("interstitials_shown", 0.0) * interUsd;
    auto& s = g.perDay[day - 1];
    s[kCumRupiah].push_back(static_cast<float>(cumRp));
    s[kCumRevenue].push_back(static_cast<float>(cumRev));
    s[kCash].push_back(d.value("cash", 0.0f));
    s[kTokens].push_back(d.value("tokens", 0.0f));
    s[kLevels].push_back(d.value("levels_completed", 0.0f));
    s[kVideos].push_back(d.value("videos_watched", 0.0f));
    s[kInters].push_back(d.value("interstitials_shown", 0.0f));
    s[kLives].push_back(d.value("lives_lost", 0.0f));
    s[kContinues].push_back(d.value("continues", 0.0f));
    const std::string cond = d.value("next_tier_blocked_by", std::string("unknown"));
    const std::string what = cond == "all_tiers_done" ? cond
                           : "tier " + std::to_string(d.value("next_tier", 0)) + ": " +
                                 (cond.empty() ? std::string("ready to cash out") : cond);
    ++g.blocked[what];
    ++g.playerDays;
    g.rupiah += d.value("rupiah_paid", 0.0);
    g.rewarded += d.value("rewarded_shown", 0.0);
    g.inters += d.value("interstitials_shown", 0.0);
  }
  std::map<int, const json*> first;
  for (const json& c : p.cashouts) {
    const int t = c["tier"].get<int>();
    if (!first.count(t) || c["day"].get<int>() < (*first[t])["day"].get<int>()) first[t] = &c;
  }
  for (const json& t : g.tiers) {
    const int id = t["id"].get<int>();
    auto it = first.find(id);
    g.firstDay[id].push_back(it == first.end() ? kNotReached : (*it->second)["day"].get<double>());
    if (it == first.end()) continue;
    g.videos[id].push_back((*it->second)["videos"].get<double>());
    g.levels[id].push_back((*it->second)["level"].get<double>());
    g.tokens[id].push_back((*it->second)["tokens"].get<double>());
  }
}

std::vector<int> ShareDays(int days) {
  std::vector<int> out;
  for (int d : {1, 3, 7, 14, 30})
    if (d <= days) out.push_back(d);
  if (out.empty() || out.back() != days) out.push_back(days);
  return out;
}

json Summarise(const Group& g, const json& run) {
  const int days = run["options"]["days"].get<int>();
  json s = g.key;
  s["players"] = g.players;
  s["players_failed"] = g.failed;
  json tiers = json::array();
  for (const json& t : g.tiers) {
    const int id = t["id"].get<int>();
    json row{{"tier", id}, {"rupiah", t["rupiah"]}, {"tokens_price", t["tokens"]}, {"limits", t["limits"]},
             {"daily", t["daily"]}, {"new_player", t["new_player"]}};
    const auto fd = g.firstDay.count(id) ? g.firstDay.at(id) : std::vector<double>{};
    json share = json::object();
    for (int d : ShareDays(days)) {
      const auto n = std::count_if(fd.begin(), fd.end(), [&](double x) { return x <= d; });
      share["day_" + std::to_string(d)] = g.players ? std::round(10000.0 * n / g.players) / 10000 : 0.0;
    }
    row["share_reached"] = share;
    row["players_reached"] = std::count_if(fd.begin(), fd.end(), [](double x) { return std::isfinite(x); });
    row["days_to_first"] = Stats(fd);  // every player: one who never got there counts as not reached
    auto at = [&](const std::map<int, std::vector<double>>& m) {
      return Stats(m.count(id) ? m.at(id) : std::vector<double>{});
    };
    row["at_first_cashout"] = {{"videos_total", at(g.videos)}, {"level", at(g.levels)}, {"tokens", at(g.tokens)}};
    tiers.push_back(row);
  }
  s["tiers"] = tiers;
  json blocked = json::array();
  std::vector<std::pair<std::string, int>> b(g.blocked.begin(), g.blocked.end());
  std::stable_sort(b.begin(), b.end(), [](auto& x, auto& y) { return x.second > y.second; });
  for (auto& [what, n] : b)
    blocked.push_back({{"holds_back", what}, {"player_days", n},
                       {"share", g.playerDays ? std::round(10000.0 * n / g.playerDays) / 10000 : 0.0}});
  s["blocked_by"] = blocked;
  json perDay = json::array();
  for (int d = 0; d < days; ++d) {
    json row{{"day", d + 1}};
    for (int k = 0; k < kSeriesCount; ++k)
      row[kSeriesNames[k]] = Stats(std::vector<double>(g.perDay[d][k].begin(), g.perDay[d][k].end()))["median"];
    perDay.push_back(row);
  }
  s["per_day_median"] = perDay;
  // Money per player over the whole run (means: money adds up), revenue at half, once and twice the
  // revenue per impression.
  const double n = std::max(1, g.players);
  const double usd = (g.rewarded * run["options"]["reward_revenue_usd"].get<double>() +
                      g.inters * run["options"]["inter_revenue_usd"].get<double>()) / n;
  json money{{"rupiah_paid_per_player", std::round(g.rupiah / n * 100) / 100},
             {"rewarded_impressions_per_player", std::round(g.rewarded / n * 100) / 100},
             {"interstitial_impressions_per_player", std::round(g.inters / n * 100) / 100}};
  const json& rate = run["options"]["rupiah_per_usd"];
  for (auto [name, f] : {std::pair{"half", 0.5}, std::pair{"base", 1.0}, std::pair{"double", 2.0}}) {
    json r{{"ad_revenue_usd_per_player", std::round(usd * f * 1e6) / 1e6}};
    if (rate.is_number()) {
      const double rp = usd * f * rate.get<double>();
      r["ad_revenue_rupiah_per_player"] = std::round(rp * 100) / 100;
      r["margin_rupiah_per_player"] = std::round((rp - g.rupiah / n) * 100) / 100;
    }
    money["revenue_" + std::string(name)] = r;
  }
  s["money"] = money;
  return s;
}

// ---- page ----

std::string Esc(const std::string& s) {
  std::string o;
  for (char c : s)
    o += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : c == '\'' ? "&#39;" : std::string(1, c);
  return o;
}

std::string Num(const json& v, bool whole = false) {
  if (v.is_null()) return "&ndash;";
  std::ostringstream s;
  if (whole) s << static_cast<int64_t>(std::llround(v.get<double>()));
  else s << v.get<double>();
  return s.str();
}

const char* const kColours[] = {"#1f77b4", "#ff7f0e", "#2ca02c", "#d62728", "#9467bd", "#8c564b", "#e377c2", "#17becf"};
const char* const kDashes[] = {"", "6,3", "2,2", "8,3,2,3"};

struct Line {
  std::string name;
  std::vector<double> y;
  int colour = 0, dash = 0;
};

// A line chart over days 1..D, with units on both axes and an optional labelled threshold.
std::string LineChart(const std::string& title, const std::string& yUnit, int days, const std::vector<Line>& lines,
                      double threshold = NAN, const std::string& thresholdLabel = "") {
  const int W = 820, T = 30, B = 44, L = 70, R = 260;
  const int H = std::max(300, T + B + 14 * static_cast<int>(lines.size()) + 10);
  double maxY = std::isfinite(threshold) ? threshold * 1.1 : 0;
  for (const Line& l : lines)
    for (double y : l.y)
      if (std::isfinite(y)) maxY = std::max(maxY, y);
  if (maxY <= 0) maxY = 1;
  // Round ticks: four or five steps of 1, 2, 2.5 or 5 times a power of ten.
  const double raw = maxY / 4, mag = std::pow(10.0, std::floor(std::log10(raw)));
  double tick = mag;
  for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
    if (m * mag >= raw) {
      tick = m * mag;
      break;
    }
  const int ticks = static_cast<int>(std::ceil(maxY / tick - 1e-9));
  maxY = tick * ticks;
  auto X = [&](double d) { return L + (days <= 1 ? (W - L - R) / 2.0 : (W - L - R) * (d - 1.0) / (days - 1.0)); };
  auto Y = [&](double v) { return T + (H - T - B) * (1 - v / maxY); };
  std::ostringstream s;
  s << "<svg xmlns='http://www.w3.org/2000/svg' width='" << W << "' height='" << H << "' role='img'><title>"
    << Esc(title) << "</title><text x='" << L << "' y='18' font-size='14' font-weight='bold'>" << Esc(title) << "</text>"
    << "<line x1='" << L << "' y1='" << H - B << "' x2='" << W - R << "' y2='" << H - B << "' stroke='#444'/>"
    << "<line x1='" << L << "' y1='" << T << "' x2='" << L << "' y2='" << H - B << "' stroke='#444'/>";
  for (int k = 0; k <= ticks; ++k) {
    const double v = tick * k;
    s << "<text x='" << L - 6 << "' y='" << Y(v) + 4 << "' font-size='10' text-anchor='end'>" << std::round(v * 100) / 100
      << "</text><line x1='" << L << "' y1='" << Y(v) << "' x2='" << W - R << "' y2='" << Y(v) << "' stroke='#eee'/>";
  }
  const int step = std::max(1, days / 15);
  for (int d = 1; d <= days; d += step)
    s << "<text x='" << X(d) << "' y='" << H - B + 14 << "' font-size='10' text-anchor='middle'>" << d << "</text>";
  s << "<text x='" << (L + W - R) / 2 << "' y='" << H - 8 << "' font-size='11' text-anchor='middle'>day of play"
    << "</text><text x='14' y='" << (T + H - B) / 2 << "' font-size='11' transform='rotate(-90 14 " << (T + H - B) / 2
    << ")' text-anchor='middle'>" << Esc(yUnit) << "</text>";
  if (std::isfinite(threshold))
    s << "<line x1='" << L << "' y1='" << Y(threshold) << "' x2='" << W - R << "' y2='" << Y(threshold)
      << "' stroke='#000' stroke-dasharray='4,4'/><text x='" << L + 4 << "' y='" << Y(threshold) - 4
      << "' font-size='10'>" << Esc(thresholdLabel) << "</text>";
  int i = 0;
  for (const Line& l : lines) {
    const char* c = kColours[l.colour % 8];
    const char* dash = kDashes[l.dash % 4];
    s << "<polyline fill='none' stroke='" << c << "' stroke-width='2'" << (*dash ? " stroke-dasharray='" : "")
      << dash << (*dash ? "'" : "") << " points='";
    for (size_t d = 0; d < l.y.size(); ++d)
      if (std::isfinite(l.y[d])) s << X(d + 1.0) << "," << Y(l.y[d]) << " ";
    s << "'/>";
    if (days <= 1)  // one day: a line has no length, a mark shows it
      for (size_t d = 0; d < l.y.size(); ++d)
        if (std::isfinite(l.y[d])) s << "<circle cx='" << X(d + 1.0) << "' cy='" << Y(l.y[d]) << "' r='3' fill='" << c << "'/>";
    const int ly = T + 14 * i + 6;
    s << "<line x1='" << W - R + 8 << "' y1='" << ly << "' x2='" << W - R + 30 << "' y2='" << ly << "' stroke='" << c
      << "' stroke-width='2'" << (*dash ? " stroke-dasharray='" : "") << dash << (*dash ? "'" : "")
      << "/><text x='" << W - R + 34 << "' y='" << ly + 4 << "' font-size='10'>" << Esc(l.name) << "</text>";
    ++i;
  }
  s << "</svg>";
  return s.str();
}

std::string GroupName(const json& g) {
  return "Sign " + g["Sign"].get<std::string>() + " · RedeemNew " + g["RedeemNew"].get<std::string>() + " · InterAd " +
         g["InterAd"].get<std::string>();
}

// The short form of a group: Sign, RedeemNew and InterAd in that order (the table's heading says so).
std::string GroupShort(const json& g) {
  return g["Sign"].get<std::string>() + " · " + g["RedeemNew"].get<std::string>() + " · " +
         g["InterAd"].get<std::string>();
}

std::string LimitsText(const json& t) {
  std::string s;
  // The new-player tier counts today's videos whatever its table says (the threshold of its group: the
  // table's figure for organic players).
  if (t["new_player"].get<bool>()) s += "first login day, ";
  for (const json& l : t["limits"])
    for (auto& [k, v] : l.items())
      s += (k == "ad" ? (t["daily"].get<bool>() || t["new_player"].get<bool>() ? "videos today ≥ " : "videos ever ≥ ")
                      : "login days ≥ ") +
           v.dump() + (t["new_player"].get<bool>() && k == "ad" ? " (organic players)" : "") + ", ";
  s += t["daily"].get<bool>() ? "once a day" : "once";
  return s;
}

std::string Page(const json& report) {
  const json& run = report["inputs"];
  const json& o = run["options"];
  const int days = o["days"].get<int>();
  const bool oneCurrency = o["rupiah_per_usd"].is_number();
  std::ostringstream h;
  h << "<!doctype html><html><head><meta charset='utf-8'><title>Vostrel economy</title><style>"
       "body{font-family:sans-serif;margin:24px;max-width:1300px}svg{display:block;margin:12px 0 28px}"
       "table{border-collapse:collapse;margin:8px 0 24px}td,th{padding:2px 8px;text-align:right;border-bottom:1px solid #ddd}"
       "th{background:#f4f4f4}td.l,th.l{text-align:left}tr.sep td{border-top:2px solid #888}.zero{color:#999}"
       "</style></head><body><h1>Vostrel economy</h1>";
  h << "<p>" << o["players_per_group"].get<int>() << " built-in players per A/B group combination and skill, " << days
    << " days of play; " << report["players"]["counted"].get<int>() << " players counted, "
    << report["players"]["failed"].size() << " left out (listed at the end). Every figure is what the game's own code "
    << "did. Build " << Esc(run["build_id"].get<std::string>()) << ", content "
    << Esc(run["content_fingerprint"].get<std::string>().substr(0, 16)) << ", seed " << o["seed"].dump() << ".</p>";
  if (!oneCurrency)
    h << "<p><b>No exchange rate was given (--rupiah-per-usd): payouts are in rupiah, ad revenue in US dollars, and "
         "the two are not compared.</b></p>";
  // The designer's table: per profile, skill and tier table, one block of rows per tier id, a row per group.
  std::map<std::string, std::vector<const json*>> byRun;
  std::vector<std::string> order;
  for (const json& g : report["summary"]) {
    const std::string k = g["profile"].get<std::string>() + " players, skill " + g["skill"].get<std::string>() +
                          ", tier table " + g["table"].get<std::string>();
    if (!byRun.count(k)) order.push_back(k);
    byRun[k].push_back(&g);
  }
  const std::vector<int> shareDays = ShareDays(days);
  h << "<h2>Cash-out tiers: who reaches each, when, and with what</h2><p>Groups are written Sign · RedeemNew · "
       "InterAd.</p>"
       "<p>Share of players who cashed each tier out by the day; days, lifetime videos, level and tokens at the first "
       "cash-out of it (median, and the middle half p25&ndash;p75). Days count every player: a player who never got "
       "there is &ldquo;not reached&rdquo;, so a median of &ndash; means fewer than half got there.</p>";
  for (const std::string& k : order) {
    h << "<h3>" << Esc(k) << "</h3><table><tr><th class='l'>tier</th><th class='l'>group</th>"
         "<th class='l'>conditions in this group</th>";
    for (int d : shareDays) h << "<th>by day " << d << "</th>";
    h << "<th>days</th><th>lifetime videos</th><th>level</th><th>tokens</th></tr>";
    // One block of rows per tier id, in the order the tables list them; a row per group that has the tier.
    std::vector<int> ids;
    for (const json* g : byRun[k])
      for (const json& r : (*g)["tiers"])
        if (std::find(ids.begin(), ids.end(), r["tier"].get<int>()) == ids.end()) ids.push_back(r["tier"].get<int>());
    for (int id : ids) {
      std::vector<std::pair<const json*, const json*>> rows;
      for (const json* g : byRun[k])
        for (const json& r : (*g)["tiers"])
          if (r["tier"] == id) rows.push_back({g, &r});
      bool firstRow = true;
      for (auto [g, rp] : rows) {
        const json& r = *rp;
        const bool zero = r["players_reached"].get<int>() == 0;
        h << "<tr class='" << (firstRow ? "sep" : "") << (zero ? " zero" : "") << "'>";
        if (firstRow)
          h << "<td class='l' rowspan='" << rows.size() << "'><b>" << id << "</b><br>Rp" << r["rupiah"].dump() << "<br>"
            << r["tokens_price"].dump() << " tokens</td>";
        h << "<td class='l' style='white-space:nowrap'>" << Esc(GroupShort(*g)) << "</td><td class='l'>" << Esc(LimitsText(r)) << "</td>";
        for (int d : shareDays)
          h << "<td>" << std::round(r["share_reached"]["day_" + std::to_string(d)].get<double>() * 1000) / 10 << " %</td>";
        auto ms = [&](const json& st, bool whole) {
          if (!st.contains("median")) return std::string("&ndash;");
          if (st["median"].is_null() && st["p25"].is_null()) return std::string("not reached");
          return Num(st["median"], whole) + " <small>(" + Num(st["p25"], whole) + "&ndash;" + Num(st["p75"], whole) +
                 ")</small>";
        };
        h << "<td>" << ms(r["days_to_first"], false) << "</td><td>" << ms(r["at_first_cashout"]["videos_total"], false)
          << "</td><td>" << ms(r["at_first_cashout"]["level"], false) << "</td><td>"
          << ms(r["at_first_cashout"]["tokens"], true) << "</td></tr>";
        firstRow = false;
      }
    }
    h << "</table>";
  }
  h << "<h2>What holds players back from the next tier</h2><p>At the end of each player-day, the lowest tier still "
       "available and its first unmet condition, as the game's rules check them; share of player-days.</p><table><tr>"
       "<th class='l'>players</th><th class='l'>group</th><th class='l'>most often (share of player-days)</th></tr>";
  for (const std::string& k : order)
    for (const json* g : byRun[k]) {
      h << "<tr><td class='l'>" << Esc(k) << "</td><td class='l'>" << Esc(GroupName(*g)) << "</td><td class='l'>";
      int shown = 0;
      for (const json& b : (*g)["blocked_by"])
        if (shown++ < 3)
          h << Esc(b["holds_back"].get<std::string>()) << " " << std::round(b["share"].get<double>() * 1000) / 10
            << " %; ";
      h << "</td></tr>";
    }
  h << "</table><h2>Money per player over the run</h2><p>Means per player. Ad revenue at half, once and twice the "
       "revenue per impression (rewarded "
    << o["reward_revenue_usd"].dump() << " US dollars, interstitial " << o["inter_revenue_usd"].dump() << ")"
    << (oneCurrency ? ", in rupiah at " + o["rupiah_per_usd"].dump() + " rupiah per US dollar" : std::string())
    << ".</p><table><tr><th class='l'>players</th><th class='l'>group</th><th>rewarded</th><th>interstitials</th>"
       "<th>paid out (Rp)</th>";
  for (const char* f : {"½×", "1×", "2×"})
    h << "<th>revenue " << f << (oneCurrency ? " (Rp)" : " (USD)") << "</th>" << (oneCurrency ? "<th>margin (Rp)</th>" : "");
  h << "</tr>";
  for (const std::string& k : order)
    for (const json* g : byRun[k]) {
      const json& m = (*g)["money"];
      h << "<tr><td class='l'>" << Esc(k) << "</td><td class='l'>" << Esc(GroupName(*g)) << "</td><td>"
        << Num(m["rewarded_impressions_per_player"]) << "</td><td>" << Num(m["interstitial_impressions_per_player"])
        << "</td><td>" << Num(m["rupiah_paid_per_player"]) << "</td>";
      for (const char* f : {"revenue_half", "revenue_base", "revenue_double"}) {
        if (oneCurrency)
          h << "<td>" << Num(m[f]["ad_revenue_rupiah_per_player"]) << "</td><td>" << Num(m[f]["margin_rupiah_per_player"])
            << "</td>";
        else
          h << "<td>" << Num(m[f]["ad_revenue_usd_per_player"]) << "</td>";
      }
      h << "</tr>";
    }
  h << "</table><h2>Day by day</h2><p>Medians over the players of each group. Colour: the A/B groups; dashes: the "
       "tier table (solid: the game's, dashed: the what-if).</p>";
  std::map<std::string, int> tableDash;
  for (const json& t : run["tables"]) tableDash[t["name"].get<std::string>()] = static_cast<int>(tableDash.size());
  std::set<std::string> skillsProfiles;
  for (const std::string& k : order) {
    const json& g0 = *byRun[k][0];
    const std::string sp = g0["profile"].get<std::string>() + " players, skill " + g0["skill"].get<std::string>();
    if (!skillsProfiles.insert(sp).second) continue;
    std::vector<Line> money, cash;
    for (const std::string& k2 : order)
      for (const json* g : byRun[k2]) {
        if ((*g)["profile"] != g0["profile"] || (*g)["skill"] != g0["skill"]) continue;
        const int colour = ((*g)["Sign"] == "B" ? 4 : 0) + ((*g)["RedeemNew"] == "B" ? 2 : 0) + ((*g)["InterAd"] == "B");
        const int dash = tableDash[(*g)["table"].get<std::string>()];
        const std::string name = GroupName(*g) + (tableDash.size() > 1 ? " · " + (*g)["table"].get<std::string>() : "");
        std::vector<double> paid, rev, bal;
        for (const json& d : (*g)["per_day_median"]) {
          auto v = [&](const char* f) { return d[f].is_number() ? d[f].get<double>() : NAN; };
          paid.push_back(v("rupiah_paid_cumulative"));
          rev.push_back(v("ad_revenue_usd_cumulative") * (oneCurrency ? o["rupiah_per_usd"].get<double>() : 1.0));
          bal.push_back(v("cash"));
        }
        if (oneCurrency) {
          money.push_back({name + " paid", paid, colour, dash});
          money.push_back({name + " revenue", rev, colour, dash + 2});
        } else {
          money.push_back({name, paid, colour, dash});
          cash.push_back({name + " revenue", rev, colour, dash});  // drawn on its own chart below
        }
        cash.push_back({name, bal, colour, dash});
      }
    if (oneCurrency) {
      h << LineChart(sp + ": paid out and ad revenue per player (revenue dotted)", "rupiah, cumulative", days, money);
      std::vector<Line> paidOnly;
      for (const Line& l : money)
        if (l.dash < 2) paidOnly.push_back(l);
      h << LineChart(sp + ": rupiah paid out per player", "rupiah, cumulative", days, paidOnly);
    } else {
      std::vector<Line> rev, bal;
      for (const Line& l : cash) (l.name.size() > 8 && l.name.substr(l.name.size() - 8) == " revenue" ? rev : bal).push_back(l);
      cash = bal;
      h << LineChart(sp + ": rupiah paid out per player", "rupiah, cumulative", days, money);
      h << LineChart(sp + ": ad revenue per player", "US dollars, cumulative", days, rev);
    }
    h << LineChart(sp + ": cash balance at the end of the day", "cash balance", days, cash,
                   100, "100: the cash balance's cash-out threshold");
  }
  h << "<h2>Players left out</h2>";
  if (report["players"]["failed"].empty()) h << "<p>None.</p>";
  else {
    h << "<ul>";
    for (const json& f : report["players"]["failed"])
      h << "<li>player " << f["id"].dump() << " (" << Esc(f["profile"].get<std::string>() + ", " +
                                                           f["skill"].get<std::string>() + ", " + GroupName(f))
        << "): " << Esc(f["failure"].get<std::string>()) << "</li>";
    h << "</ul>";
  }
  h << "</body></html>\n";
  return h.str();
}

}  // namespace

bool Merge(const std::vector<std::string>& dirs, const std::string& out, int& failedCount, std::string& error) {
  // An earlier report in `out` never survives a merge that fails.
  for (const char* f : {"economy.json", "economy.html"}) std::remove((out + "/" + f).c_str());
  std::vector<std::unique_ptr<Shard>> shards;
  for (const std::string& d : dirs) {
    auto s = std::make_unique<Shard>();
    s->path = d + "/" + kRecordsFile;
    s->in.open(s->path);
    if (!s->in) return error = s->path + " cannot be read", false;
    if (!s->ReadLine(error)) return false;
    if (s->next.value("type", "") != "run" || !s->next.contains("run") || !s->next.contains("shard"))
      return error = s->path + ": does not begin with a \"run\" line", false;
    s->run = s->next["run"];
    s->k = s->next["shard"][0].get<int>();
    s->n = s->next["shard"][1].get<int>();
    if (!s->ReadLine(error)) return false;
    shards.push_back(std::move(s));
  }
  if (shards.empty()) return error = "no shard folders given", false;
  std::set<int> seen;
  for (const auto& s : shards) {
    if (s->run != shards[0]->run)
      return error = s->path + " is a shard of another run than " + shards[0]->path + " (options, build or content differ)",
             false;
    if (s->n != shards[0]->n) return error = s->path + " splits the run in another number of shards", false;
    if (!seen.insert(s->k).second) return error = "shard " + std::to_string(s->k) + " is given twice", false;
  }
  for (int k = 1; k <= shards[0]->n; ++k)
    if (!seen.count(k))
      return error = "shard " + std::to_string(k) + " of " + std::to_string(shards[0]->n) + " is missing", false;
  const json run = shards[0]->run;
  const int days = run["options"]["days"].get<int>();
  const double rewardUsd = run["options"]["reward_revenue_usd"].get<double>();
  const double interUsd = run["options"]["inter_revenue_usd"].get<double>();

  std::ofstream daysCsv(out + "/player_days.csv"), cashCsv(out + "/cashouts.csv");
  if (!daysCsv || !cashCsv) return error = "cannot write the CSV files in " + out, false;
  daysCsv << "player";
  for (const char* c : kPlayerColumns) daysCsv << "," << c;
  daysCsv << ",day";
  for (const char* c : kDayColumns) daysCsv << "," << c;
  daysCsv << "\n";
  cashCsv << "player";
  for (const char* c : kPlayerColumns) cashCsv << "," << c;
  cashCsv << ",tier,rupiah,day,time,videos_total,level,tokens\n";

  std::map<std::string, Group> groups;
  std::vector<std::string> order;
  json failed = json::array();
  int counted = 0, lastId = -1;
  for (;;) {
    // The shard whose next player has the lowest id: the players come out in id order.
    Shard* best = nullptr;
    for (const auto& s : shards)
      if (!s->ended && !s->next.is_null() &&
          (!best || s->next.value("id", 0) < best->next.value("id", 0)))
        best = s.get();
    if (!best) break;
    PlayerRecords p;
    if (!ReadPlayer(*best, p, error)) return false;
    const int id = p.player["id"].get<int>();
    if (id <= lastId) return error = best->path + ": player " + std::to_string(id) + " out of order or twice", false;
    lastId = id;
    const std::string key = KeyOf(p.player);
    auto [it, fresh] = groups.try_emplace(key);
    Group& g = it->second;
    if (fresh) {
      order.push_back(key);
      g.key = {{"profile", p.player["profile"]}, {"skill", p.player["skill"]}, {"table", p.player["table"]},
               {"Sign", p.player["Sign"]},       {"RedeemNew", p.player["RedeemNew"]}, {"InterAd", p.player["InterAd"]}};
      for (const json& t : run["tables"])
        if (t["name"] == p.player["table"]) g.tiers = t[p.player["RedeemNew"].get<std::string>()];
      g.perDay.resize(days);
    }
    if (p.player.contains("failure")) {
      ++g.failed;
      json f = g.key;
      f["id"] = id;
      f["failure"] = p.player["failure"];
      failed.push_back(f);
      continue;
    }
    ++counted;
    AddPlayer(g, p, days, rewardUsd, interUsd);
    std::string prefix = std::to_string(id);
    for (const char* c : kPlayerColumns) prefix += "," + Csv(p.player[c]);
    for (const json& d : p.days) {
      daysCsv << prefix << "," << d["day"].get<int>();
      for (const char* c : kDayColumns) {
        json v = d.contains(c) ? d[c] : json();
        if (std::string(c) == "ad_revenue_usd")
          v = std::round((d.value("rewarded_shown", 0.0) * rewardUsd + d.value("interstitials_shown", 0.0) * interUsd) *
                         1e6) / 1e6;
        daysCsv << "," << Csv(v);
      }
      daysCsv << "\n";
    }
    for (const json& c : p.cashouts)
      cashCsv << prefix << "," << c["tier"] << "," << c["rupiah"] << "," << c["day"] << "," << c["time"] << ","
              << c["videos"] << "," << c["level"] << "," << c["tokens"] << "\n";
  }
  json report;
  report["inputs"] = run;
  report["players"] = {{"total", run["players_total"]}, {"counted", counted}, {"failed", failed}};
  json summary = json::array();
  for (const std::string& k : order) summary.push_back(Summarise(groups[k], run));
  report["summary"] = summary;
  std::ofstream(out + "/economy.json") << report.dump(1) << "\n";
  std::ofstream(out + "/economy.html") << Page(report);
  failedCount = static_cast<int>(failed.size());
  if (counted + failedCount != run["players_total"].get<int>())
    return error = "the shards hold " + std::to_string(counted + failedCount) + " players of " +
                   run["players_total"].dump(),
           false;
  return true;
}

}  // namespace economy
