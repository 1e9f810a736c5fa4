// Services: the outside services the game starts at launch, in order, before the first scene loads.
// Grows as the services land (ads, attribution, native SDK); the loading scene then takes over the
// game's own start-up (texts, A/B slots, the scene choice).
#pragma once
#include <string>

namespace app {
// Main thread, once, after the engine modules are installed. `dataDir` receives analytics.jsonl.
void StartServices(const std::string& dataDir);
// Reverse order, at exit.
void StopServices();
}  // namespace app
