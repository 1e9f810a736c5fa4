// GetRewardLayer: pays a won amount once, through the top bar's reward flight.
#include "rewards/GetRewardLayer.h"

#include <utility>

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/store/PlayerPrefs.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/UIText.h"
#include "engine/ui/Button.h"
#include "foundation/GameTools.h"
#include "gameplay/BalancePanel.h"
#include "state/GameManager.h"
#include "state/Wallet.h"

VOSTREL_COMPONENT(GetRewardLayer, "GetRewardLayer");

namespace {
// Logs a missing child and returns null; callers then go on without that part of the dialog.
engine::GameObject* Child(engine::GameObject* root, const char* path) {
  engine::GameObject* o = root->Find(path);
  if (!o) engine::Log::Error(std::string("GetRewardLayer: no child ") + path);
  return o;
}
}  // namespace

void GetRewardLayer::Awake() {
  engine::GameObject* go = gameObject();
  if (engine::GameObject* t = Child(go, "Bg/text_amount")) text_amount = t->GetComponent<engine::UIText>();
  icon_token = Child(go, "Bg/icon_token");
  icon_money = Child(go, "Bg/icon_money");
  engine::Ref<GetRewardLayer> self(this);
  // Both buttons lead to OnClickClose, so neither can dismiss the dialog without collecting.
  for (const char* path : {"Bg/btn_cool", "Bg/btn_close"}) {
    engine::GameObject* b = Child(go, path);
    if (auto* button = b ? b->GetComponent<engine::Button>() : nullptr)
      button->onClick.AddListener([self] {
        if (GetRewardLayer* l = self.Get()) l->OnClickClose();
      });
  }
}

void GetRewardLayer::Init(bool money, float value, std::function<void()> action, const std::string& owedName) {
  callback = std::move(action);
  owed = owedName;
  addReward = false;
  isMoney = money;
  amount = value;
  if (engine::GameObject* o = icon_money.Get()) o->SetActive(isMoney);
  if (engine::GameObject* o = icon_token.Get()) o->SetActive(!isMoney);
  if (engine::UIText* t = text_amount.Get())
    t->text = "+" + (isMoney ? GameTools::FormatIndFloat(amount) : GameTools::FormatIndNum(amount));
}

void GetRewardLayer::OnClickClose() {
  if (addReward) return;
  addReward = true;
  // Captured now: the dialog is destroyed before the first icon lands.
  const bool money = isMoney;
  auto done = callback;
  const std::string name = owed;
  auto pay = [name, done] {
    // Paid once: a landing after the game restarted (and paid it already) finds nothing owed.
    if (!Wallet::PayOwed(name, name)) engine::Log::Warn("GetRewardLayer: nothing is owed under " + name);
    if (done) done();
  };
  engine::GameObject* icon = (isMoney ? icon_money : icon_token).Get();
  engine::Transform* from = icon ? icon->transform() : transform();
  BalancePanel* panel =
      engine::World::Exists() ? engine::World::Get().FindObjectOfType<BalancePanel>(true) : nullptr;
  if (!panel) {
    // No top bar to fly to (a scene without the shell): the reward still lands.
    engine::Log::Info("GetRewardLayer: no balance panel; paying without a flight");
    pay();
  } else if (money) {
    panel->ShowGetMoneyAnimation(pay, from, 5, 12);
  } else {
    panel->ShowGetChipAnimation(pay, from, 5, 12);
  }
  DestroyMe();
}
