// The cash-out prerequisite dialogs and the confirmation.
#include <algorithm>

#include "ads/ADManager.h"
#include "cashout/RNeedADLayer.h"
#include "cashout/RNeedTokenLayer.h"
#include "cashout/RedeemTipsLayer.h"
#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/scene/UIImage.h"
#include "engine/scene/UIText.h"
#include "engine/store/PlayerPrefs.h"
#include "engine/ui/LayoutRebuilder.h"
#include "foundation/GameTools.h"
#include "native/Platform.h"
#include "state/Wallet.h"
#include "state/GCache.h"
#include "state/GameManager.h"
#include "ui/UITool.h"

VOSTREL_COMPONENT(RNeedTokenLayer, "RNeedTokenLayer");
VOSTREL_COMPONENT(RNeedADLayer, "RNeedADLayer");
VOSTREL_COMPONENT(RedeemTipsLayer, "RedeemTipsLayer");

namespace {

// Argument i replaces the first "{i}": "{0}/{1}" with 12 and 30 becomes "12/30". Each search
// starts at the beginning of the text, so an argument that itself contains a later tag would be
// filled too.
std::string Fill(std::string text, std::initializer_list<std::string> args) {
  int i = 0;
  for (const std::string& a : args) {
    const std::string tag = "{" + std::to_string(i++) + "}";
    const auto at = text.find(tag);
    if (at != std::string::npos) text.replace(at, tag.size(), a);
  }
  return text;
}
std::string N(int v) { return std::to_string(v); }
// A null label is skipped, so a dialog lacking one of its texts still shows the rest.
void SetText(engine::UIText* t, const std::string& s) {
  if (t) t->text = s;
}
void SetFill(engine::UIImage* i, float a, float b) {
  // A balance of 15000 against 30000 fills half the bar, and anything above the target stays at
  // full. A target of zero or less gives an empty bar instead of a division by zero.
  if (i) i->fillAmount = b > 0 ? std::clamp(a / b, 0.0f, 1.0f) : 0.0f;
}
// Both dialogs close alike: hidden at once, gone at the end of the frame, and the cash-out screen told
// 0.2 s later (so its labels count up in view).
void CloseDialog(LayerBase* layer, std::function<void(bool)> cb) {
  // A close button and a finished video can both ask for the close; without this check the
  // callback would be scheduled twice.
  if (layer->IsClosing()) return;
  layer->gameObject()->SetActive(false);
  layer->DestroyMe();
  // The lambda owns a copy of the callback, because the layer and its member may be gone when the
  // delay ends.
  if (cb) GameTools::DelayDoTweenUpdateAction([cb] { cb(false); }, 0.2f);
}
// The offer and the plain close button by the claims left.
void ShowOffer(engine::Transform* t, int left) {
  // Exactly one of the two is active for any count; a negative count is treated like zero.
  UITool::SetActive(t->Find("Bg/ad_enable"), left > 0);
  UITool::SetActive(t->Find("Bg/btn_cool"), left <= 0);
}

}  // namespace

// ---------------------------------------------------------------- RNeedTokenLayer

void RNeedTokenLayer::Awake() {
  engine::Transform* t = transform();
  // Init writes through these Refs, so the lookups have to be done before it runs.
  text_amount = TransformExt::FindText(t, "Bg/text_amount");
  text_process = TransformExt::FindText(t, "Bg/text_process");
  text_cost = TransformExt::FindText(t, "Bg/cost/text_cost");
  text_adtimes = TransformExt::FindText(t, "Bg/ad_enable/btn_ad/text_adtimes");
  process_bar = TransformExt::FindImage(t, "Bg/bar");
  engine::Ref<RNeedTokenLayer> self(this);
  // The close buttons go through CloseLayer rather than DestroyMe, as otherwise the callback given
  // to Init would not be called.
  for (const char* b : {"Bg/btn_cool", "Bg/ad_enable/btn_later", "Bg/btn_close"})
    UITool::BindClick(t->Find(b), [self] { if (self) self->CloseLayer(); });
  UITool::BindClick(t->Find("Bg/ad_enable/btn_ad"), [self] { if (self) self->OnClickAd(); });
}

void RNeedTokenLayer::Init(const RedeemBean& data, std::function<void(bool)> action) {
  Platform::SendEvent("cashout_ad_coin_trigger");
  callback = std::move(action);
  data_ = data;
  SetText(text_amount.Get(), GameTools::FormatIndNum(static_cast<int32_t>(data.in_amount)));
  SetText(text_cost.Get(), GameTools::FormatIndNum(static_cast<int32_t>(data.out_amount)));
  // Has to follow the new cost text: the row is laid out again at once to fit it. IsRect guards
  // the static_cast below.
  if (engine::Transform* cost = transform()->Find("Bg/cost"); cost && cost->IsRect())
    engine::LayoutRebuilder::ForceRebuildLayoutImmediate(static_cast<engine::RectTransform*>(cost));
  const int gold = GameManager::Gold();
  // With 12000 tokens and a price of 30000 the bar stands at 0.4 and the label reads "12000 /
  // 30000".
  SetFill(process_bar.Get(), static_cast<float>(gold), static_cast<float>(data.out_amount));
  SetText(text_process.Get(), Fill("{0} / {1}", {N(gold), N(data.out_amount)}));
  // After 3 claims the button reads "Klaim(17/20)"; after 20 nothing is left and ShowOffer swaps
  // the offer for the plain close button.
  const int left = kClaims - GCache::GetRedeemTokenAdTimes();
  SetText(text_adtimes.Get(), Fill("Klaim({0}/{1})", {N(left), N(kClaims)}));
  ShowOffer(transform(), left);
}

