// DeviceFacts: what the desktop knows about this machine, read once.
//
// The phone build asks its OS; here the facts come from Linux: the installation id from /etc/machine-id
// (hashed with an application-specific key, so the raw machine id never leaves the process), or, when
// there is none, a UUID made once and kept in the preference store; the OS from /etc/os-release (uname
// as a fallback); the device name from the host name; the model from DMI (or the CPU architecture); the
// language from LANG. Read by GameDeviceInfo and the backend's device description.
#pragma once
#include <string>

struct DeviceFacts {
  std::string udid;         // stable per installation, 32 lower-case hex digits or a UUID
  std::string osName;       // "Debian GNU/Linux"
  std::string osVersion;    // "12"
  std::string systemText;   // name and version in one text, "Debian GNU/Linux 12 (bookworm)"
  std::string deviceName;   // host name
  std::string deviceModel;  // "ThinkPad X1 Carbon" or "x86_64"
  std::string language;     // ISO 639-1 code from LANG ("en", "id"); empty when unset or "C"

  // Where the facts are read from; tests point them at fixture files.
  struct Sources {
    std::string machineIdFile = "/etc/machine-id";
    std::string osReleaseFile = "/etc/os-release";
    std::string productNameFile = "/sys/class/dmi/id/product_name";
    std::string lang;         // the LANG text; Read() takes it from the environment
    bool langFromEnvironment = true;
  };

  // Any caller, main thread: the facts of this machine, read on first call and kept for the process.
  // Needs the preference store open when the machine has no machine id.
  static const DeviceFacts& Get();
  // Tests: reads the facts from `src` now (no caching). The preference store keeps the fallback UUID.
  static DeviceFacts ReadFrom(const Sources& src);
};
