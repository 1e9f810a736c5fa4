// CashoutServices: the cash-out side of the app's start-up — the desktop stand-in of the cash-out SDK,
// the game's bridge to it (AndroidRedeem) with the main-thread queue its handler needs, and the offerwall
// reward message.
// Kept apart from the rest of the start-up so it can move into the SDK start-up sequence as one call.
#pragma once
#include <string>

namespace app {
// Main thread, once, after the other services started (the World exists). History goes to `dataDir`.
void StartCashout(const std::string& dataDir);
// At exit, before the other services stop.
void StopCashout();
}  // namespace app
