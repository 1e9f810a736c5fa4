/*
 * Answers typed lookups by key from a JSON object in memory, with a prefixed environment variable
 * taking precedence over it. Load, Set and SetValue change the object under one mutex; Lookup
 * copies a value out under that mutex, so the getters convert it unlocked. A scalar getter returns
 * the caller's default silently when the key is absent, and after a logged error when the value
 * has the wrong type.
 */
#include "engine/core/Settings.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>

#include "engine/core/Log.h"

namespace engine {
namespace {
std::mutex g_mu;
nlohmann::json& Root() {
  static nlohmann::json j = nlohmann::json::object();
  return j;
}

// Where a value came from: the environment (always text) or the file (any JSON).
struct Raw {
  bool fromEnv = false;
  std::string env;       // the variable's text
  nlohmann::json file;   // null when absent
  bool present() const { return fromEnv || !file.is_null(); }
};

// The environment is read on every call and also wins over values from SetValue. The key's case is
// kept: "port" reads VOSTREL_port. A variable set to empty text still counts as present.
Raw Lookup(const std::string& key) {
  Raw r;
  std::string env = "VOSTREL_" + key;
  if (const char* v = std::getenv(env.c_str())) {
    r.fromEnv = true;
    r.env = v;
    return r;
  }
  std::lock_guard<std::mutex> lock(g_mu);
  auto it = Root().find(key);
  // A JSON null stored under the key looks the same as an absent key.
  if (it != Root().end()) r.file = *it;
  return r;
}

// One line per key and run for a value of the wrong type; the default is used instead.
void WrongType(const std::string& key, const Raw& r, const char* wanted) {
  static std::mutex mu;
  static std::set<std::string> told;
  {
    std::lock_guard<std::mutex> lock(mu);
    // Only the key is remembered, so a second bad value for it stays silent even if it comes from
    // the other source.
    if (!told.insert(key).second) return;
  }
  // The value itself is not shown: it may be a secret.
  Log::Error("settings: " + key + (r.fromEnv ? " (from VOSTREL_" + key + ")" : std::string()) + " is not " +
             wanted + "; its default is used");
}

// The whole text must be consumed: "12" and "+12" pass, while "12px", " 12" and out-of-range
// numbers fail. from_chars takes no leading plus, hence the skip. *out may be changed even on
// failure, as "12px" stores 12, so use it only after true.
bool ParseWholeInt(const std::string& t, int64_t* out) {
  if (t.empty()) return false;
  const char* b = t.data() + (t[0] == '+' ? 1 : 0);
  auto res = std::from_chars(b, t.data() + t.size(), *out);
  return res.ec == std::errc() && res.ptr == t.data() + t.size();
}

bool ParseNumber(const std::string& t, double* out) {
  if (t.empty()) return false;
  const char* b = t.data() + (t[0] == '+' ? 1 : 0);
  auto res = std::from_chars(b, t.data() + t.size(), *out);
  // from_chars accepts "inf" and "nan"; the finite check turns them away.
  return res.ec == std::errc() && res.ptr == t.data() + t.size() && std::isfinite(*out);
}

bool ParseBoolText(const std::string& t, bool* out) {
  // The comma expression stores the value and then returns true for "recognised". Other spellings
  // such as "yes" or "TRUE" are rejected.
  if (t == "true" || t == "True" || t == "1") return *out = true, true;
  if (t == "false" || t == "False" || t == "0") return *out = false, true;
  return false;
}

std::string DefaultPath() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  // An empty variable counts as unset. With neither usable the result is empty, which Load takes
  // as nothing to read.
  if (xdg && *xdg) return std::string(xdg) + "/vostrel/settings.json";
  if (home && *home) return std::string(home) + "/.config/vostrel/settings.json";
  return "";
}
}  // namespace

// True also covers having no default file. Any failure returns before Root() is replaced, so
// earlier settings stay in force; success replaces them whole, without merging. error may be null.
bool Settings::Load(const std::string& pathIn, std::string* error) {
  std::string path = pathIn.empty() ? DefaultPath() : pathIn;
  if (path.empty()) return true;
  std::error_code ec;
  // The error_code overload reports failures such as a denied directory through ec instead of
  // throwing.
  const auto st = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(st)) {
    if (pathIn.empty()) return true;  // the default file is optional
    if (error) *error = "settings file " + path + " cannot be read";
    return false;
  }
  if (!std::filesystem::is_regular_file(st)) {
    if (error) *error = "settings file " + path + " is not a file";
    return false;
  }
  std::ifstream in(path);
  if (!in) {
    if (error) *error = "settings file " + path + " cannot be read";
    return false;
  }
  nlohmann::json j;
  try {
    // The false argument makes bad syntax return a discarded value instead of throwing, so it
    // shares the error path below with read errors.
    j = nlohmann::json::parse(in, nullptr, false);
  } catch (const std::exception&) {  // a read error of the stream itself
    j = nlohmann::json(nlohmann::json::value_t::discarded);
  }
  if (j.is_discarded() || !j.is_object()) {
    if (error) *error = "settings file " + path + " is not a JSON object";
    return false;
  }
  std::lock_guard<std::mutex> lock(g_mu);
  Root() = std::move(j);
  return true;
}

