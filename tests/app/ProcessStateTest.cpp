// The one reset of process-wide state: each kind of state a test or a run leaves behind is back to a
// fresh process's after app::ResetProcessState().
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/ADManager.h"
#include "app/ProcessState.h"
#include "backend/GameDeviceInfo.h"
#include "foundation/EventCenter.h"
#include "foundation/EventConst.h"
#include "native/Platform.h"
#include "state/GameConst.h"
#include "state/GameHooks.h"
#include "state/GameManager.h"

namespace {

struct Listener {
  void On() {}
};

TEST(ProcessStateTest, EveryBindingAndFlagIsBackToAFreshProcess) {
  std::vector<std::string> events;
  GameHooks::topBar = {&events, [](float) {}, nullptr, nullptr, nullptr, nullptr};
  GameHooks::rating = {&events, [] {}};
  GameHooks::spLevel.StartSpLevel = [](ItemType, bool) {};
  Listener listener;
  EventCenter::Get(GameElement::Default).Add(EventConst::UpdateRedeem, &listener, &Listener::On);
  ASSERT_TRUE(EventCenter::Get(GameElement::Default).Has(EventConst::UpdateRedeem));
  Platform::AddEventSink([&events](const std::string& e) { events.push_back(e); });
  ADManager::request.adType = ADType::Respawn;
  ADManager::request.reven = "0.5";
  ADManager::request.OnInterVideoClose = [] {};
  ADManager::isRace = true;
  GameManager::isGameOver = true;
  GameConst::NoAd = GameConst::IsDebug = true;
  GameDeviceInfo::_idfa = "3f2a-device";
  GameDeviceInfo::idfaEnabled = true;

  app::ResetProcessState();

  EXPECT_EQ(GameHooks::topBar.owner, nullptr);
  EXPECT_FALSE(GameHooks::topBar.SetMoneyTarget);
  EXPECT_FALSE(GameHooks::rating.Open);
  EXPECT_FALSE(GameHooks::spLevel.StartSpLevel);
  EXPECT_FALSE(EventCenter::Get(GameElement::Default).Has(EventConst::UpdateRedeem));
  Platform::SendEvent("after_reset");
  EXPECT_TRUE(events.empty()) << "the sink of before the reset still receives";
  EXPECT_EQ(ADManager::request.adType, static_cast<ADType>(0));
  EXPECT_EQ(ADManager::request.reven, "0");
  EXPECT_EQ(ADManager::request.network_id, "Default");
  EXPECT_FALSE(ADManager::request.OnInterVideoClose);
  EXPECT_EQ(ADManager::RewardPending(), ADManager::Pending::None);
  EXPECT_FALSE(ADManager::isRace);
  EXPECT_FALSE(GameManager::isGameOver);
  EXPECT_FALSE(GameConst::NoAd);
  EXPECT_FALSE(GameConst::IsDebug);
  EXPECT_EQ(GameDeviceInfo::IDFA(), "id_fa") << "the advertising id of the run before";
  EXPECT_FALSE(GameDeviceInfo::idfaEnabled);
}

}  // namespace
