/*
 * Switches its own object off in Awake when the upper-cased letter read by Configure differs from
 * the player's Sign group; nothing here switches it back on.
 */
#include "ui/ABTool.h"

#include "backend/ABTestManager.h"
#include "engine/core/Content.h"
#include "engine/core/GameObject.h"

VOSTREL_COMPONENT(ABTool, "ABTool");

void ABTool::Configure(const nlohmann::json& j, engine::ContentContext& ctx) {
  ctx.Read(j, "setEnable", setEnable);
  ctx.Read(j, "ab", ab);
}

void ABTool::Awake() {
  if (!setEnable) return;
  std::string want = ab;
  for (char& c : want)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (ABTestManager::GetAB(ABType::Sign) != want) gameObject()->SetActive(false);
}
