// SignLayer: claims, redraws and the ticker of the check-in panel.
#include "rewards/SignLayer.h"

#include <algorithm>

#include "ads/ADManager.h"
#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/store/PlayerPrefs.h"
#include "engine/core/Transform.h"
#include "engine/scene/UIImage.h"
#include "engine/scene/UIText.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "foundation/GameTools.h"
#include "native/Platform.h"
#include "rewards/FragmentPrizes.h"
#include "rewards/SignItem.h"
#include "state/GCache.h"
#include "ui/DialogLayerManager.h"
#include "ui/LanguageManager.h"
#include "ui/UITool.h"

VOSTREL_COMPONENT(SignLayer, "SignLayer");

void SignLayer::Awake() {
  engine::Transform* t = transform();
  text_process = TransformExt::FindText(t, "Bg/top/text_process");
  bar_process = TransformExt::FindImage(t, "Bg/top/bar");
  list.clear();
  // A slot is added even for a tile that is not found, so list[k - 1] always means day k.
  for (int k = 1; k <= 7; ++k) list.push_back(TransformExt::FindT<SignItem>(t, "Bg/mid/" + std::to_string(k)));
  btn_sign = TransformExt::FindButton(t, "Bg/mid/btn_sign");
  btn_signed = TransformExt::FindButton(t, "Bg/mid/btn_signed");
  engine::Ref<SignLayer> self(this);
  UITool::BindClick(t->Find("Bg/top/btn_dh"), [self] {
    if (SignLayer* l = self.Get()) l->OnClickDh();
  });
  UITool::BindClick(t->Find("Bg/top/btn_back"), [self] {
    if (SignLayer* l = self.Get()) l->OnClickClose();
  });
  UITool::BindClick(btn_sign.Get(), [self] {
    if (SignLayer* l = self.Get()) l->OnClickSign();
  });
}

// Runs on each opening: the state is redrawn from the store and the ticker chain starts again,
// after OnDisable stopped it.
void SignLayer::OnEnable() {
  Init();
  StartScroll();
}

void SignLayer::OnDisable() {
  sequence.Kill();
  // A stopped line would stay where it stopped: the strip starts empty when the panel shows again.
  for (const char* l : {"Bg/bottom/1", "Bg/bottom/2"})
    if (engine::Transform* t = transform()->Find(l)) {
      engine::Tweens::Kill(t);
      if (auto* text = t->gameObject()->GetComponent<engine::UIText>()) text->text.clear();
    }
  CancelInvoke("StartScroll");
}

void SignLayer::Init() {
  const int n = GCache::SignDays();
  const bool can = GCache::CanSign();
  UITool::SetActive(btn_sign.Get(), can);
  UITool::SetActive(btn_signed.Get(), !can);
  for (int k = 1; k <= static_cast<int>(list.size()); ++k)
    if (SignItem* item = list[k - 1].Get()) item->Init(k, signReward[k - 1], n >= k);
  const int balance = GCache::FragmentCount();
  const int cost = FragmentPrizes::Cost();
  if (text_process) text_process->text = GameTools::FormatIndNum(balance) + "/" + GameTools::FormatIndNum(cost);
  if (bar_process) bar_process->fillAmount = std::clamp(static_cast<float>(balance) / cost, 0.0f, 1.0f);
}

std::string SignLayer::TickerLine() {
  const auto& prizes = FragmentPrizes::All();
  if (prizes.empty()) return "";
  const auto& p = prizes[GameTools::GetRandomByTween(0, static_cast<int>(prizes.size()) - 1)];
  LanguageManager* lm = LanguageManager::Instance();
  std::string line = lm ? lm->GetTextWithKey("string_sign_ticker") : "{1}: {0} fragmen (penukaran belum dibuka)";
  auto put = [&line](const char* mark, const std::string& v) {
    if (auto at = line.find(mark); at != std::string::npos) line.replace(at, 3, v);
  };
  put("{0}", GameTools::FormatIndNum(FragmentPrizes::Cost()));
  put("{1}", LanguageManager::TextOr(p.name, p.name));
  return line;
}

void SignLayer::StartScroll() {
  if (index >= 3) index = 1;
  engine::Transform* line = transform()->Find("Bg/bottom/" + std::to_string(index));
  if (!line) return;
  if (engine::UIText* text = line->gameObject()->GetComponent<engine::UIText>()) text->text = TickerLine();
  if (!line->IsRect()) return;
  auto* rt = static_cast<engine::RectTransform*>(line);
  const auto* strip = line->parent() && line->parent()->IsRect() ? static_cast<engine::RectTransform*>(line->parent()) : nullptr;
  const TickerRun run = UITool::PlanTicker(rt, strip ? strip->RectSize().x : 600.0f, kTickerSpeed, kTickerGap);
  engine::Tweens::Kill(line);  // only this line's crossing: the other one is still on its way
  rt->anchoredPosition.x = run.from;
  sequence = engine::DOAnchorPosX(rt, run.to, run.seconds).SetEase(engine::Ease::Linear);
  engine::Ref<SignLayer> self(this);
  Invoke("StartScroll", [self] {
    if (SignLayer* l = self.Get()) {
      ++l->index;
      l->StartScroll();
    }
  }, std::max(run.nextAfter, kTickerEvery));
}

void SignLayer::OnClickSign() {
  Platform::SendEvent("day7_check_ad_watch");
  engine::Ref<SignLayer> self(this);
  ADManager::PlayRewardVideo(ADType::Sign, [self] {
    if (SignLayer* l = self.Get()) l->OnRewardVideoClose();
  });
}

// The number of claims made is also the index of the next step: 0 pays 10 fragments, 6 pays 200,
// and 7 is out of range and pays nothing. The redraw follows either way.
void SignLayer::OnRewardVideoClose() {
  const int made = GCache::SignDays();
  // The fragments, today's flag and the count of check-ins change together.
  if (made >= 0 && made < static_cast<int>(signReward.size()))
    engine::PlayerPrefs::Transaction([made] { GCache::TodaySign(signReward[made]); });
  Init();
}

void SignLayer::OnClickDh() {
  Platform::SendEvent("day7_phone_click");
  if (DialogLayerManager* m = DialogLayerManager::intance.Get()) m->CreateLayerByName("FragmentLayer");
}

// Only deactivates the panel, so index and the found children survive until the next opening.
void SignLayer::OnClickClose() { gameObject()->SetActive(false); }
