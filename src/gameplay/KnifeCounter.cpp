/*
 * Keeps one row of icons in step with the knife supply. setUpCounter rebuilds the row for a new
 * target, and setHitedKnife recolours it from a count of used knives. Both work through iconList,
 * whose Refs read null for icons that have been destroyed.
 */
#include "gameplay/KnifeCounter.h"

#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/tween/Fadable.h"

VOSTREL_COMPONENT(KnifeCounter, "KnifeCounter");

void KnifeCounter::Configure(const nlohmann::json& j, engine::ContentContext& ctx) {
  ctx.ReadTemplate(j, "knifeIcon", knifeIcon);
  ctx.Read(j, "activeColor", activeColor);
  ctx.Read(j, "deactiveColor", deactiveColor);
}

void KnifeCounter::Awake() {
  if (KnifeCounter* other = intance.Get(); other && other != this) {
    engine::Destroy(gameObject());
    // A duplicate leaves without touching intance, and OnDestroy clears it only for its holder, so
    // the duplicate's end doesn't unregister the first counter.
    return;
  }
  intance = this;
}

void KnifeCounter::OnDestroy() {
  if (intance.Get() == this) intance.Reset();
}

void KnifeCounter::setUpCounter(int totalKnife) {
  for (auto& icon : iconList)
    if (engine::GameObject* go = icon.Get()) {
      // Out of the row now so the layout never counts an icon that is on its way out.
      go->SetActive(false);
      engine::Destroy(go);
    }
  iconList.clear();
  if (knifeIcon.empty()) {
    engine::Log::Error("KnifeCounter: no icon template; the counter stays empty");
    return;
  }
  for (int i = 0; i < totalKnife; ++i) {
    engine::GameObject* go = engine::Instantiate(knifeIcon, transform());
    // A failed icon ends the loop and leaves a shorter row, which the other methods cope with
    // because they go by iconList's size.
    if (!go) return;
    Tint(go, activeColor);
    iconList.push_back(go);
  }
}

// Recolours the whole row, so the count may also go down: with 7 icons, 3 dims icons 0 to 2, and a
// later 2 lights icon 2 again.
void KnifeCounter::setHitedKnife(int val) {
  for (int i = 0; i < static_cast<int>(iconList.size()); ++i)
    if (engine::GameObject* go = iconList[i].Get()) Tint(go, i < val ? deactiveColor : activeColor);
}

void KnifeCounter::Tint(engine::GameObject* icon, const engine::Color& c) {
  for (auto& comp : icon->components())
    if (auto* t = dynamic_cast<engine::Tintable*>(comp.get())) t->SetColor(c);
}

engine::Color KnifeCounter::IconColor(int i) const {
  if (i < 0 || i >= static_cast<int>(iconList.size())) return engine::Color::White();
  engine::GameObject* go = iconList[i].Get();
  if (!go) return engine::Color::White();
  for (auto& comp : go->components())
    if (auto* t = dynamic_cast<engine::Tintable*>(comp.get())) return t->GetColor();
  return engine::Color::White();
}
