// FloatBoxController: the drift cycle and the content roll of the floating box.
#include "rewards/FloatBoxController.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/random/Random.h"
#include "engine/ui/Button.h"
#include "foundation/GameTools.h"
#include "native/Platform.h"
#include "rewards/FloatBoxLayer.h"
#include "state/G_Configs.h"
#include "state/GCache.h"
#include "state/GameManager.h"
#include "state/PlayerInfo.h"
#include "ui/DialogLayerManager.h"
#include "ui/UITool.h"

// Repeats a wait, a drift and a hide in the Cycle coroutine, which lives from OnEnable to
// OnDisable. A tap leaves that loop alone: it hides the box, opens the offer dialog and hands it a
// freshly rolled content. The loop and the dialog share the day's paid count, and the rolls share
// the saved gold streak.
VOSTREL_COMPONENT(FloatBoxController, "FloatBoxController");

void FloatBoxController::Configure(const nlohmann::json& j, engine::ContentContext& ctx) {
  ctx.BindComponent(j, "floatBox", floatBox);
}

void FloatBoxController::Awake() {
  // The click handler holds a Ref and not a bare pointer, so a click that finds no component does
  // nothing.
  engine::Ref<FloatBoxController> self(this);
  UITool::BindClick(floatBox.Get(), [self] {
    if (FloatBoxController* c = self.Get()) c->OnClickBox();
  });
}

void FloatBoxController::OnEnable() {
  UITool::SetActive(floatBox.Get(), false);
  StartCoroutine(Cycle());
}

void FloatBoxController::OnDisable() {
  // The coroutine stops before the tween is killed, because Cycle waits for the tween to become
  // inactive and could take the kill for the end of the drift.
  StopAllCoroutines();
  drift_.Kill();
  UITool::SetActive(floatBox.Get(), false);
}

bool FloatBoxController::BoxShown() const {
  engine::Button* b = floatBox.Get();
  return b && b->gameObject()->activeInHierarchy();
}

engine::Routine FloatBoxController::Cycle() {
  while (true) {
    co_await engine::Seconds(kWait);
    // No box past the day's paid limit: a box shown now could only offer an unpaid video. The next day
    // (also one that begins while the game runs) brings them back.
    if (PlayerInfo::GetFloatBoxTimes() >= G_Configs::FloatBoxLimit) {
      const int64_t day = GameTools::GetTimeStampStart();
      co_await engine::Until([day] { return GameTools::GetTimeStampStart() != day; });
      continue;
    }
    engine::Button* box = floatBox.Get();
    if (!box) co_return;
    const std::string r = std::to_string(GameTools::GetRandomByTween(1, 2));
    engine::Transform* from = transform()->Find(r + "-1");
    engine::Transform* to = transform()->Find(r + "-2");
    if (!from || !to) {
      engine::Log::Error("FloatBoxController: no route markers " + r + "-1 / " + r + "-2");
      co_return;
    }
    engine::Transform* bt = box->transform();
    bt->SetPosition(from->position());
    box->gameObject()->SetActive(true);
    Platform::SendEvent("floatbox");
    drift_ = engine::DOMove(bt, to->position(), kDrift);
    engine::TweenRef drift = drift_;
    co_await engine::Until([drift] { return !drift.IsActive(); });
    UITool::SetActive(floatBox.Get(), false);
  }
}

// Money is possible only with a balance above 0 and up to 80; otherwise the content is gold. Each
// gold roll lengthens the streak, also outside that range, and a money roll resets it.
FloatBoxContent FloatBoxController::CreateOneReward() {
  const float m = GameManager::Money();
  const int s = GCache::GetFloatBoxTokenTimes();
  bool money = false;
  // With a balance of 40 and a streak of 2, a draw of 49 gives money and 50 gives gold. At a
  // streak of 5 no draw is made and money is certain. Above 50 the draw must be 32 or less.
  if (m > 0 && m <= 50)
    money = s >= kStreakForMoney || GameTools::GetRandomByTween(0, 99) < 50;
  else if (m > 50 && m <= 80)
    money = s >= kStreakForMoney || GameTools::GetRandomByTween(0, 99) <= 32;
  FloatBoxContent c;
  c.isMoney = money;
  if (money) {
    // One decimal, as the offer shows it: formatted and read back.
    char buf[16];
    // For example 1.26 is written as "1.3" and read back as 1.3, so the amount paid equals the
    // amount shown.
    std::snprintf(buf, sizeof buf, "%.1f", engine::Random::Engine().RangeF(0.5f, 3.0f));
    c.amount = std::strtof(buf, nullptr);
    GCache::SetFloatBoxTokenTimes(0);
  } else {
    c.amount = static_cast<float>(GameTools::GetRandomByTween(1500, 2999));
    GCache::SetFloatBoxTokenTimes(s + 1);
  }
  return c;
}

void FloatBoxController::OnClickBox() {
  UITool::SetActive(floatBox.Get(), false);
  DialogLayerManager* m = DialogLayerManager::intance.Get();
  engine::GameObject* go = m ? m->CreateLayerByName("FloatBoxLayer") : nullptr;
  auto* layer = go ? go->GetComponent<FloatBoxLayer>() : nullptr;
  if (!layer) {
    engine::Log::Error("FloatBoxController: no FloatBoxLayer to open");
    return;
  }
  // Rolled only once the dialog exists, since the roll changes the saved streak; a dialog that
  // fails to open leaves it untouched.
  const FloatBoxContent c = CreateOneReward();
  Platform::SendEvent("floatbox_click");
  layer->Init(c.isMoney, c.amount);
}
