// SpLevelController. Sections: content and lifecycle · start and the screen · ready, timer and break
// sequences · shots and hits · texts · end.
#include "bonus/SpLevelController.h"

#include <cmath>
#include <cstdio>

#include "bonus/Bullet.h"
#include "bonus/G_SpRewardConfig.h"
#include "bonus/SpLevelBox.h"
#include "bonus/SpLevelEndLayer.h"
#include "bonus/WheelController.h"
#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/scene/Animator.h"
#include "engine/scene/UIImage.h"
#include "engine/scene/UIText.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "foundation/GameTools.h"
#include "gameplay/GamePlayManager.h"
#include "gameplay/PlayScreenServices.h"
#include "native/Platform.h"
#include "state/G_Configs.h"
#include "state/GameHooks.h"
#include "state/GameManager.h"
#include "state/Wallet.h"
#include "state/LocalDataTool.h"
#include "ui/DialogLayerManager.h"
#include "ui/LanguageManager.h"
#include "ui/SoundManager.h"

VOSTREL_COMPONENT(SpLevelController, "SpLevelController");

namespace {

void PlayClip(const std::string& clip) {
  if (SoundManager* s = SoundManager::instance.Get()) s->PlaySingle(clip, 1);
}

engine::GameObject* ChildAt(engine::Transform* root, const char* path) {
  engine::Transform* t = root ? root->Find(path) : nullptr;
  return t ? t->gameObject() : nullptr;
}

// Shortest decimal text with at most three decimals ("15", "8.9", "0.1").
std::string Shortest(double v, int decimals) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  std::string s = buf;
  // Only text with a decimal point is trimmed, so the zeros of a whole number such as "10" survive
  // when decimals is 0.
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  if (s == "-0") s = "0";
  return s;
}

// A gold break amount is banked rounded to the nearest whole coin, halves to even.

}  // namespace

// ---------------------------------------------------------------- content and lifecycle

void SpLevelController::Configure(const nlohmann::json& j, engine::ContentContext& ctx) {
  ctx.BindObject(j, "screen", screen);
  ctx.ReadTemplate(j, "bulletPrefab", bulletPrefab);
  ctx.BindComponent(j, "paoObj", paoObj);
  ctx.BindObject(j, "boxCollider", boxCollider);
  ctx.BindComponent(j, "bulletPos", bulletPos);
  ctx.BindComponent(j, "bulletParent", bulletParent);
  ctx.BindComponent(j, "spBox", spBox);
  ctx.BindObject(j, "readyPanel", readyPanel);
  ctx.BindComponent(j, "timerText", timerText);
  ctx.ReadClip(j, "fireclip", fireclip);
  ctx.ReadClip(j, "readyGo", readyGo);
  ctx.ReadClip(j, "breakClip", breakClip);
  ctx.BindObject(j, "guidePlay", guidePlay);
  ctx.ReadTemplate(j, "textAddReward", textAddReward);
  ctx.Read(j, "textColor", textColor);
  ctx.BindObject(j, "breakPanel", breakPanel);
  ctx.BindComponent(j, "processBar", processBar);
  ctx.BindComponent(j, "boxIcon", boxIcon);
  ctx.ReadSprite(j, "normal", normal);
  ctx.ReadSprite(j, "hited", hited);
  ctx.BindComponent(j, "btnFire", btnFire);
}

engine::GameObject* SpLevelController::OpenWheel(const std::string& name, engine::Transform* parent) {
  // A scene without the wheel's template goes straight on to the next level.
  if (name.empty() || !engine::Content::Exists("templates/" + name + ".json")) return nullptr;
  engine::GameObject* go = engine::Instantiate(name, parent);
  if (go && !go->GetComponent<WheelController>()) {
    engine::Log::Error("bonus: template \"" + name + "\" has no WheelController; the level goes on without a wheel");
    engine::Destroy(go);
    return nullptr;
  }
  return go;
}

