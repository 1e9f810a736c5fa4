// ABTestManager: the five A/B slots — their assignment, lookup and one-time report.
//
// A slot holds "A" or "B", decided once per installation and kept under "AB_" + slot name (through
// LocalDataTool); "" means not yet assigned. Redeem, Sign and InterAd always give a new installation "B";
// InterAdNew and RedeemNew are drawn 50/50 from the engine generator. Each new assignment is reported once
// through AdminService::ReportABTest (which guards it under "ab_" + test name once the backend accepted
// it); an assigned slot whose report was never accepted is reported again by a later launch's
// InitABTest. Features own what a
// letter means and compare with "B" (most) or "A". Main thread only.
#pragma once
#include <cstdint>
#include <string>

enum class ABType : int32_t {
  Redeem = 0,
  Sign = 1,
  InterAd = 2,
  InterAdNew = 3,
  RedeemNew = 4,
};

class ABTestManager {
 public:
  // Loading scene, once per launch (after the localisation set-up): assigns and reports every empty slot.
  static void InitABTest();
  // Any feature: the slot's letter, "" before assignment.
  static std::string GetAB(ABType type);
  // The slot's enumeration name ("Redeem", ...), as the store key uses it.
  static const char* Name(ABType type);
};
