// GameDeviceInfo: facts about the device and the installation, read once from the platform on first use,
// plus the advertising id once the platform has answered InitIDFA. The settings screen's support mail
// reads DeviceName and SystemVision. Main thread only.
#pragma once
#include <string>

#include "platform/GameContext.h"

// The platform the game runs on.
enum class RuntimePlatform { LinuxPlayer, Android, IPhonePlayer };

// The advertising id the game was given (a slot of the game context; asked again by a new game).
struct AdvertisingIdState {
  std::string _idfa = "id_fa";
  bool idfaEnabled = false;
};

class GameDeviceInfo {
 public:
  // The installation's unique device id (an application-specific hash of the machine id).
  static const std::string& UDID();
  // The device model text ("ThinkPad X1 Carbon", or the CPU architecture when the firmware names none).
  static const std::string& DeviceName();
  // The operating system's name and version ("Debian GNU/Linux 12 (bookworm)").
  static const std::string& SystemVision();
  // The package id.
  static const std::string& BundleID();
  static RuntimePlatform Platform();
  // The device language as the engine names it ("English", "Indonesian", ...; "Unknown" when unset).
  static const std::string& Language();

  // Settings/start-up: asks the platform for the advertising id; the answer sets _idfa and idfaEnabled
  // on a later frame (the tracking flag and error text are ignored).
  static void InitIDFA();
  // The advertising id: "id_fa" until the answer arrives (an iOS build would ask its native side).
  static std::string IDFA();
  // "1" on every platform but iOS, whose build would ask its native side.
  static std::string CountryCode();

  // The advertising id as the running game knows it (the game context's AdvertisingIdState).
  static constexpr GameContextField<AdvertisingIdState, &AdvertisingIdState::_idfa> _idfa{};
  static constexpr GameContextField<AdvertisingIdState, &AdvertisingIdState::idfaEnabled> idfaEnabled{};
};
