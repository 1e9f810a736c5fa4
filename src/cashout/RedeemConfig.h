// RedeemConfig: the cash-out tiers and their rules.
//
// Two tier tables, one per group of the RedeemNew A/B slot; whether a tier may be taken now and, if
// not, why (Check: the one answer the cash-out panel's rows and taps, the pointers of the top bar and
// the home screen, the autoplay bot and its report all use); and the bookkeeping after a successful
// cash-out (the tier's allowance used, the count, the confirmation dialog, UpdateRedeem, which the
// panel listens to). The tables are constant (built on first use, from the "cashout_tiers" setting when
// there is one); the cash-out screen sorts and fills a copy of its own, so the rules always walk the tiers in the table's order. Tokens are never touched
// here: the cash-out SDK debits them through AndroidRedeem.
// Static; main thread only.
#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cashout/RedeemBean.h"

// Why a tier cannot be taken now, in the order the rules ask: the first that applies is the answer.
enum class RedeemBlock {
  None,           // it may be taken now
  NotInTable,     // the player's table has no such tier
  Used,           // its allowance is used: today for a daily tier, for good otherwise
  NewPlayerOnly,  // the new-player tier after the first login day
  Pending,        // another cash-out is open or waits for its settlement
  NotFirst,       // another tier is on offer first
  Tokens,         // the token balance is short of the price
  LoginDays,      // login days short of a "login" condition
  VideosToday,    // today's videos short (a daily tier's "ad" condition, or the new-player threshold)
  VideosTotal,    // lifetime videos short of a once tier's "ad" condition
};

// Check's answer for one tier.
struct RedeemCheck {
  enum class Count { None, LoginDays, Videos };
  int tier = 0;
  RedeemBlock block = RedeemBlock::NotInTable;
  bool offered = false;  // the first tier on offer: the one the panel lets be taken
  // The condition the tier shows: the first unmet one, else its last "ad" condition (a used tier: its
  // last condition, full). `real` of `limit`; Count::None when there is nothing to show.
  Count count = Count::None;
  int real = 0;
  int limit = 0;
  int shortBy = 0;  // tokens (Tokens), login days or videos (LoginDays, Videos*) still missing; else 0

  bool allowed() const { return block == RedeemBlock::None; }
};

class RedeemConfig {
 public:
  // The table of group "A" (also for an unassigned slot) and of group "B".
  static const std::vector<RedeemBean>& configs();
  static const std::vector<RedeemBean>& configs_B();
  // The tables are the game context's: a new game builds them again (from the settings of then) at
  // their next use.
  // The tables as built into the game, whatever the settings say.
  static std::vector<RedeemBean> BuiltIn(bool groupB);
  // A tier table in its settings form ("cashout_tiers": {"A": [...], "B": [...]}, each tier {"id",
  // "sdk_id", "rupiah", "tokens", "new_player", "daily", "limits": [{"ad": N} | {"login": N}, ...]}).
  // False with one line in `error` for anything else. The settings' table replaces the built-in one.
  static bool ParseTable(const nlohmann::json& j, std::vector<RedeemBean>& out, std::string& error);
  static nlohmann::json TableJson(const std::vector<RedeemBean>& table);
  // The table of the player's RedeemNew group.
  static const std::vector<RedeemBean>& GetConfig();
  // May tier `id` of the player's table be taken now, and if not, why; with the progress of its
  // condition. Reads the balances, counts and allowances of this moment.
  static RedeemCheck Check(int id);
  // The tier on offer now: the first of the table in its order whose allowance is left (the new-player
  // tier only on the first login day); 0 when none is left.
  static int Offered();
  // Shell and home screen pointers: the tier on offer may be taken. A cash-out still open or pending
  // does not hide them: the tap then says it is still being processed.
  static bool CanRedeem();
  // What holds the player back from the next tier (the bot's report): the tier on offer and the name of
  // its block ("tokens", "videos_today", "videos_total", "login_days", "cashout_pending"; "" when it can
  // be cashed out now); tier 0 and "all_tiers_done" when none is left.
  struct Block {
    int tier = 0;
    std::string condition;
  };
  static Block NextTierBlock();
  // The report's name of a block ("" for None).
  static const char* BlockName(RedeemBlock b);
  // The cash-out bridge, when the SDK closed after a successful payout of tier `id`: uses up the
  // allowance, counts the cash-out ("new_RP300" for tier 1), arms the leaving interstitial from the
  // second login day on, opens "RedeemTipsLayer" and dispatches UpdateRedeem (the open panel refreshes
  // on it). An id that is not in the current table is logged and changes and shows nothing.
  static void SetRedeemSuccess(int id);
  // The store's part of a paid cash-out of tier `id` (writes only, joining the caller's commit): the
  // allowance used, the count, "new_RP300" for tier 1, the leaving interstitial armed. False (nothing
  // written) for an id outside the current table.
  static bool CountCashout(int id);
  // The screen's part: opens "RedeemTipsLayer" and dispatches UpdateRedeem (the panel refreshes on it).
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