void SpLevelController::Awake() {
  if (!instance) instance = this;
  SpLevelHooks hooks;
  hooks.owner = this;
  engine::Ref<SpLevelController> self(this);
  hooks.StartSpLevel = [self](ItemType type, bool again) {
    if (self) self->StartSpLevel(type, again);
  };
  hooks.OpenDoorTip = [](bool noEntriesLeft) {
    if (DialogLayerManager* dlm = DialogLayerManager::intance.Get())
      dlm->CreateLayerByName(noEntriesLeft ? "SpLevelNoChanceLayer" : "SpLevelTipsLayer");
  };
  hooks.OpenWheel = &OpenWheel;
  GameHooks::spLevel = std::move(hooks);
  if (engine::Button* b = btnFire.Get())
    b->onClick.AddListener([self] {
      if (self) self->Shot();
    });
  if (engine::Animator* a = paoObj.Get()) {
    engine::Ref<engine::Animator> anim(a);
    a->onComplete.AddListener([anim](const std::string& s) {
      if (anim && s == "open") anim->Play("idle");
    });
  }
  if (screen) screen->SetActive(false);
}

void SpLevelController::Start() {
  // The pool: ten bullets at the muzzle, named "0".."9", hidden until fired.
  engine::Transform* parent = bulletParent.Get();
  // With no pool built, Shot finds no child to fire and stops after the cannon animation.
  if (!parent || bulletPrefab.empty()) return;
  for (int i = 0; i < 10; ++i) {
    engine::GameObject* b = engine::Instantiate(bulletPrefab, parent);
    if (!b) return;
    if (bulletPos) b->transform()->SetPosition(bulletPos->position());
    b->SetName(std::to_string(i));
    b->SetActive(false);
  }
}

void SpLevelController::OnDestroy() {
  // Leaving the scene between the break and its banking still pays the break amount.
  PayBreakReward();
  if (currentBullet) engine::Destroy(currentBullet->gameObject());
  if (screenShown_) {
    screenShown_ = false;
    playscreen::PowerPanel(true);
  }
  GameHooks::Release(GameHooks::spLevel, this);
}

// ---------------------------------------------------------------- start and the screen

bool SpLevelController::IsOpen() const { return screenShown_; }

void SpLevelController::ShowScreen(bool on) {
  // A retry starts while the screen is still open; returning here keeps it from sending the enter
  // event again and repeating the other entry effects.
  if (on == screenShown_) return;
  screenShown_ = on;
  if (screen) screen->SetActive(on);
  GamePlayManager* gm = GamePlayManager::instance.Get();
  if (on) {
    if (engine::Animator* a = paoObj.Get()) a->Play("close");
    Platform::SendEvent("crazychest_enter");
    if (gm) gm->isPauseThrow = true;
    playscreen::PowerPanel(false);
  } else {
    if (gm) {
      gm->isPauseThrow = false;
      gm->UpdateSplevelDoor();
    }
    playscreen::PowerPanel(true);
  }
}

void SpLevelController::StartSpLevel(ItemType type, bool isTryAgain) {
  ShowScreen(true);
  if (readyPanel) readyPanel->SetActive(true);
  gameType = type;
  tryAgainAble = !isTryAgain;
  currentLife = G_Configs::SplevelBoxLife;
  UpdateProcessBar();
  GameManager::SetPlayerSpLevelPro(0);
  time = G_Configs::SplevelTime;
  if (timerText) timerText->color = engine::Color::White();
  ShowTime();
  currentBullet = nullptr;
  // Has to come before ReadySequence is started below, which it would otherwise kill. It also
  // cancels a pending BoxIconBack or HideGuidePlay left by the last round, so the icon is set back
  // to normal by hand.
  StopSequences();
  // A new chest: a new break and a new end dialog.
  breakPending_ = false;
  // Dropped without paying: a retry is reached through GameOver, which has banked the amount
  // already.
  breakReward_ = 0;
  endShown_ = false;
  isStart = false;
  if (breakPanel) breakPanel->SetActive(false);
  if (boxIcon && !normal.empty()) boxIcon->SetSprite(normal);
  StartCoroutine(ReadySequence());

  engine::Transform* root = screen ? screen->transform() : transform();
  engine::GameObject* goldBreak = ChildAt(root, "BoxArea/GoldBreak");
  engine::GameObject* cashBreak = ChildAt(root, "BoxArea/CashBreak");
  if (goldBreak) goldBreak->SetActive(false);
  if (cashBreak) cashBreak->SetActive(false);
  SpLevelBox* box = spBox.Get();
  const bool gold = type == ItemType::Gold;
  breakObj = gold ? goldBreak : cashBreak;
  if (box) {
    // HitBy reads currentParticle and currentBox, so both must match the chest shown here; a type
    // other than Gold uses the cash set.
    box->currentParticle = gold ? box->goldParticle : box->moneyParticle;
    if (box->goldBox) box->goldBox->SetActive(gold);
    if (box->moneyBox) box->moneyBox->SetActive(!gold);
    box->currentBox = gold ? box->goldBox : box->moneyBox;
    if (engine::GameObject* cb = box->currentBox.Get())
      if (auto* a = cb->GetComponent<engine::Animator>()) a->Play("idle");
  }
  // Bullets of the last level still flying go back to the pool.
  if (engine::Transform* p = bulletParent.Get())
    for (engine::Transform* t : p->children())
      if (Bullet* b = t->gameObject()->GetComponent<Bullet>()) b->Reclaim();
}

