#include "app/CashoutServices.h"

#include <memory>

#include "cashout/AdJoeRewardLayer.h"
#include "cashout/AndroidRedeem.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "foundation/MainThread.h"
#include "platform/CashoutStandin.h"
#include "native/SDKManager.h"
#include "state/GameConst.h"

namespace app {

void StartCashout(const std::string& dataDir) {
  // The cash-out SDK's handler decides on the main thread through this queue.
  if (!MainThread::instance_ && engine::World::Exists()) {
    engine::GameObject* go = engine::GameObject::Create("MainThread", engine::World::Get().PersistentRoot());
    go->AddComponent<MainThread>();
  }
  CashoutStandin::SetDataDir(dataDir);
  CashoutSdk::Install(std::make_shared<CashoutStandin>());
  // SDKManager::Setup starts the bridge (its step 6, after checking the key's form) and takes the
  // offerwall's messages (it parses the value, then opens the dialog through this door): one handler, so
  // a reward is paid once.
  SDKManager::hooks->InitOvaroRedeem = [](const std::string& key) { AndroidRedeem::InitOvaroRedeem(key); };
  SDKManager::hooks->OpenAdJoeReward = [](int count) { AdJoeRewardLayer::OnAdJoeReward(std::to_string(count), 0); };
}

void StopCashout() {
  SDKManager::hooks->InitOvaroRedeem = nullptr;
  SDKManager::hooks->OpenAdJoeReward = nullptr;
  CashoutSdk::Install(nullptr);
}

}  // namespace app
