/*
 * Launches a burst of reward icons toward a top-bar counter and runs the caller's callback once
 * for the whole burst. The public calls only choose an icon template, a counter and a start point;
 * Fly does the rest, creating the icons under this panel and giving each its own tween. Only the
 * icon launched first carries the callback. If the flight cannot start, the callback runs at once
 * instead.
 */
#include "gameplay/BalancePanel.h"

#include <cassert>
#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/random/Random.h"
#include "engine/tween/Tween.h"

VOSTREL_COMPONENT(BalancePanel, "BalancePanel");

void BalancePanel::Configure(const nlohmann::json& j, engine::ContentContext& ctx) {
  ctx.BindComponent(j, "money_pos", money_pos);
  ctx.BindComponent(j, "chip_pos", chip_pos);
  ctx.BindComponent(j, "fragment_pos", fragment_pos);
  ctx.ReadTemplate(j, "moneyItem", moneyItem);
  ctx.ReadTemplate(j, "chipItem", chipItem);
  ctx.ReadTemplate(j, "fragmentItem", fragmentItem);
}

// A null `startTrans` starts the flight at the world origin. The position is read once, here, so
// the source object may move or disappear while the icons are in the air.
void BalancePanel::ShowGetMoneyAnimation(Finish finish, engine::Transform* startTrans, int min, int max) {
  Fly(moneyItem, money_pos.Get(), std::move(finish), startTrans ? startTrans->position() : engine::Vec2{}, min, max);
}
void BalancePanel::ShowGetChipAnimation(Finish finish, engine::Transform* startTrans, int min, int max) {
  Fly(chipItem, chip_pos.Get(), std::move(finish), startTrans ? startTrans->position() : engine::Vec2{}, min, max);
}
void BalancePanel::ShowGetFragmentAnimation(Finish finish, engine::Transform* startTrans, int min, int max) {
  Fly(fragmentItem, fragment_pos.Get(), std::move(finish), startTrans ? startTrans->position() : engine::Vec2{}, min,
      max);
}
void BalancePanel::ShowGetMoneyAnimation(Finish finish, engine::Vec2 start, int min, int max) {
  Fly(moneyItem, money_pos.Get(), std::move(finish), start, min, max);
}
void BalancePanel::ShowGetChipAnimation(Finish finish, engine::Vec2 start, int min, int max) {
  Fly(chipItem, chip_pos.Get(), std::move(finish), start, min, max);
}
void BalancePanel::ShowGetFragmentAnimation(Finish finish, engine::Vec2 start, int min, int max) {
  Fly(fragmentItem, fragment_pos.Get(), std::move(finish), start, min, max);
}

void BalancePanel::Fly(const std::string& icon, engine::Transform* dest, Finish finish, engine::Vec2 start, int min,
                       int max) {
  // With min at 1 or more there is always an icon 0, the one that carries `finish`; a burst of no
  // icons would never call it.
  assert(min >= 1 && max >= min && "a reward flight needs at least one icon");
  if (!dest || icon.empty()) {
    // The top bar is missing a counter or its icon: pay at once rather than lose the reward.
    engine::Log::Error("BalancePanel: no destination or icon for a reward flight; paying without it");
    if (finish) finish();
    return;
  }
  auto& rng = engine::Random::Engine();
  // Range excludes its upper bound, hence the + 1: the default 5 and 12 give 5 to 12 icons.
  const int count = rng.Range(min, max + 1);
  const engine::Vec2 to = dest->position();
  engine::Ref<BalancePanel> self(this);
  for (int i = 0; i < count; ++i) {
    engine::GameObject* go = engine::Instantiate(icon, transform());
    if (!go) {
      // Only a failure on icon 0 pays here. If a later icon fails, icon 0 is already flying and
      // will call `finish` itself, so calling it again would pay twice.
      if (i == 0 && finish) finish();  // the content error is logged; the reward still lands
      return;
    }
    engine::Transform* t = go->transform();
    t->SetPosition(start);
    // The offset is in local units and must follow SetPosition, which would otherwise overwrite
    // it.
    t->localPosition += engine::Vec2{static_cast<float>(rng.Range(kSpreadMin, kSpreadMax + 1)),
                                     static_cast<float>(rng.Range(kSpreadMin, kSpreadMax + 1))};
    if (t->IsRect()) static_cast<engine::RectTransform*>(t)->SyncAnchoredFromLocal();
    ++flying_;
    engine::Ref<engine::GameObject> ref(go);
    const bool first = i == 0;
    // Each icon draws its own duration, so icon 0 need not land first: with 0.9 s against 0.6 s
    // for icon 1, `finish` runs after icon 1 has gone.
    engine::DOMove(t, to, rng.RangeF(kFlyMin, kFlyMax))
        .SetEase(engine::Ease::InOutSine)
        .SetUpdate(true)
        .OnComplete([self, ref, first, finish] {
          // Panel and icon are held by Ref because either may be destroyed before the tween
          // completes. `finish` depends on neither, so it still runs.
          if (BalancePanel* p = self.Get()) --p->flying_;
          if (engine::GameObject* g = ref.Get()) engine::Destroy(g);
          if (first && finish) finish();
        });
  }
}
