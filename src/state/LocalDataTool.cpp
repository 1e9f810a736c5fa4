#include "state/LocalDataTool.h"

#include <mutex>
#include <set>

#include "engine/core/Log.h"
#include "engine/store/PlayerPrefs.h"

using engine::PlayerPrefs;

namespace {

// The fixed list keeps the result independent of the locale. NUL counts as blank, so text padded
// with zero bytes still parses.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == '\0'; }

// Compares the half-open range [from, to) of s with word. Only the letters of s are lowered, so
// word must be given in lower case or no text can match it.
bool EqualsNoCase(const std::string& s, size_t from, size_t to, const char* word) {
  size_t n = 0;
  for (; word[n]; ++n) {
    if (from + n >= to) return false;
    char c = s[from + n];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != word[n]) return false;
  }
  // word has run out here, so the range must end as well: "trues" matches four letters but leaves
  // one over, and is rejected.
  return from + n == to;
}

// Element counts come from the store; a negative one (a damaged store) reads as no elements.
int32_t CountOf(const std::string& countKey) {
  int32_t n = PlayerPrefs::GetInt(countKey, 0);
  return n < 0 ? 0 : n;
}

// A count is trusted only as far as elements are stored: arrays are written elements first, count last,
// so the element just below the count exists. A count past it (or past any sane size) is a damaged store:
// the array reads as its default, with one line per key for the run. (A lost element in the middle
// still reads as the element default.)
constexpr int32_t kMaxArray = 1 << 20;

bool ElementsStored(const std::string& base, int32_t n) {
  // Testing 0 first keeps n - 1 from forming a key that ends in -1. For n = 3 only base + "2" is
  // looked up.
  return n == 0 || (n <= kMaxArray && PlayerPrefs::HasKey(base + std::to_string(n - 1)));
}

void NoteDamagedArray(const std::string& base, int32_t n) {
  // static: a lock or flag shared by the threads; it holds no game state
  static std::mutex mu;
  static std::set<std::string> warned;
  {
    // Reads may come from several threads, so the set changes under the lock, and the inner block
    // releases it before the log call. insert reports false for a key it already holds, which ends
    // a repeat.
    std::lock_guard<std::mutex> lock(mu);
    if (!warned.insert(base).second) return;
  }
  engine::Log::Warn("LocalDataTool: '" + base + "' counts " + std::to_string(n) +
                    " elements but not all are stored; the array reads as its default");
}

// The count of a stored array, or -1 when the store is damaged.
int32_t CheckedCount(const std::string& base) {
  // CountOf has already turned a negative count into 0, so -1 is free to serve as the damage mark.
  const int32_t n = CountOf(base);
  if (ElementsStored(base, n)) return n;
  NoteDamagedArray(base, n);
  return -1;
}

// The caller's write picks the store type for one element. SetIntArray("a", {7, 8}) gives
// aIntArray0 = 7, aIntArray1 = 8 and then aIntArray = 2.
template <class T, class Write>
void WriteArray(const std::string& base, const std::vector<T>& values, Write write) {
  for (size_t i = 0; i < values.size(); ++i) write(base + std::to_string(i), values[i]);
  PlayerPrefs::SetInt(base, static_cast<int32_t>(values.size()));
}

}  // namespace

// Trims by moving two indexes, without copying: " True " is compared as the range 1 to 5. *out is
// written only on success, so a caller's preset value survives a failed parse.
bool LocalDataTool::ParseBool(const std::string& text, bool* out) {
  size_t b = 0, e = text.size();
  while (b < e && IsBlank(text[b])) ++b;
  while (e > b && IsBlank(text[e - 1])) --e;
  if (EqualsNoCase(text, b, e, "true")) {
    *out = true;
    return true;
  }
  if (EqualsNoCase(text, b, e, "false")) {
    *out = false;
    return true;
  }
  return false;
}

void LocalDataTool::SetBool(const std::string& key, bool value) {
  // The suffix gives the flag a row of its own, so an int stored under the same key does not
  // collide with it.
  PlayerPrefs::SetString(key + "Bool", value ? "True" : "False");
}

bool LocalDataTool::GetBool(const std::string& key) {
  bool v = false;
  // Text that is not a boolean reads as false; callers read flags in per-frame code, so no log here.
  if (!ParseBool(PlayerPrefs::GetString(key + "Bool", ""), &v)) return false;
  return v;
}

void LocalDataTool::SetInt(const std::string& key, int32_t value) { PlayerPrefs::SetInt(key, value); }

int32_t LocalDataTool::GetInt(const std::string& key, int32_t dft) {
  // Presence decides, not the value: a stored 0 comes back as 0 and not as dft.
  if (!PlayerPrefs::HasKey(key)) return dft;
  return PlayerPrefs::GetInt(key, dft);
}