// Stops coroutines and named delayed calls together, so nothing scheduled in one round acts on the
// next.
void SpLevelController::StopSequences() {
  StopAllCoroutines();
  CancelInvoke();
}

// ---------------------------------------------------------------- sequences

engine::Routine SpLevelController::ReadySequence() {
  PlayClip(readyGo);
  co_await engine::Seconds(1.7);
  if (readyPanel) readyPanel->SetActive(false);
  isStart = true;
  if (!LocalDataTool::GetBool("SplevelGuidePlay")) {
    if (guidePlay) guidePlay->SetActive(true);
    isGuide = true;
    // Stored as soon as the hint shows, so later levels skip it; isGuide stays true and makes a
    // cash chest's break pay 3.
    LocalDataTool::SetBool("SplevelGuidePlay", true);
    engine::Ref<engine::GameObject> hint = guidePlay;
    Invoke("HideGuidePlay", [hint] { if (hint) hint->SetActive(false); }, 2.0f);
  }
  StartCoroutine(TimerSequence());
}

engine::Routine SpLevelController::TimerSequence() {
  for (;;) {
    // Whole seconds down to 10, tenths after that. Starting from 15, six 1 s waits bring time to
    // 9, then ninety waits of 0.1 s make up the rest, so the total is still 15 s.
    const float step = time >= 10 ? 1.0f : 0.1f;
    co_await engine::Seconds(step);
    // Tenths summed in float drift by a few millionths; 0.1 is the last step either way.
    if (time <= 0.1f + 1e-4f) {
      // A break has already cleared isStart and set time to 0, so the timer ends here quietly and
      // leaves GameOver to BreakSequence.
      if (isStart) GameOver();
      co_return;
    }
    time -= step;
    ShowTime();
  }
}

void SpLevelController::ShowTime() {
  if (!timerText) return;
  timerText->text = TimerTextFor(time);
  timerText->color = time <= 5 ? textColor : engine::Color::White();
}

// Three decimals swallow the float drift of the tenths: 8.900002 prints as "8.900" and is trimmed
// to "8.9s".
std::string SpLevelController::TimerTextFor(float t) { return Shortest(t, 3) + "s"; }

engine::Routine SpLevelController::BreakSequence() {
  engine::Ref<engine::UIText> txt;
  if (breakPanel) {
    txt = breakPanel->GetComponentInChildren<engine::UIText>(true);
    if (txt) txt->text.clear();
  }
  co_await engine::Seconds(0.3);
  if (breakPanel) breakPanel->SetActive(true);
  // Runs beside the 3 s wait: the count takes about 1 s and the final amount then stays readable
  // for about 2 s.
  StartCoroutine(BreakBoxRewardAni(breakReward_, txt));
  co_await engine::Seconds(3.0);
  PayBreakReward();
  if (breakPanel) breakPanel->SetActive(false);
  GameOver();
}

void SpLevelController::OweBreakReward() {
  const Currency c = gameType == ItemType::Money ? Currency::Cash : Currency::Gold;
  Wallet::Owe(kOwedBreak, {{c, Wallet::Units(c, breakReward_).value_or(0)}}, "special_level");
}

void SpLevelController::PayBreakReward() {
  if (!breakPending_) return;
  breakPending_ = false;
  Wallet::PayOwed(kOwedBreak, "special_level");
}

