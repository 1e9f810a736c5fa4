#include "shell/EvaluationDialog.h"

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/scene/UIImage.h"
#include "foundation/GameTools.h"
#include "native/Platform.h"
#include "native/TrackerManager.h"
#include "platform/UrlOpener.h"
#include "state/GameHooks.h"
#include "state/PlayerInfo.h"
#include "ui/SoundManager.h"
#include "ui/Toast.h"
#include "ui/UITool.h"
#include "ui/LanguageManager.h"
#include "engine/core/Texts.h"

VOSTREL_COMPONENT(EvaluationDialog, "EvaluationDialog");

void EvaluationDialog::Configure(const nlohmann::json& j, engine::ContentContext& ctx) {
  ctx.BindObject(j, "bgImage", bgImage);
  for (int i = 0; i < 5; ++i) {
    const std::string field = "image" + std::to_string(i + 1);
    ctx.BindComponent(j, field.c_str(), images[i]);
  }
  star1 = j.value("star1", star1);
  star2 = j.value("star2", star2);
}

void EvaluationDialog::Awake() {
  if (intance) return;
  intance = this;
  GameHooks::rating->owner = this;
  GameHooks::rating->Open = [] {
    if (EvaluationDialog* d = intance.Get(); d && ShouldUserScore()) d->showUI(nullptr);
  };
  engine::Ref<EvaluationDialog> self = this;
  UITool::BindClick(transform()->Find("Bg/Card/btn_rate"), [self] {
    if (self) self->rateButtonClick();
  });
  UITool::BindClick(transform()->Find("Bg/Card/btn_later"), [self] {
    if (self) self->laterButtonClick();
  });
}

void EvaluationDialog::OnDestroy() {
  GameHooks::Release(GameHooks::rating, this);
  // The shared reference is cleared only by the instance it points to; a later copy being
  // destroyed must not unset the first.
  if (intance.Get() == this) intance.Reset();
}

void EvaluationDialog::showUI(std::function<void()> f) {
  finish = std::move(f);
  isShow = true;
  UITool::SetActive(bgImage.Get(), true);
}

void EvaluationDialog::hideUI() {
  isShow = false;
  UITool::SetActive(bgImage.Get(), false);
  // All stars are lit again and index returns to 5, so pressing the rate button without touching a
  // star submits five.
  for (auto& img : images)
    if (engine::UIImage* i = img.Get()) i->SetSprite(star1);
  index = 5;
}

void EvaluationDialog::Light(int k) {
  // With k = 3, images 0 to 2 get star1, images 3 and 4 get star2, and index becomes 3.
  for (int i = 0; i < 5; ++i)
    if (engine::UIImage* img = images[i].Get()) img->SetSprite(i < k ? star1 : star2);
  index = k;
}

void EvaluationDialog::Update() {
  if (!isShow) return;
  if (!engine::Input::GetMouseButtonDown(0) && !engine::Input::GetMouseButton(0) && !engine::Input::GetMouseButtonUp(0))
    return;
  const engine::Vec2 p = engine::Input::PointerCanvas();
  for (int i = 0; i < 5; ++i) {
    engine::UIImage* img = images[i].Get();
    // A missing image, or one without a rectangle, cannot be hit and is skipped.
    if (!img || !img->transform()->IsRect()) continue;
    if (static_cast<engine::RectTransform*>(img->transform())->ContainsWorldPoint(p)) {
      Light(i + 1);
      return;
    }
  }
}

void EvaluationDialog::rateButtonClick() {
  if (SoundManager* s = SoundManager::instance.Get()) s->PlaybtnSfx();
  PlayerInfo::SetUserScore(index);
  PlayerInfo::SetUserScoreTime(GameTools::GetCurrentTimestamp());
  if (index == 5)
    UrlOpener::Open(kStoreUrl);
  else
    Toast::ShowMessage(LanguageManager::TextOr("string_thanks", "Terima kasih!"), 1.2f);
  if (finish) finish();
  TrackerManager::EvaluationStar(index);
  hideUI();
}

void EvaluationDialog::laterButtonClick() {
  if (SoundManager* s = SoundManager::instance.Get()) s->PlaybtnSfx();
  // -1 marks a refusal, which ShouldUserScore treats with a shorter wait than a low rating.
  PlayerInfo::SetUserScore(-1);
  PlayerInfo::SetUserScoreTime(GameTools::GetCurrentTimestamp());
  if (finish) finish();
  Platform::SendEvent("evaluation_refused");
  hideUI();
}

bool EvaluationDialog::ShouldUserScore() {
  return ShouldUserScore(PlayerInfo::UserScore(), PlayerInfo::UserScoreTime(), GameTools::GetCurrentTimestamp());
}

bool EvaluationDialog::ShouldUserScore(int s, int64_t t, int64_t now) {
  if (s > 4) return false;
  if (s == 0 || (s < 0 && s != -1)) return true;
  const int64_t days = GameTools::GetTimesDtDays(t, now);
  // One day after the answer, -1 gives true (1 >= 1) but a score of 3 gives false (1 < 2); on the
  // second day both give true.
  return s == -1 ? days >= 1 : days >= 2;
}
