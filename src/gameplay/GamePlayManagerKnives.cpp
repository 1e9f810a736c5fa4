// GamePlayManager: the knife supply and the lives. Knives and bombs only report what happened to them;
// the life taken, the end of the attempt and the knife count are decided here.
#include "gameplay/Circle.h"
#include "gameplay/GamePlayManager.h"
#include "gameplay/Knife.h"
#include "gameplay/KnifeCounter.h"
#include "state/GameManager.h"

namespace {
// One life less; true when it was the last.
bool LoseOneLife() {
  GameManager::SetCurrentLife(GameManager::CurrentLife() - 1);
  return GameManager::CurrentLife() <= 0;
}
}  // namespace

void GamePlayManager::OnKnifeHitKnife() {
  GamePlayManager* gm = instance.Get();
  if (LoseOneLife()) {
    if (gm) gm->EndAttempt(0);
    else GameManager::isGameOver = true;
    return;
  }
  if (!gm) return;
  if (Circle* circle = gm->currentCircle.Get()) {
    circle->OnKnifeDead();
    gm->ReturnKnife();
  }
}

void GamePlayManager::OnBoomHit(Knife* knife) {
  GamePlayManager* gm = instance.Get();
  if (LoseOneLife()) {
    if (gm) gm->EndAttempt(0.3f);
    else GameManager::isGameOver = true;
    return;
  }
  // A last knife lost this way would leave the target unable to burst and nothing more to load.
  Circle* circle = gm ? gm->currentCircle.Get() : nullptr;
  if (!knife || knife->isHitted || !circle || circle->IsBursting() || GameManager::isGameOver) return;
  if (gm->totalSpawnKnife < circle->totalKnife) return;  // not the last: it stays used
  gm->ReturnKnife();
}

void GamePlayManager::ReturnKnife() {
  totalSpawnKnife -= 1;
  if (KnifeCounter* counter = KnifeCounter::intance.Get()) counter->setHitedKnife(totalSpawnKnife);
}

void GamePlayManager::EndAttempt(float delay) {
  GameManager::isGameOver = true;
  if (delay <= 0) {
    GameOver();
    return;
  }
  engine::Ref<GamePlayManager> self(this);
  Invoke("GameOver", [self] {
    if (GamePlayManager* p = self.Get()) p->GameOver();
  }, delay);
}
