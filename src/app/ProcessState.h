// ResetProcessState: a new game, as a fresh process starts it. The game state of every folder lives in
// the game context (platform/GameContext.h), so this is a new context — nothing of the last game can be
// left over — plus what stays static on purpose: the singletons' weak handles (cleared so none outlives
// its World) and the engine's screen, input, content and text caches.
//
// Called by App::Start and by the test harness before and after every test (a fixture then needs no
// list of its own). Main thread, no World stepping meanwhile, no other thread in the game.
#pragma once

namespace app {

void ResetProcessState();

}  // namespace app