void RNeedTokenLayer::OnClickAd() {
  engine::Ref<RNeedTokenLayer> self(this);
  ADManager::PlayRewardVideo(ADType::RedeemToken, [self] {
    // Paid even if the dialog went meanwhile; never beyond the claims of the installation.
    if (GCache::GetRedeemTokenAdTimes() >= kClaims) return;
    Platform::SendEvent("cashout_ad_coin_watch");
    Wallet::Commit([] {
      Wallet::CreditUnits(Currency::Gold, kReward, "cashout_token_video");
      GCache::AddRedeemTokenAdTimes(1);
    });
    if (RNeedTokenLayer* l = self.Get()) l->CloseLayer();
  });
}

void RNeedTokenLayer::CloseLayer() { CloseDialog(this, callback); }

// ---------------------------------------------------------------- RNeedADLayer

void RNeedADLayer::Awake() {
  engine::Transform* t = transform();
  text_amount = TransformExt::FindText(t, "Bg/text_amount");
  text_process = TransformExt::FindText(t, "Bg/text_process");
  text_limit = TransformExt::FindText(t, "Bg/text_limit");
  text_need = TransformExt::FindText(t, "Bg/ad_enable/text_desc");
  text_adtimes = TransformExt::FindText(t, "Bg/ad_enable/btn_ad/Text");
  process_bar = TransformExt::FindImage(t, "Bg/bar");
  engine::Ref<RNeedADLayer> self(this);
  for (const char* b : {"Bg/btn_close", "Bg/ad_enable/btn_later", "Bg/btn_cool"})
    UITool::BindClick(t->Find(b), [self] { if (self) self->CloseLayer(); });
  UITool::BindClick(t->Find("Bg/ad_enable/btn_ad"), [self] { if (self) self->OnClickAd(); });
}

// The caller counts real over the tier's own period, today for a daily tier and lifetime
// otherwise, as the limit text states that period. Expects real below limit: 12 of 30 shows
// "12/30" and 18 videos still to watch.
void RNeedADLayer::Init(const RedeemBean& data, int real, int limit, std::function<void(bool)> action) {
  Platform::SendEvent("cashout_ad_video_trigger");
  callBack = std::move(action);
  SetText(text_amount.Get(), GameTools::FormatIndNum(static_cast<int32_t>(data.in_amount)));
  SetText(text_process.Get(), Fill("{0}/{1}", {N(real), N(limit)}));
  SetText(text_limit.Get(),
          Fill(data.daily() ? "Total menonton {0} video hari ini" : "Total menonton {0} video", {N(limit)}));
  SetText(text_need.Get(), Fill("Masih harus menonton <color=#CD1A14>{0}</color> iklan", {N(limit - real)}));
  SetFill(process_bar.Get(), static_cast<float>(data.real), static_cast<float>(limit));
  const int left = kClaims - GCache::GetRedeemOnlyAdTimes();
  SetText(text_adtimes.Get(), Fill("Klaim({0}/{1})", {N(left), N(kClaims)}));
  ShowOffer(transform(), left);
}

void RNeedADLayer::OnClickAd() {
  engine::Ref<RNeedADLayer> self(this);
  ADManager::PlayRewardVideo(ADType::RedeemAd, [self] {
    Platform::SendEvent("cashout_ad_video_watch");
    // This dialog pays no tokens and only counts the claim. At 50 the counter stops, but unlike in
    // the token dialog the layer still closes.
    if (GCache::GetRedeemOnlyAdTimes() < kClaims) GCache::AddRedeemOnlyAdTimes(1);
    if (RNeedADLayer* l = self.Get()) l->CloseLayer();
  });
}

// The callback receives false even after a watched video, so it tells the caller that the dialog
// closed, not that the condition is met.
void RNeedADLayer::CloseLayer() { CloseDialog(this, callBack); }

// ---------------------------------------------------------------- RedeemTipsLayer

void RedeemTipsLayer::Awake() {
  engine::Ref<RedeemTipsLayer> self(this);
  // No callback waits for this dialog, so the button destroys it directly instead of going through
  // CloseDialog.
  UITool::BindClick(transform()->Find("Bg/Btn_Ok"), [self] { if (self) self->DestroyMe(); });
}
