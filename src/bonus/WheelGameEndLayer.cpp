#include "bonus/WheelGameEndLayer.h"

#include <cmath>
#include <cstdio>

#include "ads/ADManager.h"
#include "bonus/BonusRewardDialog.h"
#include "state/Wallet.h"
#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/scene/UIImage.h"
#include "engine/scene/UIText.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "foundation/GameTools.h"
#include "gameplay/GamePlayManager.h"
#include "native/Platform.h"
#include "state/GameManager.h"
#include "ui/LanguageManager.h"

VOSTREL_COMPONENT(WheelGameEndLayer, "WheelGameEndLayer");

namespace {

// "20", "1.5", "2.5": the label's number in its shortest form.
std::string Shortest(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
  return buf;
}

// Sets y to 0 as well, so it suits only things laid out along the strip's single line.
void SetRectX(engine::Transform* t, float x) {
  if (t->IsRect())
    static_cast<engine::RectTransform*>(t)->anchoredPosition = {x, 0};
  else
    t->localPosition = {x, 0};
}

}  // namespace

void WheelGameEndLayer::Configure(const nlohmann::json& j, engine::ContentContext& ctx) {
  ctx.BindComponent(j, "textPanel", textPanel);
  ctx.ReadTemplate(j, "item", item);
  ctx.BindComponent(j, "goldText", goldText);
  ctx.BindComponent(j, "moneyText", moneyText);
  ctx.BindObject(j, "goldPanel", goldPanel);
  ctx.BindObject(j, "moneyPanel", moneyPanel);
  ctx.BindObject(j, "multiplePanel", multiplePanel);
  ctx.BindObject(j, "btnGetReward", btnGetReward);
  ctx.BindObject(j, "btnVideo", btnVideo);
  ctx.BindObject(j, "btnWithoutMulti", btnWithoutMulti);
  ctx.BindObject(j, "btnMultiGetReward", btnMultiGetReward);
  ctx.ReadSprite(j, "normal", normal);
  ctx.ReadSprite(j, "force", force);
  ctx.Read(j, "space", space);
}

void WheelGameEndLayer::Awake() {
  engine::Ref<WheelGameEndLayer> self(this);
  auto bind = [](engine::GameObject* go, std::function<void()> fn) {
    if (engine::Button* b = go ? go->GetComponent<engine::Button>() : nullptr) b->onClick.AddListener(std::move(fn));
  };
  bind(btnVideo.Get(), [self] { if (self) self->OnClickWatchVideo(); });
  for (engine::GameObject* go : {btnGetReward.Get(), btnWithoutMulti.Get(), btnMultiGetReward.Get()})
    bind(go, [self] { if (self) self->OnClickGetReward(); });
  // Hidden until the strip has landed; OnRewardAdClosed shows it together with hiding the video
  // button.
  if (btnMultiGetReward) btnMultiGetReward->SetActive(false);
}

void WheelGameEndLayer::Start() { InitGame(); }

void WheelGameEndLayer::ShowAmount() {
  if (engine::UIText* t = goldText.Get()) t->text = "+" + bonus::FormatIndNum_2(rewardAmount);
  // The rounding to two decimals is for the label only: 1.234 shows as 1.23, while
  // OnClickGetReward banks the unrounded amount.
  if (engine::UIText* t = moneyText.Get())
    t->text = "+" + LanguageManager::GetHB() + GameTools::FormatIndFloat(std::round(rewardAmount * 100.0f) / 100.0f);
}

void WheelGameEndLayer::InitUI(float amount, bool money, float m) {
  isMuled = false;
  rewardAmount = amount;
  plainAmount_ = amount;
  isMoney = money;
  multiple = m;
  ShowAmount();
  if (goldPanel) goldPanel->SetActive(!isMoney);
  if (moneyPanel) moneyPanel->SetActive(isMoney);
  Platform::SendEvent(isMoney ? "multilspin_ad_trigger_2" : "multilspin_ad_trigger_1");
}

void WheelGameEndLayer::InitGame() {
  scrollNums = GameTools::GetRandomByTween(6, 7);
  engine::Transform* panel = textPanel.Get();
  if (!panel || item.empty()) return;
  for (int r = 0; r < scrollNums; ++r)
    for (int c = 0; c < 10; ++c) {
      engine::GameObject* cell = engine::Instantiate(item, panel);
      if (!cell) return;
      cell->transform()->localScale = {1, 1};
      // Cells run on across rows in one line: with space 98, cell (1, 0) lies 980 to the right of
      // cell (0, 0), and cell (0, 2) starts at 196 - 32.47 = 163.53.
      SetRectX(cell->transform(), static_cast<float>((10 * r + c) * space) - 32.47f);
      cell->SetActive(true);
      // The name "row_column" is how OnRewardAdClosed finds the landing cell again, so both places
      // must build it alike.
      cell->SetName(std::to_string(r) + "_" + std::to_string(c));
      if (engine::UIText* t = cell->GetComponentInChildren<engine::UIText>(true))
        t->text = (r == 0 && c == 2) ? "x ?" : "x" + Shortest(mNums[static_cast<size_t>(c)]);
    }
}

