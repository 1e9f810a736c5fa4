// RedeemConfig: the cash-out tiers and their rules.
//
// Two tier tables, one per group of the RedeemNew A/B slot; which tier can be cashed out now (for the
// cash-out pointers of the top bar and the home screen); and the bookkeeping after a successful
// cash-out (the tier's allowance used, the count, the confirmation dialog, UpdateRedeem). The tables are
// constant (built on first use); the cash-out screen sorts and fills a copy of its own, so the rules
// always walk the tiers in the table's order. Tokens are never touched here: the cash-out SDK debits them through AndroidRedeem.
// Static; main thread only.
#pragma once
#include <string>
#include <vector>

#include "cashout/RedeemBean.h"

class RedeemConfig {
 public:
  // The table of group "A" (also for an unassigned slot) and of group "B".
  static const std::vector<RedeemBean>& configs();
  static const std::vector<RedeemBean>& configs_B();
  // The table of the player's RedeemNew group.
  static const std::vector<RedeemBean>& GetConfig();
  // Shell and home screen pointers: some tier can be cashed out right now.
  static bool CanRedeem();
  // The cash-out bridge, when the SDK closed after a successful payout of tier `id`: uses up the
  // allowance, counts the cash-out ("new_RP300" for tier 1), arms the leaving interstitial from the
  // second login day on, refreshes the cash-out screen, opens "RedeemTipsLayer" and dispatches
  // UpdateRedeem. An id that is not in the current table is logged and changes and shows nothing.
  static void SetRedeemSuccess(int id);
  // The store's part of a paid cash-out of tier `id` (writes only, joining the caller's commit): the
  // allowance used, the count, "new_RP300" for tier 1, the leaving interstitial armed. False (nothing
  // written) for an id outside the current table.
  static bool CountCashout(int id);
  // The screen's part: refreshes the cash-out panel, opens "RedeemTipsLayer", dispatches UpdateRedeem.
  static void ShowCashoutDone();

  // ---- shared by the rules and the screen ----
  // The tier's allowance is still available (daily tiers for today, others for the installation).
  static bool Available(const RedeemBean& b);
  // Today's videos for a daily tier, lifetime videos otherwise.
  static int AdsFor(const RedeemBean& b);
  // The new-player tier's video threshold: organic 15 ("B") or 10 ("A"), otherwise 10 ("B") or 8 ("A").
  static int NewUserThreshold();
  static bool GroupB();
  // Tier `id` of the current table, or null.
  static const RedeemBean* FindTier(int id);
  // The store key of tier `id`'s allowance now; "" for an id outside the current table.
  static std::string AllowanceKey(int id);

  static constexpr const char* kCloseRedeemInter = "close_redeem_inter";  // boolean key
};
