#include "app/CashoutServices.h"

#include <memory>

#include "cashout/AdJoeRewardLayer.h"
#include "cashout/AndroidRedeem.h"
#include "cashout/RedeemConfig.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "foundation/MainThread.h"
#include "native/OVUtils.h"
#include "platform/CashoutStandin.h"
#include "shell/ShellHooks.h"
#include "state/GameConst.h"

namespace app {

namespace {
int g_adjoeSubscription = 0;
}

void StartCashout(const std::string& dataDir) {
  // The cash-out SDK's handler decides on the main thread through this queue.
  if (!MainThread::instance_ && engine::World::Exists()) {
    engine::GameObject* go = engine::GameObject::Create("MainThread", engine::World::Get().PersistentRoot());
    go->AddComponent<MainThread>();
  }
  CashoutStandin::SetDataDir(dataDir);
  CashoutSdk::Install(std::make_shared<CashoutStandin>());
  AndroidRedeem::InitOvaroRedeem(GameConst::redeemKey());
  ShellHooks::CanRedeem = &RedeemConfig::CanRedeem;
  if (!g_adjoeSubscription) g_adjoeSubscription = OVUtils::OnAdJoeRewardCallBack.Add(&AdJoeRewardLayer::OnAdJoeReward);
}

void StopCashout() {
  if (g_adjoeSubscription) OVUtils::OnAdJoeRewardCallBack.Remove(g_adjoeSubscription);
  g_adjoeSubscription = 0;
  ShellHooks::CanRedeem = nullptr;
  CashoutSdk::Install(nullptr);
}

}  // namespace app
