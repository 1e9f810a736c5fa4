/*
 * Wires the buttons of two bonus dialogs by template path and lets the end dialog reach one
 * outcome only. InitUI picks the visible panel; then a finished video or a take button sets done_,
 * runs the matching callback and destroys the layer. Listeners hold a checked Ref, so a video
 * callback arriving after the dialog is gone does nothing.
 */
#include "bonus/SpLevelEndLayer.h"

#include "ads/ADManager.h"
#include "engine/core/Content.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "native/Platform.h"

VOSTREL_COMPONENT(SpLevelEndLayer, "SpLevelEndLayer");
VOSTREL_COMPONENT(BonusTipsLayer, "BonusTipsLayer");

namespace {

// Gives null for a missing path or Button, and callers skip it, so a template may leave buttons
// out.
engine::Button* ButtonAt(engine::GameObject* root, const char* path) {
  engine::Transform* t = root->transform()->Find(path);
  return t ? t->gameObject()->GetComponent<engine::Button>() : nullptr;
}

const char* KindDigit(ItemType t) { return t == ItemType::Gold ? "1" : "2"; }

}  // namespace

void SpLevelEndLayer::Configure(const nlohmann::json& j, engine::ContentContext& ctx) {
  ctx.BindObject(j, "tryAgainPanel", tryAgainPanel);
  ctx.BindObject(j, "btnConfirm", btnConfirm);
}

void SpLevelEndLayer::Awake() {
  engine::Ref<SpLevelEndLayer> self(this);
  if (engine::Button* b = ButtonAt(gameObject(), "Bg/tryAgainPanel/btnVideo"))
    b->onClick.AddListener([self] { if (self) self->OnClickTryAgain(); });
  for (const char* path : {"Bg/tryAgainPanel/btnGiveUp", "Bg/btnConfirm"})
    if (engine::Button* b = ButtonAt(gameObject(), path))
      b->onClick.AddListener([self] { if (self) self->OnClickGetReward(); });
}

void SpLevelEndLayer::InitUI(bool tryAgainAble, ItemType t) {
  type = t;
  if (tryAgainPanel) tryAgainPanel->SetActive(tryAgainAble);
  if (btnConfirm) btnConfirm->SetActive(!tryAgainAble);
  if (isFirst) Platform::SendEvent("splevel_dialog_first");
  // From here on isFirst tells whether the retry was offered; OnClickGetReward reads it, so the
  // plain confirm button does not count as giving up.
  isFirst = tryAgainAble;
  if (tryAgainAble) Platform::SendEvent(std::string("crazychest_ad_trigger_") + KindDigit(type));
}

void SpLevelEndLayer::OnClickTryAgain() {
  if (done_) return;
  engine::Ref<SpLevelEndLayer> self(this);
  // done_ stays false until the callback runs, so giving up remains possible meanwhile; the
  // callback then finds done_ set or the Ref empty.
  ADManager::PlayRewardVideo(ADType::SpLevelAgain, [self] {
    if (self) self->OnRewardAdClosed();
  });
}

void SpLevelEndLayer::OnRewardAdClosed() {
  if (done_) return;
  done_ = true;
  if (clickTrygain) clickTrygain();
  Platform::SendEvent(std::string("crazychest_ad_watch_") + KindDigit(type));
  DestroyMe();
}

void SpLevelEndLayer::OnClickGetReward() {
  if (done_) return;
  done_ = true;
  if (isFirst) Platform::SendEvent("splevel_giveup_try_again");
  if (clickGetReward) clickGetReward();
  DestroyMe();
}

void BonusTipsLayer::Awake() {
  engine::Ref<BonusTipsLayer> self(this);
  for (const char* path : {"Bg/btnOk", "Bg/btnClose", "Dim"})
    if (engine::Button* b = ButtonAt(gameObject(), path))
      b->onClick.AddListener([self] { if (self) self->DestroyMe(); });
}
