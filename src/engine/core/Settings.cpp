#include "engine/core/Settings.h"

#include <cstdlib>
#include <fstream>
#include <mutex>

namespace engine {
namespace {
std::mutex g_mu;
nlohmann::json& Root() {
  static nlohmann::json j = nlohmann::json::object();
  return j;
}

// The value for `key`: the environment override when set, else the file's.
nlohmann::json Lookup(const std::string& key) {
  std::string env = "VOSTREL_" + key;
  if (const char* v = std::getenv(env.c_str())) {
    auto parsed = nlohmann::json::parse(v, nullptr, false);
    if (!parsed.is_discarded()) return parsed;
    return std::string(v);
  }
  std::lock_guard<std::mutex> lock(g_mu);
  auto it = Root().find(key);
  if (it == Root().end()) return nullptr;
  return *it;
}

std::string DefaultPath() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  if (xdg && *xdg) return std::string(xdg) + "/vostrel/settings.json";
  if (home && *home) return std::string(home) + "/.config/vostrel/settings.json";
  return "";
}
}  // namespace

bool Settings::Load(const std::string& pathIn, std::string* error) {
  std::string path = pathIn.empty() ? DefaultPath() : pathIn;
  if (path.empty()) return true;
  std::ifstream in(path);
  if (!in) {
    if (pathIn.empty()) return true;  // the default file is optional
    if (error) *error = "settings file " + path + " cannot be read";
    return false;
  }
  auto j = nlohmann::json::parse(in, nullptr, false);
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
  Root() = all.is_object() ? all : nlohmann::json::object();
}
void Settings::SetValue(const std::string& key, const nlohmann::json& value) {
  std::lock_guard<std::mutex> lock(g_mu);
  Root()[key] = value;
}
void Settings::Clear() { Set(nlohmann::json::object()); }

bool Settings::Has(const std::string& key) { return !Lookup(key).is_null(); }

std::string Settings::GetString(const std::string& key, const std::string& dft) {
  auto v = Lookup(key);
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number() || v.is_boolean()) return v.dump();
  return dft;
}
bool Settings::GetBool(const std::string& key, bool dft) {
  auto v = Lookup(key);
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_number()) return v.get<double>() != 0;
  if (v.is_string()) {
    auto s = v.get<std::string>();
    if (s == "true" || s == "True" || s == "1") return true;
    if (s == "false" || s == "False" || s == "0") return false;
  }
  return dft;
}
double Settings::GetDouble(const std::string& key, double dft) {
  auto v = Lookup(key);
  if (v.is_number()) return v.get<double>();
  return dft;
}
int64_t Settings::GetInt(const std::string& key, int64_t dft) {
  auto v = Lookup(key);
  if (v.is_number()) return v.get<int64_t>();
  return dft;
}
nlohmann::json Settings::Get(const std::string& key) { return Lookup(key); }

double Settings::StandinDouble(const std::string& service, const std::string& knob, double dft) {
  auto s = Lookup("standins");
  if (!s.is_object()) return dft;
  auto it = s.find(service);
  if (it == s.end() || !it->is_object()) return dft;
  auto k = it->find(knob);
  if (k == it->end() || !k->is_number()) return dft;
  return k->get<double>();
}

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
