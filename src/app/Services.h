// Services: the outside services the game starts at launch, in order, before the first scene loads.
// Grows as the services land (ads, attribution, native SDK); the loading scene then takes over the
// game's own start-up (texts, A/B slots, the scene choice).
#pragma once

namespace app {
// Main thread, once, after the engine modules are installed.
void StartServices();
// Reverse order, at exit.
void StopServices();
}  // namespace app
