// HookCheck: the game refuses to run with a hook nobody filled (GameHooks::Missing), rather than carry
// on with a feature silently gone.
#pragma once
#include <string>

#include "state/GameHooks.h"

namespace app {

// "" when every hook of `scope` is filled; otherwise the one line that says which are not.
std::string MissingHooksLine(GameHooks::Scope scope);

}  // namespace app
