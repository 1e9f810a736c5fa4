// GameTools: random draws, time and number formats. The delays live in GameToolsDelay.cpp.
#include "foundation/GameTools.h"

#include <cassert>
#include <charconv>
#include <climits>
#include <cmath>
#include <string>
#include <optional>

#include "engine/store/PlayerPrefs.h"
#include "engine/time/Clock.h"
#include "foundation/EventCenter.h"
#include "foundation/EventConst.h"

namespace {

constexpr int64_t kDay = 86400;
constexpr int64_t kUtc8 = 28800;

std::string Grouped(const std::string& digits, bool negative) {
  std::string out;
  if (negative) out += '-';
  const size_t n = digits.size();
  for (size_t i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += '.';
    out += digits[i];
  }
  return out;
}

std::string MagnitudeDigits(uint64_t m) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, m);
  return std::string(buf, r.ptr);
}

// A finite float as its decimal digits and exponent: value = 0.d1d2... * 10^(exp + 1), i.e. d1 is the
// digit of 10^exp. `precision` 0 asks for the shortest digits that read back as the same float.
struct Decimal {
  bool negative = false;
  std::string digits;  // no leading zeros; "0" for zero
  int exp = 0;
};

Decimal ToDecimal(float v, int significant) {
  char buf[64];
  std::to_chars_result r = significant > 0
                               ? std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, significant - 1)
                               : std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string s(buf, r.ptr);  // "-d.ddde+XX"
  Decimal d;
  size_t i = 0;
  if (s[i] == '-') {
    d.negative = true;
    ++i;
  }
  const size_t e = s.find('e');
  for (; i < e; ++i)
    if (s[i] != '.') d.digits += s[i];
  d.exp = std::stoi(s.substr(e + 1));
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

// Adds one to a string of decimal digits.
void Increment(std::string& digits) {
  for (size_t i = digits.size(); i-- > 0;) {
    if (digits[i] == '9') {
      digits[i] = '0';
    } else {
      ++digits[i];
      return;
    }
  }
  digits.insert(digits.begin(), '1');
}

}  // namespace

// ---- random ----

int32_t GameTools::GetRandomSeed() { return static_cast<int32_t>(engine::Random::Crypto().NextU32()); }

int GameTools::GetRandomByTween(int min, int max) {
  assert(max >= min - 1 && max < INT_MAX && "GetRandomByTween needs max >= min - 1");
  engine::EngineGenerator gen(static_cast<uint32_t>(GetRandomSeed()));
  return gen.Range(min, max + 1);
}

bool GameTools::GetRandomResult(float pr, int max) {
  if (pr == static_cast<float>(max)) return true;
  engine::EngineGenerator gen(static_cast<uint32_t>(GetRandomSeed()));
  const int r = gen.Range(1, max + 1);
  return static_cast<float>(r) < pr;
}

void GameTools::GetDisorderBytes(std::span<int> byt) {
  assert(!byt.empty() && "GetDisorderBytes needs at least one element");
  const int n = static_cast<int>(byt.size());
  engine::RandomSource& gen = engine::Random::Engine();
  // Sattolo's walk: swapping i - 1 only with a later slot closes one cycle through every element.
  for (int i = 1; i < n; ++i) {
    const int j = gen.Range(i, n);
    std::swap(byt[i - 1], byt[j]);
  }
}

bool GameTools::IsOverlap(int left1, int right1, int left2, int right2) { return left1 < right2 && left2 < right1; }

// ---- time ----

int64_t GameTools::GetCurrentTimestamp() { return engine::Clock::UnixSeconds(); }

int64_t GameTools::GetTimeStamp(bool bflag) {
  const int64_t ms = engine::Clock::UnixMillis();
  if (!bflag) return ms;
  int64_t s = ms / 1000, rem = ms % 1000;
  if (rem < 0) {
    rem += 1000;
    --s;
  }
  if (rem > 500 || (rem == 500 && (s & 1) != 0)) ++s;
  return s;
}

int64_t GameTools::DayStampOf(int64_t t) {
  // The remainder truncates toward zero as the day keys always have; before 1970-01-01 16:00 UTC the
  // difference is negative and is taken positive, which keeps every stamp a plain decimal.
  int64_t d = t - (t + kUtc8) % kDay;
  return d < 0 ? -d : d;
}

