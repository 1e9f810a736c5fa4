// GameTools: the shared static helpers every feature draws on.
//
// Sections:
//   random   the chance test, uniform integers, the weighted table pick, the random cycle, arc overlap
//   time     Unix time, the UTC+8 day stamp that keys every daily counter, day differences, countdowns
//   numbers  the Indonesian number formats players see ("." groups thousands, "," marks decimals)
//   delays   one-shot delayed calls in scaled or real time
//
// Draws seeded "from the crypto source" make a fresh generator per call from GetRandomSeed(), so
// successive draws are independent and cannot be replayed; the random cycle draws from the engine's
// generator. "Now" is always engine::Clock; nothing here depends on the machine's locale or time zone.
// Random, time and number helpers are safe from any thread; the delays are main-thread only.
#pragma once
#include <algorithm>
#include <concepts>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/random/Random.h"

// An entry of a weighted table: anything with an integer `Weight` (RandomObject and its derived types).
template <class T>
concept WeightedEntry = requires(const T& e) {
  { e.Weight } -> std::convertible_to<int>;
};

class GameTools {
 public:
  // ---- random ----

  // Every crypto-seeded draw: 4 bytes of the OS CSPRNG as a little-endian signed 32-bit integer.
  static int32_t GetRandomSeed();
  // Uniform integer from min to max, both inclusive (max == min - 1 yields min). Requires max >= min - 1.
  static int GetRandomByTween(int min, int max);
  // Chance test: true when pr == max (no draw); otherwise draws r in [1, max] and returns r < pr, so
  // GetRandomResult(50, 100) is true 49 times in 100. Callers write their odds in this form.
  static bool GetRandomResult(float pr, int max);
  // Weighted pick of `count` distinct entries (callers ask for 1 and take element 0). A count <= 0 or
  // >= the table size returns the table unchanged. Entries of weight 0 never win; the pick favours the
  // heavier entry more than proportionally (weights 90/10: the lighter wins about 2 times in 100).
  template <WeightedEntry T>
  static std::vector<T> GetRandomList(const std::vector<T>& list, int count);
  // Random cyclic permutation in place: every element moves (one element: unchanged). Requires n >= 1.
  static void GetDisorderBytes(std::span<int> byt);
  // Rim arcs: true when the open intervals (left1, right1) and (left2, right2) overlap; touching is not.
  static bool IsOverlap(int left1, int right1, int left2, int right2);

  // ---- time ----

  // Current Unix time in whole seconds, rounded down.
  static int64_t GetCurrentTimestamp();
  // Current Unix time in seconds (bflag) or milliseconds, rounded to the nearest unit (halves to even).
  static int64_t GetTimeStamp(bool bflag = true);
  // The day stamp: Unix time of the most recent 16:00 UTC (midnight UTC+8) of GameNow(). Daily keys
  // append it.
  static int64_t GetTimeStampStart();
  // The time days are counted by: the wall clock, or the latest time the game has seen ("latest_wall_time",
  // kept with the store) when the clock reads earlier. A clock set back so counts as the latest day seen,
  // and nothing daily is paid twice; a clock set forward brings that day early, and it stays.
  static int64_t GameNow();
  // Start-up and once a second of play: when the clock has reached a later UTC+8 day than the latest
  // seen, keeps the clock as the latest and (except the first time ever) dispatches DayChanged, so every
  // daily allowance reopens as a restart would. True when it dispatched.
  static bool WatchDay();
  static constexpr const char* kLatestTimeKey = "latest_wall_time";
  // The day stamp of any Unix time `t` (the same reduction GetTimeStampStart applies to now).
  static int64_t DayStampOf(int64_t t);
  // Whole UTC+8 days from the day of tp1 to the day of tp2 (same day: 0; negative when tp2 is earlier).
  static int64_t GetTimesDtDays(int64_t tp1, int64_t tp2);
  // Countdown text: minutes and seconds, each at least two digits ("01:15"; 6000 s is "100:00").
  static std::string TimeFormat2Power(int64_t dt);

  // ---- numbers ----

  // Whole number rounded half away from zero, "." between groups of three ("1.234.567", "-1.500").
  static std::string FormatIndNum(int32_t num);
  static std::string FormatIndNum(int64_t num);
  // A float keeps its first 7 significant digits before rounding.
  static std::string FormatIndNum(float num);
  // Shortest form with at most 7 significant digits, "," as decimal separator ("12,5", "0,05", "3");
  // below 0.0001 or from 10^7 up in exponent form ("1E-05").
  static std::string FormatIndFloat(float num);

  // ---- delays (main thread) ----

  // Runs `action` once after `delay` seconds of scaled game time. Nothing cancels it; it survives scenes.
  static void DelayDoTweenNoUpdateAction(std::function<void()> action, float delay);
  // Same in real time: it keeps counting while the time scale is 0.
  static void DelayDoTweenUpdateAction(std::function<void()> action, float delay);
};

template <WeightedEntry T>
std::vector<T> GameTools::GetRandomList(const std::vector<T>& list, int count) {
  if (count <= 0 || count >= static_cast<int>(list.size())) return list;
  struct Keyed {
    int64_t key;
    uint32_t tie;  // equal keys fall in random order, so equal weights get equal odds
    size_t index;
  };
  std::vector<Keyed> kept;
  int64_t sum = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].Weight == 0) continue;
    kept.push_back({0, 0, i});
    sum += list[i].Weight;
  }
  // The weight sum is a table property; negative weights are a content error the tables never hold.
  engine::EngineGenerator gen(static_cast<uint32_t>(GetRandomSeed()));
  for (Keyed& k : kept) {
    const int64_t u = sum > 0 ? gen.Range(0, static_cast<int32_t>(sum)) : 0;
    k.key = list[k.index].Weight + u + 1;
    k.tie = gen.NextU32();
  }
  std::stable_sort(kept.begin(), kept.end(), [](const Keyed& a, const Keyed& b) {
    return a.key != b.key ? a.key > b.key : a.tie < b.tie;
  });
  std::vector<T> out;
  for (size_t i = 0; i < kept.size() && static_cast<int>(out.size()) < count; ++i) out.push_back(list[kept[i].index]);
  return out;
}
