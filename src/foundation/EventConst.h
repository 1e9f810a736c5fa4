// EventConst: the game's event ids on the Default channel. Every dispatch passes no arguments.
#pragma once

struct EventConst {
  static constexpr int UpdateRedeem = 10001;     // gold or money changed, a paying video counted
  static constexpr int UpdateSign = 10002;       // the day's check-in was claimed
  static constexpr int UpdateOnlineBox = 10003;  // online box countdown tick, and after a claim
  static constexpr int UpdateFragment = 10004;   // fragment balance changed
  static constexpr int GuideComplete = 10005;    // the tutorial finished
  static constexpr int DayChanged = 10006;       // the UTC+8 day changed while the game runs
  static constexpr int RedeemDone = 10007;       // a cash-out was recorded: the cash-out panel redraws at once
};