namespace {
// The latest wall time seen, or none (never stored, or unreadable text).
std::optional<int64_t> LatestSeen() {
  const std::string text = engine::PlayerPrefs::GetString(GameTools::kLatestTimeKey, "");
  int64_t v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
  return v;
}
// The UTC+8 day number of `t`, floored, so it keeps order before 1970 too (the day stamp does not).
int64_t DayIndex(int64_t t) {
  constexpr int64_t day = 86400, utc8 = 8 * 3600;
  const int64_t x = t + utc8;
  return x / day - (x % day < 0 ? 1 : 0);
}
}  // namespace

int64_t GameTools::GameNow() {
  const int64_t now = GetCurrentTimestamp();
  const auto latest = LatestSeen();
  return latest && *latest > now ? *latest : now;
}

int64_t GameTools::GetTimeStampStart() { return DayStampOf(GameNow()); }

bool GameTools::WatchDay() {
  const int64_t now = GetCurrentTimestamp();
  const auto latest = LatestSeen();
  // Only a later day is written: the same day needs nothing, and an earlier clock counts as the latest.
  if (latest && DayIndex(now) <= DayIndex(*latest)) return false;
  engine::PlayerPrefs::SetString(kLatestTimeKey, std::to_string(now));
  if (!latest) return false;
  EventCenter::Get(GameElement::Default).Dispatch(EventConst::DayChanged);
  return true;
}

int64_t GameTools::GetTimesDtDays(int64_t tp1, int64_t tp2) { return (DayStampOf(tp2) - DayStampOf(tp1)) / kDay; }

std::string GameTools::TimeFormat2Power(int64_t dt) {
  auto two = [](int64_t v) {
    std::string s = std::to_string(v);
    if (s.size() < 2) s.insert(s.begin(), 2 - s.size(), '0');
    return s;
  };
  return two(dt / 60) + ":" + two(dt % 60);
}

// ---- numbers ----

std::string GameTools::FormatIndNum(int32_t num) { return FormatIndNum(static_cast<int64_t>(num)); }

std::string GameTools::FormatIndNum(int64_t num) {
  const bool neg = num < 0;
  const uint64_t m = neg ? 0 - static_cast<uint64_t>(num) : static_cast<uint64_t>(num);
  return Grouped(MagnitudeDigits(m), neg);
}

std::string GameTools::FormatIndNum(float num) {
  if (std::isnan(num)) return "NaN";
  if (std::isinf(num)) return num < 0 ? "-Infinity" : "Infinity";
  const Decimal d = ToDecimal(num, 7);
  // Whole part: the digits of 10^exp .. 10^0; the first dropped digit decides the rounding.
  std::string whole;
  char firstDropped = '0';
  if (d.exp >= 0) {
    const size_t keep = static_cast<size_t>(d.exp) + 1;
    whole = d.digits.substr(0, std::min(keep, d.digits.size()));
    if (whole.size() < keep) whole.append(keep - whole.size(), '0');
    if (d.digits.size() > keep) firstDropped = d.digits[keep];
  } else {
    whole = "0";
    if (d.exp == -1) firstDropped = d.digits[0];
  }
  if (firstDropped >= '5') Increment(whole);  // halves away from zero: the magnitude rounds up
  const bool zero = whole.find_first_not_of('0') == std::string::npos;
  if (zero) whole = "0";
  return Grouped(whole, d.negative && !zero);
}

std::string GameTools::FormatIndFloat(float num) {
  if (std::isnan(num)) return "NaN";
  if (std::isinf(num)) return num < 0 ? "-Infinity" : "Infinity";
  if (num == 0.0f) return "0";
  Decimal d = ToDecimal(num, 0);
  if (d.digits.size() > 7) d = ToDecimal(num, 7);
  std::string out = d.negative ? "-" : "";
  if (d.exp > -5 && d.exp < 7) {
    if (d.exp < 0) {
      out += "0,";
      out.append(static_cast<size_t>(-d.exp - 1), '0');
      out += d.digits;
    } else {
      const size_t intLen = static_cast<size_t>(d.exp) + 1;
      std::string digits = d.digits;
      if (digits.size() < intLen) digits.append(intLen - digits.size(), '0');
      out += digits.substr(0, intLen);
      if (digits.size() > intLen) out += "," + digits.substr(intLen);
    }
    return out;
  }
  out += d.digits.substr(0, 1);
  if (d.digits.size() > 1) out += "," + d.digits.substr(1);
  const int e = d.exp < 0 ? -d.exp : d.exp;
  out += d.exp < 0 ? "E-" : "E+";
  if (e < 10) out += '0';
  out += std::to_string(e);
  return out;
}
