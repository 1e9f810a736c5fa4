// GameConst: application constants, debug switches and the backend and support settings.
//
// Names, versions and the package id are constants. The backend address and keys, the cash-out key and
// the support and legal links are build settings read from the settings file (engine::Settings, keys
// named as the fields); they are functions because the settings load at start-up. Never log the keys.
// The three switches are plain flags: the debug panel toggles NoAd, start-up may turn IsDebug on.
#pragma once
#include <string>

#include "platform/GameContext.h"

// The switches of the running game (a slot of the game context).
struct GameSwitches {
  bool IsTest = false;
  bool IsDebug = false;
  bool NoAd = false;
};

class GameConst {
 public:
  // Switches set from the options at start-up (the game context's GameSwitches; off in a new game).
  static constexpr GameContextField<GameSwitches, &GameSwitches::IsTest> IsTest{};    // handed to the native cash-out SDK
  static constexpr GameContextField<GameSwitches, &GameSwitches::IsDebug> IsDebug{};  // game log output, attribution debug mode; with NoAd, free videos
  static constexpr GameContextField<GameSwitches, &GameSwitches::NoAd> NoAd{};        // debug panel: with IsDebug, rewards are granted without a video

  static constexpr const char* gameName = "Vostrel";                    // display and notification channel name
  static constexpr const char* adminVersion = "6";                      // sent with every backend request
  static constexpr const char* boundID = "tessaly.spin.toss.rewards";   // package id sent to the backend

  // Backend client: base URL, application key, signing secret ("" when not configured).
  static std::string adminUrl();
  static std::string adminKey();
  static std::string adminSecret();
  // Cash-out key; nothing reads it yet.
  static std::string redeemKey();
  // Settings screen: support address and legal pages. The build ships placeholder addresses of the
  // studio's reserved domain; the studio's settings replace them (an empty setting means "not set").
  static constexpr const char* kDefaultTosUrl = "https://vostrel.example/terms";
  static constexpr const char* kDefaultPolicyUrl = "https://vostrel.example/privacy";
  static constexpr const char* kDefaultEmail = "support@vostrel.example";
  static std::string emailUrl();
  static std::string policyUrl();
  static std::string tosUrl();
};
