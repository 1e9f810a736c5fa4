// F_Config: the tables behind the scrolling notice lines of the cash-out screen.
//
// The notice lines tell the player what is on offer; they never claim that some other player cashed out
// or won something (the tables' names are not shown at all). Texts come from the language table.
// Static; main thread only.
#pragma once
#include <string>
#include <vector>

class F_Config {
 public:
  static const std::vector<std::string> names;   // 50 Indonesian given names (not shown)
  static const std::vector<std::string> phones;  // 6 phone models
  static const std::vector<int> redeems;         // 9 rupiah amounts, 300 to 200000

  // Cash-out screen: "Tarik dana RP {0} dengan token" with one of the first eight `redeems` that a tier
  // of the current table pays, drawn uniformly (200000 is never drawn).
  static std::string GetOneRedeemInfo();
  // The fragment goal line with a phone model of `phones` drawn uniformly. Not the check-in panel's
  // ticker: that names the prizes the fragment exchange really offers (SignLayer::TickerLine, from the
  // prize table), while `phones` are models the exchange does not list. Nothing calls it.
  static std::string GetOnePhoneRewardInfo();

  static constexpr const char* kRedeemNoticeKey = "string_redeem_notice";
  static constexpr const char* kPhoneNoticeKey = "string_fragment_notice";
};
