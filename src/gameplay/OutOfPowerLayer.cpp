// OutOfPowerLayer: the energy-for-a-video dialog.
#include "gameplay/OutOfPowerLayer.h"

#include <string>

#include "ads/ADManager.h"
#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/scene/UIText.h"
#include "engine/ui/Button.h"
#include "native/Platform.h"
#include "state/Wallet.h"
#include "state/G_Configs.h"
#include "state/GameManager.h"
#include "state/PlayerInfo.h"
#include "state/PowerTimeManager.h"
#include "ui/LanguageManager.h"

VOSTREL_COMPONENT(OutOfPowerLayer, "OutOfPowerLayer");

void OutOfPowerLayer::Configure(const nlohmann::json& j, engine::ContentContext& ctx) {
  ctx.BindComponent(j, "powerNums", powerNums);
  ctx.BindComponent(j, "videoTimes", videoTimes);
  ctx.BindComponent(j, "btnWatch", btnWatch);
  ctx.BindComponent(j, "btnLater", btnLater);
  ctx.BindComponent(j, "btnClose", btnClose);
}

void OutOfPowerLayer::Awake() {
  // The handlers capture a weak reference instead of this, so a click arriving after the dialog is
  // destroyed finds null and does nothing. The IsClosing test drops further clicks while the
  // dialog is already on its way out, which keeps one dialog from answering twice.
  engine::Ref<OutOfPowerLayer> self(this);
  if (engine::Button* b = btnWatch.Get()) b->onClick.AddListener([self] {
    if (OutOfPowerLayer* l = self.Get(); l && !l->IsClosing()) l->OnclickWatchVideo();
  });
  auto later = [self] {
    if (OutOfPowerLayer* l = self.Get(); l && !l->IsClosing()) l->OnClickLater();
  };
  if (engine::Button* b = btnLater.Get()) b->onClick.AddListener(later);
  if (engine::Button* b = btnClose.Get()) b->onClick.AddListener(later);
}

void OutOfPowerLayer::Init(int t) { type = t; }

void OutOfPowerLayer::Start() {
  Platform::SendEvent("show_get_power");
  if (engine::UIText* t = powerNums.Get()) t->text = "+" + std::to_string(G_Configs::VideoGivePowers);
  if (engine::UIText* t = videoTimes.Get()) {
    // The label shows what remains, not what was used: with a limit of 20 and 3 videos watched it
    // ends in "(17/20)".
    const int left = G_Configs::PlayerPowerVideoTimes - PlayerInfo::GetCurrentDayVideoTimes();
    // Without a language manager the key itself is shown as the text.
    std::string watch = "string_watch";
    if (LanguageManager* lm = LanguageManager::Instance()) watch = lm->GetTextWithKey("string_watch");
    t->text = watch + " (" + std::to_string(left) + "/" + std::to_string(G_Configs::PlayerPowerVideoTimes) + ")";
  }
}

void OutOfPowerLayer::OnclickWatchVideo() {
  // The reward may come after this dialog is gone: hold it weakly and still pay what was watched.
  engine::Ref<OutOfPowerLayer> self(this);
  // Copied because the dialog, and its type with it, may be gone when the reward arrives.
  const int t = type;
  ADManager::PlayRewardVideo(ADType::AddPower, [self, t] {
    if (OutOfPowerLayer* l = self.Get()) l->OnRewardAdClosed();
    else PayEnergyVideo(t);
  });
  // Counts requests, whether or not they end in a reward; PayEnergyVideo sends the event for paid
  // ones.
  Platform::SendEvent("power_ad_trigger_" + std::to_string(type));
}

void OutOfPowerLayer::PayEnergyVideo(int t) {
  Platform::SendEvent("power_ad_watch_" + std::to_string(t));
  // The day's energy video and its energy are one commit.
  Wallet::Commit([] {
    PlayerInfo::AddCurrentDayVideoTimes();
    Wallet::CreditUnits(Currency::Energy, G_Configs::VideoGivePowers, "energy_video");
  });
  GameManager::SetPlayerPowerDisplay(GameManager::PlayerPowerDisplay() + G_Configs::VideoGivePowers);
  if (PowerTimeManager* p = PowerTimeManager::instance.Get()) p->UpdatePlayerPowerDisplay();
}

engine::GameObject* OutOfPowerLayer::OpenDialog(const std::string& name, int t) {
  DialogLayerManager* dialogs = DialogLayerManager::intance.Get();
  if (!dialogs) return nullptr;
  engine::GameObject* go = dialogs->CreateLayerByName(name);
  // A dialog without this component is still returned, just without an Init.
  if (go)
    if (OutOfPowerLayer* layer = go->GetComponent<OutOfPowerLayer>()) layer->Init(t);
  return go;
}

// The energy is paid before the confirm action runs, so that action already sees the new amount.
void OutOfPowerLayer::OnRewardAdClosed() {
  PayEnergyVideo(type);
  if (DialogLayerManager* d = DialogLayerManager::intance.Get()) d->OnDialogClickYes();
  DestroyMe();
}

void OutOfPowerLayer::OnClickLater() {
  DestroyMe();
  // Relies on OnDestroy not having run yet, since that clears the pending actions.
  if (DialogLayerManager* d = DialogLayerManager::intance.Get()) d->OnDialogClickNo();
}

void OutOfPowerLayer::OnDestroy() {
  if (DialogLayerManager* d = DialogLayerManager::intance.Get()) d->ClearDialogAction();
}