void LocalDataTool::SetFloat(const std::string& key, float value) { PlayerPrefs::SetFloat(key, value); }
float LocalDataTool::GetFloat(const std::string& key) { return PlayerPrefs::GetFloat(key, 0.0f); }

void LocalDataTool::SetString(const std::string& key, const std::string& value) {
  PlayerPrefs::SetString(key, value);
}
std::string LocalDataTool::GetString(const std::string& key) { return PlayerPrefs::GetString(key, ""); }

void LocalDataTool::SetIntArray(const std::string& key, const std::vector<int32_t>& values) {
  WriteArray(key + "IntArray", values, [](const std::string& k, int32_t v) { PlayerPrefs::SetInt(k, v); });
}

std::vector<int32_t> LocalDataTool::GetIntArray(const std::string& key) {
  const std::string base = key + "IntArray";
  const int32_t n = CheckedCount(base);
  // Only the damage mark needs an exit; a count of 0 goes on and yields an empty vector by itself.
  if (n < 0) return {};
  std::vector<int32_t> out(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) out[i] = PlayerPrefs::GetInt(base + std::to_string(i), 0);
  return out;
}

void LocalDataTool::SetFloatArray(const std::string& key, const std::vector<float>& values) {
  WriteArray(key + "FloatArray", values, [](const std::string& k, float v) { PlayerPrefs::SetFloat(k, v); });
}

std::vector<float> LocalDataTool::GetFloatArray(const std::string& key) {
  const std::string base = key + "FloatArray";
  const int32_t n = CheckedCount(base);
  // Covers both 0 and the damage mark, so the result has at least one element and index 0 can be
  // read. An empty array that was stored therefore comes back with one element.
  if (n <= 0) return {0.0f};
  std::vector<float> out(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) out[i] = PlayerPrefs::GetFloat(base + std::to_string(i), 0.0f);
  return out;
}

void LocalDataTool::SetStringArray(const std::string& key, const std::vector<std::string>& values) {
  WriteArray(key + "StringArray", values,
             [](const std::string& k, const std::string& v) { PlayerPrefs::SetString(k, v); });
}

std::vector<std::string> LocalDataTool::GetStringArray(const std::string& key) {
  const std::string base = key + "StringArray";
  const int32_t n = CheckedCount(base);
  if (n <= 0) return {std::string()};
  std::vector<std::string> out(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) out[i] = PlayerPrefs::GetString(base + std::to_string(i), "");
  return out;
}

void LocalDataTool::SetVector2(const std::string& key, engine::Vec2 v) {
  PlayerPrefs::SetFloat(key + "Vector2X", v.x);
  PlayerPrefs::SetFloat(key + "Vector2Y", v.y);
}

engine::Vec2 LocalDataTool::GetVector2(const std::string& key) {
  return {PlayerPrefs::GetFloat(key + "Vector2X", 0.0f), PlayerPrefs::GetFloat(key + "Vector2Y", 0.0f)};
}

// The suffixes differ from those of Vector2, so one key can hold both kinds at once.
void LocalDataTool::SetVector3(const std::string& key, engine::Vec3 v) {
  PlayerPrefs::SetFloat(key + "Vector3X", v.x);
  PlayerPrefs::SetFloat(key + "Vector3Y", v.y);
  PlayerPrefs::SetFloat(key + "Vector3Z", v.z);
}

engine::Vec3 LocalDataTool::GetVector3(const std::string& key) {
  return {PlayerPrefs::GetFloat(key + "Vector3X", 0.0f), PlayerPrefs::GetFloat(key + "Vector3Y", 0.0f),
          PlayerPrefs::GetFloat(key + "Vector3Z", 0.0f)};
}

void LocalDataTool::SetQuaternion(const std::string& key, engine::Quat q) {
  PlayerPrefs::SetFloat(key + "QuaternionX", q.x);
  PlayerPrefs::SetFloat(key + "QuaternionY", q.y);
  PlayerPrefs::SetFloat(key + "QuaternionZ", q.z);
  PlayerPrefs::SetFloat(key + "QuaternionW", q.w);
}

// An absent rotation reads as (0, 0, 0, 0) and not as the identity (0, 0, 0, 1), so a caller that
// needs a valid rotation must handle that case.
engine::Quat LocalDataTool::GetQuaternion(const std::string& key) {
  return {PlayerPrefs::GetFloat(key + "QuaternionX", 0.0f), PlayerPrefs::GetFloat(key + "QuaternionY", 0.0f),
          PlayerPrefs::GetFloat(key + "QuaternionZ", 0.0f), PlayerPrefs::GetFloat(key + "QuaternionW", 0.0f)};
}
