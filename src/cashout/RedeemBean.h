// RedeemBean and RedeemLimit: one cash-out tier and one of its conditions, as the tier tables of
// RedeemConfig list them. `status` and `real` are scratch values the cash-out screen fills before it
// reads them; the rules never depend on them.
#pragma once
#include <string>
#include <vector>

struct RedeemLimit {
  int limit = 0;
  std::string condition;  // "login": login days reach `limit`; "ad": rewarded videos reach `limit`
};

struct RedeemBean {
  int id = 0;          // tier id 1..10; keys the allowance counters
  int sdk_id = 0;      // the tier's product id in the cash-out SDK
  int in_amount = 0;   // payout in rupiah
  int out_amount = 0;  // price in tokens
  bool is_newuser = false;
  std::vector<RedeemLimit> limits;  // checked in list order
  int real = 0;        // scratch: today's (daily tier) or lifetime videos
  int limit_type = 2;  // 1: once a day, 2: once per installation
  int status = 1;      // scratch: 1 while the allowance is available

  bool daily() const { return limit_type == 1; }
};
