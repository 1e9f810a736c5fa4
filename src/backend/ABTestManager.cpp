/*
 * Gives each A/B slot its letter and reports it to the backend. InitABTest walks the table: a
 * stored letter is kept, an empty slot gets a fixed "B" or a draw, and GetAB reads the same store
 * afterwards.
 */
#include "backend/ABTestManager.h"

#include "backend/AdminService.h"
#include "engine/random/Random.h"
#include "state/LocalDataTool.h"

namespace {

struct Slot {
  ABType type;
  const char* testName;
  int testNumber;
  bool drawn;  // false: a new installation always gets "B"
};

// Assignment order is the order of this table.
constexpr Slot kSlots[] = {
    {ABType::Redeem, "redeem", 1, false},
    {ABType::Sign, "sign", 2, false},
    {ABType::InterAd, "interAd", 3, false},
    {ABType::InterAdNew, "interAd_2", 4, true},
    {ABType::RedeemNew, "redeem_2", 5, true},
};

std::string KeyOf(ABType type) { return std::string("AB_") + ABTestManager::Name(type); }

}  // namespace

// These strings are part of the store key: changing one makes that slot look empty on existing
// installations, which would then be assigned anew.
const char* ABTestManager::Name(ABType type) {
  switch (type) {
    case ABType::Redeem: return "Redeem";
    case ABType::Sign: return "Sign";
    case ABType::InterAd: return "InterAd";
    case ABType::InterAdNew: return "InterAdNew";
    case ABType::RedeemNew: return "RedeemNew";
  }
  return "";
}

std::string ABTestManager::GetAB(ABType type) { return LocalDataTool::GetString(KeyOf(type)); }

void ABTestManager::InitABTest() {
  for (const Slot& s : kSlots) {
    if (std::string letter = GetAB(s.type); !letter.empty()) {
      // Assigned earlier; its report is repeated only when it was never accepted.
      if (AdminService::ABReportUnsent(s.testName)) AdminService::ReportABTest(s.testName, letter, s.testNumber);
      continue;
    }
    const char* letter = "B";
    // A draw of 49 gives "B", 50 gives "A".
    if (s.drawn) letter = engine::Random::Engine().Range(0, 100) < 50 ? "B" : "A";
    // Stored ahead of the report, so a report that fails is repeated with the same letter, not a
    // new draw.
    LocalDataTool::SetString(KeyOf(s.type), letter);
    AdminService::ReportABTest(s.testName, letter, s.testNumber);
  }
}
