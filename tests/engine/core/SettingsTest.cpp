// Settings read as the type asked for: text settings take an environment variable as text (an all-digit
// secret stays exactly as written), typed ones parse it, and a wrong type in the file or the environment
// is one line naming the key and reads as the default. A settings path that is a folder is refused.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Settings.h"
#include "harness/LogCapture.h"

namespace fs = std::filesystem;
using engine::Settings;

namespace {

struct Env {
  std::string name;
  Env(const std::string& key, const std::string& value) : name("VOSTREL_" + key) { setenv(name.c_str(), value.c_str(), 1); }
  ~Env() { unsetenv(name.c_str()); }
};

int LinesNaming(const engine::test::LogCapture& log, const std::string& key) {
  int n = 0;
  for (auto& l : log.lines) n += l.find("settings: " + key) != std::string::npos;
  return n;
}

TEST(Settings, EnvironmentTextStaysTextAndTypedSettingsParse) {
  Settings::Clear();
  const std::string secret = "12345678901234567890123456789012";
  Env a("sAdminSecret", secret), b("sDebug", "true"), c("sCount", "42"), d("sRatio", "0.25"),
      e("sStandins", R"({"cash":{"delay":2.5}})"), f("sUrl", "http://127.0.0.1:8080/a?b=1");
  EXPECT_EQ(Settings::GetString("sAdminSecret"), secret);
  EXPECT_EQ(Settings::GetString("sUrl"), "http://127.0.0.1:8080/a?b=1");
  EXPECT_TRUE(Settings::GetBool("sDebug", false));
  EXPECT_EQ(Settings::GetInt("sCount", 0), 42);
  EXPECT_EQ(Settings::GetDouble("sRatio", 0), 0.25);
  EXPECT_EQ(Settings::Get("sStandins")["cash"]["delay"], 2.5);
}

TEST(Settings, AWrongTypeIsOneLineNamingTheKeyAndReadsAsTheDefault) {
  struct Case {
    const char* key;
    nlohmann::json file;  // null: from the environment `env`
    const char* env;
    char kind;            // s string, i int, d double, b bool
  };
  const Case cases[] = {
      {"wSecretNumber", 12345, nullptr, 's'},      {"wIntText", "many", nullptr, 'i'},
      {"wIntFraction", 1.5, nullptr, 'i'},         {"wDoubleText", "fast", nullptr, 'd'},
      {"wBoolNumber", 7, nullptr, 'b'},            {"wEnvInt", nullptr, "12abc", 'i'},
      {"wEnvDouble", nullptr, "nan", 'd'},         {"wEnvBool", nullptr, "yes please", 'b'},
  };
  nlohmann::json all = nlohmann::json::object();
  for (const Case& c : cases)
    if (!c.file.is_null()) all[c.key] = c.file;
  Settings::Set(all);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    std::unique_ptr<Env> env;
    if (c.env) env = std::make_unique<Env>(c.key, c.env);
    engine::test::LogCapture log;
    for (int i = 0; i < 2; ++i) {
      switch (c.kind) {
        case 's': EXPECT_EQ(Settings::GetString(c.key, "dft"), "dft"); break;
        case 'i': EXPECT_EQ(Settings::GetInt(c.key, -3), -3); break;
        case 'd': EXPECT_EQ(Settings::GetDouble(c.key, -3), -3); break;
        case 'b': EXPECT_TRUE(Settings::GetBool(c.key, true)); break;
      }
    }
    EXPECT_EQ(LinesNaming(log, c.key), 1) << "one line, however often it is read";
    for (auto& l : log.lines) {
      EXPECT_EQ(l.find("12345"), std::string::npos) << "the value is never logged: " << l;
      EXPECT_EQ(l.find("12abc"), std::string::npos) << "the value is never logged: " << l;
    }
  }
  Settings::Clear();
}

TEST(Settings, APathThatIsAFolderOrNotJsonIsRefusedWithOneLine) {
  const fs::path dir = fs::temp_directory_path() / ("vostrel-settings-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::string error;
  EXPECT_FALSE(Settings::Load(dir.string(), &error));
  EXPECT_NE(error.find(dir.string()), std::string::npos) << error;
  EXPECT_NE(error.find("not a file"), std::string::npos) << error;
  EXPECT_FALSE(Settings::Load((dir / "missing.json").string(), &error));
  EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;
  fs::remove_all(dir);
}

}  // namespace