void Settings::Set(const nlohmann::json& all) {
  std::lock_guard<std::mutex> lock(g_mu);
  // Root() must stay an object for the key lookups and SetValue to work, so anything else becomes
  // an empty one.
  Root() = all.is_object() ? all : nlohmann::json::object();
}
void Settings::SetValue(const std::string& key, const nlohmann::json& value) {
  std::lock_guard<std::mutex> lock(g_mu);
  Root()[key] = value;
}
void Settings::Clear() { Set(nlohmann::json::object()); }

// A value of the wrong type still counts as present, although the typed getters would return their
// default for it.
bool Settings::Has(const std::string& key) { return Lookup(key).present(); }

// Text settings (keys, secrets, ids, URLs) take an environment variable as it is.
std::string Settings::GetString(const std::string& key, const std::string& dft) {
  const Raw r = Lookup(key);
  if (r.fromEnv) return r.env;
  if (r.file.is_null()) return dft;
  if (r.file.is_string()) return r.file.get<std::string>();
  WrongType(key, r, "text");
  return dft;
}
bool Settings::GetBool(const std::string& key, bool dft) {
  const Raw r = Lookup(key);
  bool b = false;
  if (r.fromEnv) {
    // Unreadable variable text falls through to the error and the default; the file's value is not
    // tried instead.
    if (ParseBoolText(r.env, &b)) return b;
  } else if (r.file.is_null()) {
    return dft;
  } else if (r.file.is_boolean()) {
    return r.file.get<bool>();
  } else if (r.file.is_string() && ParseBoolText(r.file.get<std::string>(), &b)) {
    return b;
  }
  WrongType(key, r, "true or false");
  return dft;
}
double Settings::GetDouble(const std::string& key, double dft) {
  const Raw r = Lookup(key);
  double d = 0;
  if (r.fromEnv) {
    if (ParseNumber(r.env, &d)) return d;
  } else if (r.file.is_null()) {
    return dft;
  } else if (r.file.is_number()) {
    return r.file.get<double>();
  }
  WrongType(key, r, "a number");
  return dft;
}
int64_t Settings::GetInt(const std::string& key, int64_t dft) {
  const Raw r = Lookup(key);
  int64_t i = 0;
  if (r.fromEnv) {
    if (ParseWholeInt(r.env, &i)) return i;
  } else if (r.file.is_null()) {
    return dft;
  } else if (r.file.is_number_integer()) {
    return r.file.get<int64_t>();
  } else if (r.file.is_number_float()) {
    const double d = r.file.get<double>();
    // Takes 3.0 as 3 and refuses 3.5. The bound lies below the int64_t maximum of about 9.22e18,
    // which keeps the cast defined.
    if (std::trunc(d) == d && std::fabs(d) < 9.0e18) return static_cast<int64_t>(d);
  }
  WrongType(key, r, "a whole number");
  return dft;
}
// Structured settings ("standins"): the variable is JSON.
nlohmann::json Settings::Get(const std::string& key) {
  const Raw r = Lookup(key);
  if (!r.fromEnv) return r.file;
  auto parsed = nlohmann::json::parse(r.env, nullptr, false);
  if (!parsed.is_discarded()) return parsed;
  WrongType(key, r, "JSON");
  return nullptr;
}

// Reads a number nested as standins, then service, then knob. A missing level or a non-number
// gives dft without a log line of its own.
double Settings::StandinDouble(const std::string& service, const std::string& knob, double dft) {
  auto s = Get("standins");
  if (!s.is_object()) return dft;
  auto it = s.find(service);
  if (it == s.end() || !it->is_object()) return dft;
  auto k = it->find(knob);
  if (k == it->end() || !k->is_number()) return dft;
  return k->get<double>();
}

// Lists key names only, since values may be secret, as in "a, b". Environment overrides do not
// appear.
std::string Settings::Describe() {
  std::lock_guard<std::mutex> lock(g_mu);
  std::string out;
  for (auto it = Root().begin(); it != Root().end(); ++it) {
    if (!out.empty()) out += ", ";
    out += it.key();
  }
  return out.empty() ? "(none)" : out;
}

}  // namespace engine
