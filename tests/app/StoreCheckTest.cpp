// The store check's rules on small stores: a sound one passes; each broken invariant gives its line.
#include <gtest/gtest.h>

#include <string>

#include "app/StoreCheck.h"

using app::CheckStoreRows;
using app::StoreRows;

namespace {

// A store after one paid-out level box and one cash-out still pending: every invariant holds.
StoreRows Sound() {
  return {
      {"Player_Gold", {"20500", "int"}},
      {"Player_Total_Gold", {"600", "int"}},
      {"wallet_book_gold", {"29900;20600;30000", "string"}},
      {"Player_Money", {"1.25", "float"}},
      {"wallet_book_cash", {"0;1250;0", "string"}},
      {"wallet_owed_wheel", {"gold:900,fragment:9", "string"}},
      {"redeem_ledger_OC1", {"v1;token;30000;1;0", "string"}},
      {"redeem_ledger_OC0", {"v1;token;30000;1;30000", "string"}},
      {"redeem_pending_ids", {"OC1", "string"}},
      {"redeem_pending_OC1", {"v1;1;total_redeem_1;token;30000;1772442000", "string"}},
      {"total_redeem_1", {"0", "int"}},
      {"daily_ads_1772380800", {"12", "int"}},
      {"daily_sign_1772380800Bool", {"1", "int"}},
      {"latest_wall_time", {"1772442000", "string"}},
  };
}

struct Broken {
  const char* what;
  const char* key;
  const char* value;  // nullptr: the key is removed
  const char* line;   // a part of the one line expected
};

class StoreCheckBroken : public ::testing::TestWithParam<Broken> {};

TEST(StoreCheck, ASoundStorePasses) { EXPECT_EQ(CheckStoreRows(Sound()), std::vector<std::string>{}); }

TEST_P(StoreCheckBroken, GivesOneLineNamingIt) {
  StoreRows rows = Sound();
  if (GetParam().value)
    rows[GetParam().key] = {GetParam().value, "string"};
  else
    rows.erase(GetParam().key);
  const auto lines = CheckStoreRows(rows);
  ASSERT_EQ(lines.size(), 1u) << GetParam().what << ": " << ::testing::PrintToString(lines);
  EXPECT_NE(lines[0].find(GetParam().line), std::string::npos) << lines[0];
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoreCheckBroken,
    ::testing::Values(
        Broken{"gold written past its book", "Player_Gold", "50500", "book says"},
        Broken{"cash written past its book", "Player_Money", "2.5", "Player_Money"},
        Broken{"negative balance", "user_fragment", "-3", "outside"},
        Broken{"damaged book", "wallet_book_gold", "29900;x;0", "unreadable"},
        Broken{"damaged owed reward", "wallet_owed_wheel", "gems:5", "owed reward"},
        Broken{"refund beyond its debit", "redeem_ledger_OC0", "v1;token;30000;1;40000", "refunded 40000"},
        Broken{"pending without its debit", "redeem_ledger_OC1", nullptr, "no debit"},
        Broken{"pending after its refund", "redeem_ledger_OC1", "v1;token;30000;1;30000", "refunded, yet"},
        Broken{"pending of another amount", "redeem_pending_OC1", "v1;1;total_redeem_1;token;100;1772442000",
               "but its debit"},
        Broken{"pending with its tier free", "total_redeem_1", "1", "is not used"},
        Broken{"pending not listed", "redeem_pending_ids", nullptr, "not in"},
        Broken{"listed without a record", "redeem_pending_OC1", nullptr, "no record"},
        Broken{"day key off a day start", "DayFloatTimes_1772380801", "3", "not the start"},
        Broken{"day key after the latest day", "daily_ads_1772467200", "1", "after the latest"}),
    [](const ::testing::TestParamInfo<Broken>& i) { return "case" + std::to_string(i.index); });

}  // namespace
