#include "app/HookCheck.h"

namespace app {

std::string MissingHooksLine(GameHooks::Scope scope) {
  const std::vector<std::string> missing = GameHooks::Missing(scope);
  if (missing.empty()) return "";
  std::string names;
  for (const std::string& m : missing) names += (names.empty() ? "" : ", ") + m;
  const char* when = scope == GameHooks::Scope::Process ? "once the first scene is up" : "in the game scene";
  return std::string("hooks not filled ") + when + ": " + names + " (the part that fills them is missing)";
}

}  // namespace app
