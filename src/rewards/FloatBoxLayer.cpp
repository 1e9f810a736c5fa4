// FloatBoxLayer: the gold or money offer of a tapped floating box.
#include "rewards/FloatBoxLayer.h"

#include <string>

#include "ads/ADManager.h"
#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/store/PlayerPrefs.h"
#include "engine/core/Log.h"
#include "engine/scene/UIText.h"
#include "engine/ui/Button.h"
#include "foundation/GameTools.h"
#include "native/Platform.h"
#include "rewards/GetRewardLayer.h"
#include "state/G_Configs.h"
#include "state/GameManager.h"
#include "state/Wallet.h"
#include "state/PlayerInfo.h"
#include "ui/LanguageManager.h"
#include "ui/UITool.h"

// Takes an offer from display to payment. Awake finds the widgets and binds the buttons, then Init
// stores the kind and amount and fills in the texts. OnClickAd starts the video, whose callback
// leads to OnRewardClose, where the box is counted and the stored amount is paid through the
// reward dialog or directly. The day's limit is checked at display, at the click and again before
// payment.
VOSTREL_COMPONENT(FloatBoxLayer, "FloatBoxLayer");

namespace {
// Without a language manager the key itself is shown.
std::string Tr(const std::string& key) {
  LanguageManager* lm = LanguageManager::Instance();
  return lm ? lm->GetTextWithKey(key) : key;
}
// Replaces only the first "{0}", three characters long; a format without one comes back unchanged.
std::string Fill(std::string format, const std::string& value) {
  const auto at = format.find("{0}");
  if (at != std::string::npos) format.replace(at, 3, value);
  return format;
}
}  // namespace

void FloatBoxLayer::Awake() {
  engine::Transform* t = transform();
  text_amount = TransformExt::FindText(t, "Bg/text_amount");
  text_title = TransformExt::FindText(t, "Bg/text_title");
  text_desc = TransformExt::FindText(t, "Bg/text_desc");
  text_left = TransformExt::FindText(t, "Bg/btn_ad/Text");
  if (engine::Transform* o = t->Find("Bg/icon_token")) icon_token = o->gameObject();
  if (engine::Transform* o = t->Find("Bg/icon_money")) icon_money = o->gameObject();
  btn_ad_ = TransformExt::FindButton(t, "Bg/btn_ad");
  engine::Ref<FloatBoxLayer> self(this);
  UITool::BindClick(btn_ad_.Get(), [self] {
    // Taps are ignored while the dialog is closing, so a dropped offer cannot start a video.
    if (FloatBoxLayer* l = self.Get(); l && !l->IsClosing()) l->OnClickAd();
  });
  for (const char* path : {"Bg/btn_later", "Bg/btn_close"})
    UITool::BindClick(t->Find(path), [self] {
      if (FloatBoxLayer* l = self.Get(); l && !l->IsClosing()) l->OnClickClose();
    });
}

// Can fall below zero if the count exceeds the limit, so callers test for <= 0 and the label shows
// 0 instead.
int FloatBoxLayer::LeftToday() { return G_Configs::FloatBoxLimit - PlayerInfo::GetFloatBoxTimes(); }

// Needs the references that Awake fills in, and must run before the video button is used, because
// the kind and amount stored here decide the ad type and the payment. With 7 boxes paid of 30, the
// button text ends in "(23/30)".
void FloatBoxLayer::Init(bool money, float value) {
  isMoney = money;
  amount = value;
  UITool::SetActive(icon_money.Get(), isMoney);
  UITool::SetActive(icon_token.Get(), !isMoney);
  // Money is formatted as a decimal and gold as a number; the amount label and the description
  // share the same text.
  const std::string shown = isMoney ? GameTools::FormatIndFloat(amount) : GameTools::FormatIndNum(amount);
  if (text_amount) text_amount->text = "+" + shown;
  if (text_desc) text_desc->text = Fill(Tr(isMoney ? "string_getd" : "string_getc"), shown);
  if (text_title) text_title->text = Tr(isMoney ? "string_getdollar" : "string_getcoin");
  const int left = LeftToday();
  if (text_left)
    text_left->text = Tr("string_watch") + " (" + std::to_string(left < 0 ? 0 : left) + "/" +
                      std::to_string(G_Configs::FloatBoxLimit) + ")";
  // Nothing more is paid today: the video button stays but does nothing.
  if (engine::Button* b = btn_ad_.Get()) b->interactable = left > 0;
}

void FloatBoxLayer::OnClickAd() {
  if (LeftToday() <= 0) return;
  // The video's answer comes through a callback, so it holds a Ref. If the dialog is gone or
  // closing by then, nothing is counted or paid.
  engine::Ref<FloatBoxLayer> self(this);
  ADManager::PlayRewardVideo(isMoney ? ADType::FLOATBOX_Dollar : ADType::FLOATBOX_Token, [self] {
    if (FloatBoxLayer* l = self.Get(); l && !l->IsClosing()) l->OnRewardClose();
  });
}

void FloatBoxLayer::OnRewardClose() {
  // The limit is checked again: another box may have been paid while this video played.
  if (LeftToday() <= 0) {
    engine::Log::Warn("FloatBoxLayer: today's boxes are used up; the video is not paid again");
    DestroyMe();
    return;
  }
  const Currency c = isMoney ? Currency::Cash : Currency::Gold;
  const int64_t units = Wallet::Units(c, amount).value_or(0);
  // The day's box is spent and its reward owed in one commit; the reward dialog pays it.
  Wallet::Commit([units, c] {
    PlayerInfo::AddFloatBoxTimes(1);
    Wallet::Owe(kOwed, {{c, units}}, "floating_box");
  });
  DialogLayerManager* m = DialogLayerManager::intance.Get();
  engine::GameObject* go = m ? m->CreateLayerByName("GetRewardLayer") : nullptr;
  if (auto* reward = go ? go->GetComponent<GetRewardLayer>() : nullptr)
    reward->Init(isMoney, amount, nullptr, kOwed);
  else {
    // The watched video is paid even without the reward dialog.
    engine::Log::Error("FloatBoxLayer: no GetRewardLayer; paying without it");
    Wallet::PayOwed(kOwed, "floating_box");
  }
  Platform::SendEvent(isMoney ? "floatbox_dollar_ad_watch" : "floatbox_Token_ad_watch");
  DestroyMe();
}

void FloatBoxLayer::OnClickClose() { DestroyMe(); }
