// ResetProcessState: every process-wide value of the game back to how a fresh process starts it — the
// GameHooks groups, the event channels, the analytics and revenue sinks, the ad flow's request record
// and the native bridge's events, the run flags of the game state and the debug switches, the
// singletons' weak handles and the engine's screen, input and content caches.
//
// The one list of such state. Called by the test harness before and after every test (a fixture then
// needs no list of its own); a running game never calls it. Main thread, no World stepping meanwhile.
#pragma once

namespace app {

void ResetProcessState();

}  // namespace app
