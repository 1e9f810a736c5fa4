// CashoutPlay: the autoplay bot's cash-out habits. When the cash-out pointer shows (the top bar's in the
// game scene, the home screen's at home) it goes home between levels, opens the cash-out panel, taps the
// tier the rules offer (when their check leaves the tap something to do) and goes through the cash-out SDK stand-in's screens with a test account. With
// videos on, it also takes the prerequisite dialogs' videos (and looks at the panel for them once in a
// while even without the pointer). It acts only through taps (typing the account into the field).
//
// The bot's step calls Step first; the bot's report adds Report's facts. Main thread only.
#pragma once
#include <nlohmann/json.hpp>

namespace autoplay {

class CashoutPlay {
 public:
  // One bot step at time `now`. True when it acted, or when a cash-out screen of its own is open and
  // nothing else may be pressed; `busyUntil` is pushed past the tap's handling time.
  static bool Step(double now, bool watchAds, double& busyUntil);
  // cashouts, rupiah_paid (from the SDK's history of this run) and tokens_debited (from the game's
  // ledger for those transactions, refunds taken off); cashout_list, each confirmed cash-out with its tier
  // id, rupiah, game-clock time and the lifetime videos, level and tokens when its tier was tapped;
  // next_tier and next_tier_blocked_by, what holds the player back at the end
  // (RedeemConfig::NextTierBlock); videos_total, videos_today and login_days.
  static nlohmann::json Report();
  // Bot install: this run starts here (the history so far is not this run's).
  static void Begin();

  static constexpr const char* kTestAccount = "081234567890";
};

}  // namespace autoplay
