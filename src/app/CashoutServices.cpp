#include "app/CashoutServices.h"

#include <memory>

#include "cashout/AdJoeRewardLayer.h"
#include "cashout/AndroidRedeem.h"
#include "cashout/RedeemConfig.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "foundation/MainThread.h"
#include "platform/CashoutStandin.h"
#include "native/OVUtils.h"
#include "native/SDKConfig.h"
#include "native/SDKManager.h"
#include "state/GameHooks.h"
#include "state/GameConst.h"

namespace app {

namespace {
const int kOwner = 0;  // the cash-out doors' owner while the services run
}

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
  SDKManager::hooks.InitOvaroRedeem = [](const std::string& key) { AndroidRedeem::InitOvaroRedeem(key); };
  SDKManager::hooks.OpenAdJoeReward = [](int count) { AdJoeRewardLayer::OnAdJoeReward(std::to_string(count), 0); };
  GameHooks::cashout.owner = &kOwner;
  GameHooks::cashout.CanRedeem = &RedeemConfig::CanRedeem;
  // The shell starts the offerwall at launch and when focus comes back, with the build's offerwall key.
  GameHooks::offerwall.owner = &kOwner;
  GameHooks::offerwall.InitAdjoe = [](const std::string& afid) { OVUtils::InitAdjoe(afid, SDKConfig::Adoje_Key()); };
}

void StopCashout() {
  GameHooks::Release(GameHooks::cashout, &kOwner);
  GameHooks::Release(GameHooks::offerwall, &kOwner);
  SDKManager::hooks.InitOvaroRedeem = nullptr;
  SDKManager::hooks.OpenAdJoeReward = nullptr;
  CashoutSdk::Install(nullptr);
}

}  // namespace app
