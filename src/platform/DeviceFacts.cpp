/*
 * Collects identity, system and language facts about a Linux machine, giving each one a fallback
 * so that a missing file is not an error. ReadFrom does the work: the helpers read and tidy the
 * small system files, and it then chooses between their text, uname and fixed defaults. The
 * installation id is a hash of the machine id when that is usable, otherwise a random UUID kept in
 * PlayerPrefs, so the store must be ready before that path is taken. Get runs ReadFrom once and
 * keeps the result.
 */
#include "platform/DeviceFacts.h"

#include <openssl/evp.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/random/Random.h"
#include "engine/store/PlayerPrefs.h"

namespace {
// Store key of the per-installation id on machines without a machine id.
constexpr const char* kInstallUuidKey = "device_install_uuid";

std::string Trim(std::string s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

// A missing, unreadable or empty file gives "", which the callers take as "not known".
std::string ReadFirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  if (in) std::getline(in, line);
  return Trim(line);
}

// Splits each line at its first '=' and removes one matching pair of quotes, so VERSION_ID="12" is
// stored as 12. Comments and lines without '=' are skipped, and a repeated key keeps its last
// value.
std::map<std::string, std::string> ReadOsRelease(const std::string& path) {
  std::map<std::string, std::string> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;
    auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq), value = Trim(line.substr(eq + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    out[key] = value;
  }
  return out;
}

bool IsMachineId(const std::string& s) {
  if (s.size() != 32) return false;
  for (char c : s)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return s != std::string(32, '0');
}

// An application-specific id derived from the machine id, as machine-id(5) asks of applications.
std::string AppSpecificId(const std::string& machineId) {
  // The prefix separates this id from a plain hash of the machine id. Changing it would give a new
  // udid to each installation that has a machine id.
  std::string input = "vostrel-installation:" + machineId;
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(input.data(), input.size(), md, &len, EVP_sha256(), nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  // 16 bytes of the digest give the 32 hex digits of the udid.
  for (unsigned int i = 0; i < 16 && i < len; ++i) {
    out += kHex[md[i] >> 4];
    out += kHex[md[i] & 15];
  }
  return out;
}

std::string NewUuid() {
  unsigned char b[16];
  // Four 32-bit random words fill the 16 bytes, lowest byte first.
  for (int i = 0; i < 16; i += 4) {
    uint32_t w = engine::Random::Crypto().NextU32();
    for (int k = 0; k < 4; ++k) b[i + k] = static_cast<unsigned char>(w >> (8 * k));
  }
  b[6] = (b[6] & 0x0f) | 0x40;  // version 4
  b[8] = (b[8] & 0x3f) | 0x80;  // RFC 4122 variant
  // 32 hex digits, 4 dashes and the terminator.
  char out[37];
  std::snprintf(out, sizeof out, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
                b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  return out;
}

// "id_ID.UTF-8" gives "id"; "C", "POSIX" and "C.UTF-8" name no language and give "". A text
// without a separator is used whole.
std::string LanguageFromLang(const std::string& lang) {
  if (lang.empty() || lang == "C" || lang == "POSIX" || lang.rfind("C.", 0) == 0) return "";
  size_t end = lang.find_first_of("_.@");
  std::string code = lang.substr(0, end);
  for (auto& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return code;
}

// Filler that firmware reports when no product name was set; ReadFrom then uses the machine
// architecture.
bool IsPlaceholderModel(const std::string& s) {
  return s.empty() || s == "To be filled by O.E.M." || s == "System Product Name" || s == "Default string";
}
}  // namespace

DeviceFacts DeviceFacts::ReadFrom(const Sources& src) {
  DeviceFacts f;
  std::string mid = ReadFirstLine(src.machineIdFile);
  if (IsMachineId(mid)) {
    f.udid = AppSpecificId(mid);
  } else {
    // Stored at once when made, so that later launches find the same id.
    f.udid = engine::PlayerPrefs::GetString(kInstallUuidKey);
    if (f.udid.empty()) {
      f.udid = NewUuid();
      engine::PlayerPrefs::SetString(kInstallUuidKey, f.udid);
    }
  }

  utsname u{};
  bool haveUname = uname(&u) == 0;
  auto os = ReadOsRelease(src.osReleaseFile);
  f.osName = os.count("NAME") ? os["NAME"] : (haveUname ? u.sysname : "Linux");
  f.osVersion = os.count("VERSION_ID") ? os["VERSION_ID"] : (haveUname ? u.release : "");
  if (os.count("PRETTY_NAME") && !os["PRETTY_NAME"].empty())
    f.systemText = os["PRETTY_NAME"];
  else
    f.systemText = f.osVersion.empty() ? f.osName : f.osName + " " + f.osVersion;

  // The call gets one byte less than the zeroed buffer holds, so even a cut name stays terminated.
  char host[256] = {0};
  if (gethostname(host, sizeof host - 1) == 0) f.deviceName = host;
  if (f.deviceName.empty()) f.deviceName = haveUname ? u.nodename : "";

  f.deviceModel = ReadFirstLine(src.productNameFile);
  if (IsPlaceholderModel(f.deviceModel)) f.deviceModel = haveUname ? u.machine : "unknown";

  std::string lang = src.lang;
  if (src.langFromEnvironment) {
    const char* env = std::getenv("LANG");
    lang = env ? env : "";
  }
  f.language = LanguageFromLang(lang);
  return f;
}

const DeviceFacts& DeviceFacts::Get() {
  static const DeviceFacts facts = ReadFrom(Sources{});
  return facts;
}