engine::Routine SpLevelController::BreakBoxRewardAni(float value, engine::Ref<engine::UIText> txt) {
  const bool gold = gameType == ItemType::Gold;
  // One step is 100 gold or 0.2 cash. A value of 3000 gold gives b = 30, so the text climbs by 100
  // every 1/30 s and reaches +3000 after 1 s.
  const double u = gold ? 100.0 : 0.2;
  const double b = static_cast<double>(value) / u;
  if (b < 1) co_return;
  // The small margin keeps a step that float storage would lose: 1.4 cash is held as about
  // 1.39999998, so b is about 6.9999999 and would floor to 6 instead of 7.
  const int steps = static_cast<int>(std::floor(b + 1e-6));
  double shown = 0;
  for (int k = 1; k <= steps; ++k) {
    const double at = k / b;
    co_await engine::Seconds(at - shown);
    shown = at;
    if (!txt) continue;
    if (gold)
      txt->text = "+" + std::to_string(100 * k);
    else
      txt->text = "+" + LanguageManager::GetHB() + GameTools::FormatIndFloat(static_cast<float>(0.2 * k));
  }
}

// ---------------------------------------------------------------- shots and hits

void SpLevelController::Shot() {
  if (!isStart) return;
  if (engine::Animator* a = paoObj.Get()) a->Play("open");
  engine::Transform* parent = bulletParent.Get();
  if (!parent || parent->childCount() == 0) return;
  // The children serve as a queue: the front one has waited longest, and SetAsLastSibling below
  // sends it to the back. If ten shots pass before it lands, the same bullet is simply moved back
  // to the muzzle and fired again.
  engine::Transform* t = parent->GetChild(0);
  engine::GameObject* go = t->gameObject();
  Bullet* b = go->GetComponent<Bullet>();
  if (!b) return;
  go->SetActive(true);
  if (bulletPos) t->SetPosition(bulletPos->position());
  engine::Ref<SpLevelController> self(this);
  b->Shoot([self](engine::Transform* tr) {
    if (self) self->ReclaimBullet(tr);
  });
  t->SetAsLastSibling();
  PlayClip(fireclip);
}

void SpLevelController::ReclaimBullet(engine::Transform* trans) {
  if (!trans) return;
  trans->gameObject()->SetActive(false);
  // A bullet still under the pool keeps its place, so the order Shot relies on is not disturbed,
  // nor the child list StartSpLevel walks while reclaiming.
  if (bulletParent && trans->parent() != bulletParent.Get()) trans->SetParent(bulletParent.Get());
}

void SpLevelController::AddReward() {
  // The hit's own amount and, when it breaks the chest, the break amount owed are one commit.
  Wallet::Commit([this] { HitReward(); });
}

void SpLevelController::HitReward() {
  const G_SpRewardConfig* cfg = G_SpRewardConfig::instance.Get();
  if (!cfg) cfg = GetComponent<G_SpRewardConfig>();
  if (cfg) {
    const auto& table = gameType == ItemType::Gold ? cfg->goldConfigList : cfg->moneyConfigList;
    const auto pick = GameTools::GetRandomList(table, 1);
    if (!pick.empty()) {
      const float amount = pick.front().amount;
      if (gameType == ItemType::Gold) {
        const int g = static_cast<int>(std::trunc(amount));
        Wallet::CreditUnits(Currency::Gold, g, "special_level_hit");
        RandomAPos2SpawnText(static_cast<float>(g), gameType);
      } else {
        Wallet::Credit(Currency::Cash, amount, "special_level_hit");
        RandomAPos2SpawnText(amount, gameType);
      }
    }
  }
  const bool brokeNow = currentLife == 1 && isStart;
  currentLife -= 1;
  if (brokeNow) {
    isStart = false;
    time = 0;
  }
  if (engine::UIImage* icon = boxIcon.Get()) {
    if (!hited.empty()) icon->SetSprite(hited);
    engine::Ref<engine::UIImage> ic(icon);
    std::string back = normal;
    Invoke("BoxIconBack", [ic, back] { if (ic && !back.empty()) ic->SetSprite(back); }, 0.1f);
  }
  UpdateProcessBar();
  // Only the hit that took the last point while the level ran breaks the chest; later bullets (and a
  // bullet arriving after the time ran out) just pay their per-hit amount.
  if (!brokeNow) return;
  if (SpLevelBox* box = spBox.Get())
    if (box->currentBox) box->currentBox->SetActive(false);
  PlayClip(breakClip);
  if (engine::GameObject* bo = breakObj.Get()) {
    bo->SetActive(true);
    if (auto* a = bo->GetComponent<engine::Animator>()) a->Play("hit");
  }
  const G_SpRewardConfig* c = cfg;
  breakReward_ = c ? c->GetBreakRewardByType(gameType, isGuide) : 0.0f;
  breakPending_ = true;
  OweBreakReward();
  StartCoroutine(BreakSequence());
}

