// Device identity: the facts read from fixture files (machine id, os-release, DMI model, LANG), the
// per-installation id on machines without a machine id, and the advertising id arriving on a later frame.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "backend/GameDeviceInfo.h"
#include "engine/store/PlayerPrefs.h"
#include "harness/Harness.h"
#include "platform/AdvertisingId.h"
#include "platform/DeviceFacts.h"

namespace {

// Writes small fixture files into a temporary directory and points DeviceFacts::Sources at them,
// so each test can change one source and call ReadFrom again. The directory name holds the process
// id and the test name, which keeps parallel runs apart. The harness is there because the fallback
// installation id is kept in PlayerPrefs.
class DeviceFactsFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("vostrel-facts-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    src.machineIdFile = Write("machine-id", "0123456789abcdef0123456789abcdef\n");
    src.osReleaseFile = Write("os-release",
                              "# comment\nNAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n"
                              "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n");
    src.productNameFile = Write("product_name", "ThinkPad X1 Carbon Gen 9\n");
    // Makes ReadFrom use src.lang instead of the LANG of the machine running the test.
    // "id_ID.UTF-8" is then cut down to "id".
    src.langFromEnvironment = false;
    src.lang = "id_ID.UTF-8";
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string Write(const std::string& name, const std::string& text) {
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // its path is returned. Writing the same name again replaces the old content.
    std::ofstream(dir / name) << text;
    return (dir / name).string();
  }
  std::filesystem::path dir;
  DeviceFacts::Sources src;
  engine::test::Harness h;
};

TEST_F(DeviceFactsFiles, ReadsOsModelAndLanguage) {
  DeviceFacts f = DeviceFacts::ReadFrom(src);
  EXPECT_EQ(f.osName, "Debian GNU/Linux");
  EXPECT_EQ(f.osVersion, "12");
  EXPECT_EQ(f.systemText, "Debian GNU/Linux 12 (bookworm)");
  EXPECT_EQ(f.deviceModel, "ThinkPad X1 Carbon Gen 9");
  EXPECT_EQ(f.language, "id");
  // No fixture supplies the device name, so its exact value cannot be checked here.
  EXPECT_FALSE(f.deviceName.empty());
}

TEST_F(DeviceFactsFiles, FallsBackWhenTheFilesSayLess) {
  // Single-quoted and unquoted values must parse as well. With no PRETTY_NAME, the system text is
  // put together from the name and version: "Arch Linux" and "rolling".
  src.osReleaseFile = Write("os-release", "NAME='Arch Linux'\nVERSION_ID=rolling\n");
  src.productNameFile = Write("product_name", "To be filled by O.E.M.\n");
  src.lang = "C.UTF-8";
  DeviceFacts f = DeviceFacts::ReadFrom(src);
  EXPECT_EQ(f.systemText, "Arch Linux rolling");
  // This filler text counts as no model at all, and some other non-empty value has to take its
  // place.
  EXPECT_NE(f.deviceModel, "To be filled by O.E.M.");
  EXPECT_FALSE(f.deviceModel.empty());
  // The "C" locale names no language, so the result is empty and not "C".
  EXPECT_EQ(f.language, "");
}

TEST_F(DeviceFactsFiles, InstallationIdIsAnAppSpecificHashOfTheMachineId) {
  // The id has the same shape as the raw machine id, 32 hex digits, so the pattern alone would not
  // notice the raw value being passed through.
  std::string a = DeviceFacts::ReadFrom(src).udid;
  EXPECT_TRUE(std::regex_match(a, std::regex("[0-9a-f]{32}"))) << a;
  EXPECT_NE(a, "0123456789abcdef0123456789abcdef");  // the raw machine id stays in the process
  EXPECT_EQ(DeviceFacts::ReadFrom(src).udid, a);
  src.machineIdFile = Write("machine-id2", "fedcba9876543210fedcba9876543210\n");
  EXPECT_NE(DeviceFacts::ReadFrom(src).udid, a);
  // With a machine id present the id can be derived again each time, so nothing is stored.
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("device_install_uuid"));
}

TEST_F(DeviceFactsFiles, WithoutAMachineIdAUuidIsMadeOnceAndKept) {
  src.machineIdFile = (dir / "absent").string();
  std::string first = DeviceFacts::ReadFrom(src).udid;
  // The shape of a version 4 UUID: the third group starts with 4 and the fourth with 8, 9, a or b.
  EXPECT_TRUE(std::regex_match(first, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
      << first;
  EXPECT_EQ(engine::PlayerPrefs::GetString("device_install_uuid"), first);
  // Still without a machine id, the second read must return the stored value; a fresh UUID would
  // turn the same installation into a new device.
  EXPECT_EQ(DeviceFacts::ReadFrom(src).udid, first);
  src.machineIdFile = Write("machine-id-zero", std::string(32, '0') + "\n");  // an unset machine id
  EXPECT_EQ(DeviceFacts::ReadFrom(src).udid, first);
}

// GameDeviceInfo keeps the advertising id and its flag in static members that outlive a test, so
// both are reset before and after. TearDown also removes the scripted provider, since the desktop
// test relies on the default one.
class AdvertisingIdAnswer : public ::testing::Test {
 protected:
  void SetUp() override {
    GameDeviceInfo::_idfa = "id_fa";
    GameDeviceInfo::idfaEnabled = false;
  }
  void TearDown() override {
    AdvertisingId::Install(nullptr);
    GameDeviceInfo::_idfa = "id_fa";
    GameDeviceInfo::idfaEnabled = false;
  }
  engine::test::Harness h;
};

TEST_F(AdvertisingIdAnswer, IdfaReadsPlaceholderUntilTheAnswerThenTheIdEvenWithTrackingLimited) {
  auto scripted = std::make_shared<ScriptedAdvertisingId>();
  AdvertisingId::Install(scripted);
  GameDeviceInfo::InitIDFA();
  EXPECT_EQ(GameDeviceInfo::IDFA(), "id_fa");
  EXPECT_FALSE(GameDeviceInfo::idfaEnabled);
  // The flag in this answer is false, yet the id is adopted and idfaEnabled turns true.
  // idfaEnabled therefore says that an id has arrived, not that tracking is allowed.
  scripted->Answer("38400000-8cf0-11bd-b23e-10b96e40000d", false, "limited");
  EXPECT_EQ(GameDeviceInfo::IDFA(), "38400000-8cf0-11bd-b23e-10b96e40000d");
  EXPECT_TRUE(GameDeviceInfo::idfaEnabled);
  EXPECT_EQ(GameDeviceInfo::CountryCode(), "1");
}

TEST_F(AdvertisingIdAnswer, DesktopStandInAnswersOnALaterFrameWithAStableUuid) {
  std::vector<std::string> got;
  AdvertisingId::Request([&](const std::string& id, bool, const std::string&) { got.push_back(id); });
  EXPECT_TRUE(got.empty()) << "answered inside the request";
  h.Step();
  EXPECT_TRUE(got.empty()) << "answered before its delay";
  h.StepSeconds(0.5);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_TRUE(std::regex_match(got[0], std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
      << got[0];
  EXPECT_EQ(got[0], DesktopAdvertisingId::IdForThisDevice());
  // InitIDFA makes a request of its own and has to wait out the delay again; the id must equal the
  // one from the first request.
  GameDeviceInfo::InitIDFA();
  h.StepSeconds(0.5);
  EXPECT_EQ(GameDeviceInfo::IDFA(), got[0]);
}

}  // namespace