// Needs scrollNums from InitGame, and x must equal an entry of mNums exactly, since an unmatched
// value leaves indexX at 0. The distance brings the chosen cell to where cell (0, 2) started,
// hence the c - 2.
void WheelGameEndLayer::InitMultiple(float x) {
  indexX = 0;
  for (int c = 0; c < 10; ++c)
    if (mNums[static_cast<size_t>(c)] == x) indexX = c;
  const int b = scrollNums - 1;
  const int c = indexX;
  if (c == 2) {
    indexY = b;
    scrollLenght = 10 * b * space;
  } else if (c < 2) {
    // The first three columns land in the last row, later ones a row earlier, so at least seven
    // cells remain to the right of the landing cell. With six rows, x20 is column 0 and scrolls (0
    // - 2 + 50) * 98 = 4704; x5 is column 4 and scrolls (4 - 2 + 40) * 98 = 4116.
    indexY = b;
    scrollLenght = ((c - 2) + 10 * b) * space;
  } else {
    indexY = b - 1;
    scrollLenght = (c - 2 + 10 * (b - 1)) * space;
  }
}

void WheelGameEndLayer::OnClickWatchVideo() {
  if (isMuled || taken_) return;
  engine::Ref<WheelGameEndLayer> self(this);
  ADManager::PlayRewardVideo(ADType::WheelMul, [self] {
    if (self) self->OnRewardAdClosed();
  });
}

void WheelGameEndLayer::OnRewardAdClosed() {
  if (isMuled || taken_) return;
  // Set before the scroll starts, so a repeated callback or another tap on the still visible video
  // button cannot multiply again.
  isMuled = true;
  Platform::SendEvent(isMoney ? "multilspin_ad_watch_2" : "multilspin_ad_watch_1");
  if (btnWithoutMulti) {
    btnWithoutMulti->SetActive(false);
    if (auto* b = btnWithoutMulti->GetComponent<engine::Button>()) b->interactable = false;
  }
  isSpined = true;
  InitMultiple(multiple);
  engine::Transform* panel = textPanel.Get();
  engine::Ref<WheelGameEndLayer> self(this);
  auto arrived = [self] {
    if (!self) return;
    WheelGameEndLayer* me = self.Get();
    engine::Transform* p = me->textPanel.Get();
    engine::Transform* cell = p ? p->Find(std::to_string(me->indexY) + "_" + std::to_string(me->indexX)) : nullptr;
    engine::Ref<engine::UIImage> img = cell ? cell->gameObject()->GetComponent<engine::UIImage>() : nullptr;
    const std::string on = me->force, off = me->normal;
    // Five switches at 0, 0.15, 0.3, 0.45 and 0.6 seconds alternate the sprites and end on
    // `force`, so the cell stays highlighted. The take button below appears at the time of the
    // last switch.
    for (int i = 0; i < 5; ++i)
      engine::DelayedCall(0.15f * static_cast<float>(i), [img, on, off, i] {
        if (img) img->SetSprite(i % 2 == 0 ? on : off);
      }).SetTarget(me);
    engine::DelayedCall(0.6f, [self] {
      if (!self) return;
      if (self->btnMultiGetReward) self->btnMultiGetReward->SetActive(true);
      if (self->btnVideo) self->btnVideo->SetActive(false);
    }).SetTarget(me);
    me->rewardAmount = me->rewardAmount * me->multiple;
    me->ShowAmount();
  };
  // Without a strip there is nothing to scroll, but the multiplied amount and the take button must
  // still come.
  if (!panel) {
    arrived();
    return;
  }
  SetRectX(panel, 0);
  engine::DOLocalMoveX(panel, static_cast<float>(-scrollLenght), 3.0f).SetEase(engine::Ease::InOutQuart).OnComplete(arrived);
}

void WheelGameEndLayer::OnClickGetReward() {
  if (taken_) return;
  taken_ = true;
  // The owed plain reward and what the video's multiple adds to it are one commit.
  const Currency c = isMoney ? Currency::Cash : Currency::Gold;
  const auto shown = Wallet::Units(c, rewardAmount);
  const int64_t plain = Wallet::Units(c, plainAmount_).value_or(0);
  Wallet::Commit([&] {
    // The plain reward is paid once (it may have been paid at a restart already); the multiple adds the rest.
    Wallet::PayOwed(kOwed, "wheel");
    if (shown && *shown > plain) Wallet::CreditUnits(c, *shown - plain, "wheel_multiple");
  });
  if (clickGetReward) clickGetReward();
  Platform::SendEvent("wheel_multiple_video");
  if (GamePlayManager* gm = GamePlayManager::instance.Get())
    if (gm->wheelLayer) gm->WeelGameOver();
  DestroyMe();
}