// A late bullet can push currentLife below 0, so the fill is held at 0 or more; 25 of 100 points
// left gives 0.25. The casts avoid integer division, which would show 0 for anything short of
// full.
void SpLevelController::UpdateProcessBar() {
  if (engine::UIImage* bar = processBar.Get())
    bar->fillAmount = std::max(0.0f, static_cast<float>(currentLife) / static_cast<float>(G_Configs::SplevelBoxLife));
}

// ---------------------------------------------------------------- texts

void SpLevelController::RandomAPos2SpawnText(float value, ItemType type) {
  if (textAddReward.empty()) return;
  engine::Transform* parent = screen ? screen->transform() : transform();
  engine::GameObject* go = engine::Instantiate(textAddReward, parent);
  if (!go) return;
  const std::string text = type == ItemType::Gold ? std::to_string(static_cast<int>(value)) : GameTools::FormatIndFloat(value);
  if (RewardText* rt = go->GetComponent<RewardText>())
    rt->SetTextValue(text);
  else if (auto* t = go->GetComponentInChildren<engine::UIText>())
    t->text = "+" + text;
  go->transform()->localScale = {1, 1};
  const engine::Vec2 p{static_cast<float>(GameTools::GetRandomByTween(-150, 150)),
                       static_cast<float>(GameTools::GetRandomByTween(-160, 200))};
  engine::Transform* t = go->transform();
  if (t->IsRect())
    static_cast<engine::RectTransform*>(t)->anchoredPosition = p;
  else
    t->localPosition = p;
  // The text rises 20 units in the first second, holds until 1.5 s, fades by 2.0 s and is
  // destroyed at that moment.
  engine::DOLocalMoveY(t, p.y + 20, 1.0f);
  if (auto* label = go->GetComponentInChildren<engine::UIText>()) engine::DOFade(label, 0, 0.5f).SetDelay(1.5f);
  engine::Destroy(go, 2.0f);
}

// ---------------------------------------------------------------- end

void SpLevelController::GameOver() {
  // Comes first so that no timer or break step can run again after the level ends.
  StopSequences();
  // Whatever ran first, the break amount is banked (once) before the dialog opens.
  PayBreakReward();
  if (breakPanel) breakPanel->SetActive(false);
  isStart = false;
  if (endShown_) return;  // one end dialog per special level
  endShown_ = true;
  if (engine::Animator* a = paoObj.Get()) a->Play("close");
  DialogLayerManager* dlm = DialogLayerManager::intance.Get();
  engine::GameObject* dlg = dlm ? dlm->CreateLayerByName("SpLevelEnd") : nullptr;
  SpLevelEndLayer* end = dlg ? dlg->GetComponent<SpLevelEndLayer>() : nullptr;
  if (!end) {
    engine::Log::Error("SpLevelController: no \"SpLevelEnd\" dialog; the special level closes");
    // Without a dialog there is no button to leave by, and throws would stay paused; closing here
    // gives play back.
    CloseSpLevel();
    return;
  }
  end->InitUI(tryAgainAble, gameType);
  engine::Ref<SpLevelController> self(this);
  const ItemType type = gameType;
  end->clickTrygain = [self, type] {
    if (self) self->StartSpLevel(type, true);
  };
  end->clickGetReward = [self] {
    if (self) self->CloseSpLevel();
  };
}

void SpLevelController::CloseSpLevel() {
  if (currentBullet) engine::Destroy(currentBullet->gameObject());
  currentBullet = nullptr;
  StopSequences();
  PayBreakReward();
  isStart = false;
  // Last, after payment and cleanup: hiding the screen lets throws resume and updates the door.
  ShowScreen(false);
}
