// ADType: the ad placements. Each rewarded placement 10xx has an interstitial twin 10xx + 1000 used when an
// interstitial replaces the video; 2012 and 2013 are interstitial-only. The enumerators are declared in
// the order the placements were introduced (that order matters to `ADTypeName` and to reports).
#pragma once
#include <cstdint>
#include <string>

enum class ADType : int32_t {
  Respawn = 1001,
  AddPower = 1002,
  WheelMul = 1003,
  FLOATBOX_Token = 1004,
  FLOATBOX_Dollar = 1008,
  RedeemToken = 1005,
  RedeemAd = 1006,
  SpLevelAgain = 1007,
  OnlineReward = 1009,
  Sign = 1010,
  GameRewardDouble = 1011,
  RespawnInter = 2001,
  AddPowerInter = 2002,
  WheelMulInter = 2003,
  FLOATBOX_Token_Inter = 2004,
  RedeemTokenInter = 2005,
  RedeemAdInter = 2006,
  SpLevelAgainInter = 2007,
  FLOATBOX_Dollar_Inter = 2008,
  OnlineRewardInter = 2009,
  SignInter = 2010,
  GameRewardDoubleInter = 2011,
  Redeem_B_Inter = 2012,
  Level_B_Inter = 2013,
};

// The enumerator's name ("Respawn"), as the native SDK receives a placement; "" for an unknown value.
std::string ADTypeName(ADType t);
// Position in declaration order (0 for Respawn ... 23 for Level_B_Inter); -1 for an unknown value.
int ADTypeOrdinal(ADType t);
