/*
 * Shows the gold and money of a finished level and lets the player collect them once or doubled.
 * Awake wires the buttons, and InitReward must then supply the amounts and choose which buttons
 * are visible. The video callback changes only the figures and mul; the box itself is paid when
 * OnClickCool passes mul to the play controller and removes the dialog.
 */
#include "gameplay/GameOverLayer.h"

#include "ads/ADManager.h"
#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "gameplay/BalanceBox.h"
#include "gameplay/FloatNumAttr.h"
#include "gameplay/GamePlayManager.h"
#include "gameplay/IntNumAttr.h"

VOSTREL_COMPONENT(GameOverLayer, "GameOverLayer");

namespace {

engine::Button* ButtonAt(engine::GameObject* root, const char* path) {
  engine::Transform* t = root->transform()->Find(path);
  engine::Button* b = t ? t->gameObject()->GetComponent<engine::Button>() : nullptr;
  if (!b) engine::Log::Error("GameOverLayer: no button at '" + std::string(path) + "'");
  return b;
}

}  // namespace

void GameOverLayer::Configure(const nlohmann::json& j, engine::ContentContext& ctx) {
  ctx.BindComponent(j, "goldText", goldText);
  ctx.BindComponent(j, "moneyText", moneyText);
  ctx.BindObject(j, "goldPanel", goldPanel);
  ctx.BindObject(j, "moneyPanel", moneyPanel);
}

void GameOverLayer::Awake() {
  btn_next = ButtonAt(gameObject(), "Bg/btn_next");
  btn_double = ButtonAt(gameObject(), "Bg/double/btn_double");
  engine::Ref<GameOverLayer> self(this);
  if (btn_double) btn_double->onClick.AddListener([self] { if (self) self->OnClickDouble(); });
  if (engine::Button* normal = ButtonAt(gameObject(), "Bg/double/btn_normal"))
    normal->onClick.AddListener([self] { if (self) self->OnClickCool(); });
  if (btn_next) btn_next->onClick.AddListener([self] { if (self) self->OnClickCool(); });
}

void GameOverLayer::InitReward(int level, int goldIn, float moneyIn) {
  mul = 1;
  if (level == 1 && goldIn == 0) {
    // The 100 goes into the box as well as the figure, because closing the dialog passes on only a
    // multiplier, not an amount.
    BalanceBox::inBoxGolds(BalanceBox::inBoxGolds() + 100);
    goldIn = 100;
  }
  gold = goldIn;
  money = moneyIn;
  if (IntNumAttr* g = goldText.Get()) {
    g->prestr = "+";
    g->current = gold;
    g->target = gold;
    g->SetText(gold);
  }
  if (FloatNumAttr* m = moneyText.Get()) m->Init(money, "+");
  // With nothing to double, the group holding the double and normal buttons is hidden and btn_next
  // is the one way out; otherwise it is the reverse.
  const bool nothing = money == 0 && gold == 0;
  if (btn_double) {
    if (engine::Transform* group = btn_double->transform()->parent()) group->gameObject()->SetActive(!nothing);
    btn_double->gameObject()->SetActive(!nothing);
  }
  if (btn_next) btn_next->gameObject()->SetActive(nothing);
}

void GameOverLayer::OnClickDouble() {
  engine::Ref<GameOverLayer> self(this);
  // Nothing is doubled at the click. The handle is tested in the callback because the dialog may
  // be gone by then.
  ADManager::PlayRewardVideo(ADType::GameRewardDouble, [self] {
    if (self) self->OnVideoClose();
  });
}

void GameOverLayer::OnVideoClose() {
  if (btn_double)
    if (engine::Transform* group = btn_double->transform()->parent()) group->gameObject()->SetActive(false);
  if (btn_next) btn_next->gameObject()->SetActive(true);
  // The doubled targets come from the stored gold and money, not from the figures on show, so a
  // repeated call would not double them again.
  if (IntNumAttr* g = goldText.Get()) g->SetTarget(gold * 2, 0);
  if (FloatNumAttr* m = moneyText.Get()) m->SetTarget(money * 2);
  mul = 2;
}

void GameOverLayer::OnClickCool() {
  if (GamePlayManager* gm = GamePlayManager::instance.Get()) gm->OnGameOver(mul);
  engine::Destroy(gameObject());
}
