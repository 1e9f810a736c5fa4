// The offerwall's two dialogs.
#include "cashout/AdJoeRewardLayer.h"
#include "cashout/AdJoeTipsLayer.h"

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/scene/UIText.h"
#include "native/OVUtils.h"
#include "native/Platform.h"
#include "state/Wallet.h"
#include "state/GameManager.h"
#include "state/PowerTimeManager.h"
#include "ui/Toast.h"
#include "ui/UITool.h"

VOSTREL_COMPONENT(AdJoeTipsLayer, "AdJoeTipsLayer");
VOSTREL_COMPONENT(AdJoeRewardLayer, "AdJoeRewardLayer");

void AdJoeTipsLayer::Awake() {
  // The click handlers hold a Ref instead of a bare this and test it at the tap, so a tap that
  // arrives after the Ref has gone empty does nothing.
  engine::Ref<AdJoeTipsLayer> self(this);
  UITool::BindClick(transform()->Find("Bg/btn_go"), [self] { if (self) self->OnClickAdjoe(); });
  UITool::BindClick(transform()->Find("Bg/btn_close"), [self] { if (self) self->OnClickClose(); });
}

void AdJoeTipsLayer::OnClickAdjoe() {
  // Readiness is asked anew on each tap, so a player who got the toast can tap again later. The
  // event and the closing belong only to a tap that gets past this check.
  if (!OVUtils::IsAdjoeReady()) {
    Toast::ShowMessage("Belum siap", 1.2f);
    return;
  }
  Platform::SendEvent("Adjoe_enter");
  OVUtils::OpenAdjoe();
  DestroyMe();
}

void AdJoeTipsLayer::OnClickClose() { DestroyMe(); }

void AdJoeRewardLayer::Awake() {
  engine::Ref<AdJoeRewardLayer> self(this);
  UITool::BindClick(transform()->Find("Bg/btn_get"), [self] { if (self) self->OnClickGet(); });
}

void AdJoeRewardLayer::InitReward(int count) {
  paid_ = true;
  if (engine::UIText* t = TransformExt::FindText(transform(), "Bg/text_amount")) t->text = "+" + std::to_string(count);
  Wallet::CreditUnits(Currency::Energy, count, "offerwall");
  GameManager::SetPlayerPowerDisplay(GameManager::PlayerPowerDisplay() + count);
  if (PowerTimeManager* p = PowerTimeManager::instance.Get()) p->UpdatePlayerPowerDisplay();
}

void AdJoeRewardLayer::OnClickGet() { DestroyMe(); }

std::optional<int> AdJoeRewardLayer::ParseReward(const std::string& value) {
  // Five characters are enough for kMaxReward and keep n at 99999 or less, so the sum below cannot
  // overflow. Leading zeros count toward the length: "00050" gives 50, "000050" is refused.
  if (value.empty() || value.size() > 5) return std::nullopt;
  int n = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  // The length check still lets "0" and "10001" to "99999" through; they are refused here.
  if (n < 1 || n > kMaxReward) return std::nullopt;
  return n;
}

void AdJoeRewardLayer::OnAdJoeReward(const std::string& value, int tag) {
  (void)tag;
  const auto count = ParseReward(value);
  if (!count) {
    engine::Log::Warn("offerwall: reward value \"" + value.substr(0, 32) + "\" is not a whole number of 1 to " +
                      std::to_string(kMaxReward) + "; ignored");
    return;
  }
  DialogLayerManager* m = DialogLayerManager::intance.Get();
  engine::GameObject* go = m ? m->CreateLayerByName("AdJoeRewardLayer") : nullptr;
  AdJoeRewardLayer* layer = go ? go->GetComponent<AdJoeRewardLayer>() : nullptr;
  if (layer && (layer->paid_ || layer->IsClosing())) {
    // The manager hands out the open dialog again; a second reward opens a second dialog beside it.
    engine::GameObject* second = engine::Instantiate("AdJoeRewardLayer", m->transform());
    layer = second ? second->GetComponent<AdJoeRewardLayer>() : nullptr;
  }
  if (!layer) {
    engine::Log::Error("offerwall: no reward dialog; the reward of " + value + " energy is paid without it");
    Wallet::CreditUnits(Currency::Energy, *count, "offerwall");
    GameManager::SetPlayerPowerDisplay(GameManager::PlayerPowerDisplay() + *count);
    if (PowerTimeManager* p = PowerTimeManager::instance.Get()) p->UpdatePlayerPowerDisplay();
    return;
  }
  layer->InitReward(*count);
}
