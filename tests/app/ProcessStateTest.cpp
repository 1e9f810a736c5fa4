// The one reset of process-wide state: each kind of state a test or a run leaves behind is back to a
// fresh process's after app::ResetProcessState().
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/ADManager.h"
#include "app/ProcessState.h"
#include "backend/GameDeviceInfo.h"
#include "cashout/AndroidRedeem.h"
#include "cashout/RedeemLedger.h"
#include "foundation/EventCenter.h"
#include "foundation/EventConst.h"
#include "gameplay/BalanceBox.h"
#include "gameplay/GuidManager.h"
#include "native/OVApplication.h"
#include "native/OVUtils.h"
#include "native/Platform.h"
#include "native/SDKManager.h"
#include "platform/NativeMessages.h"
#include "state/GameConst.h"
#include "state/GameHooks.h"
#include "state/GameManager.h"

namespace {

// The body is empty because the test never sends the event; the event centre just needs an object
// and a method to register.
struct Listener {
  void On() {}
};

TEST(ProcessStateTest, EveryBindingAndFlagIsBackToAFreshProcess) {
  std::vector<std::string> events;
  GameHooks::topBar = {&events, [](float) {}, nullptr, nullptr, nullptr, nullptr};
  GameHooks::rating = {&events, [] {}};
  GameHooks::spLevel->StartSpLevel = [](ItemType, bool) {};
  Listener listener;
  EventCenter::Get(GameElement::Default).Add(EventConst::UpdateRedeem, &listener, &Listener::On);
  ASSERT_TRUE(EventCenter::Get(GameElement::Default).Has(EventConst::UpdateRedeem));
  Platform::AddEventSink([&events](const std::string& e) { events.push_back(e); });
  ADManager::request->adType = ADType::Respawn;
  ADManager::request->reven = "0.5";
  ADManager::request->OnInterVideoClose = [] {};
  ADManager::isRace = true;
  GameManager::isGameOver = true;
  GameConst::NoAd = GameConst::IsDebug = true;
  GameDeviceInfo::_idfa = "3f2a-device";
  GameDeviceInfo::idfaEnabled = true;

  app::ResetProcessState();

  EXPECT_EQ(GameHooks::topBar->owner, nullptr);
  EXPECT_FALSE(GameHooks::topBar->SetMoneyTarget);
  EXPECT_FALSE(GameHooks::rating->Open);
  EXPECT_FALSE(GameHooks::spLevel->StartSpLevel);
  EXPECT_FALSE(EventCenter::Get(GameElement::Default).Has(EventConst::UpdateRedeem));
  Platform::SendEvent("after_reset");
  EXPECT_TRUE(events.empty()) << "the sink of before the reset still receives";
  EXPECT_EQ(ADManager::request->adType, static_cast<ADType>(0));
  EXPECT_EQ(ADManager::request->reven, "0");
  EXPECT_EQ(ADManager::request->network_id, "Default");
  EXPECT_FALSE(ADManager::request->OnInterVideoClose);
  EXPECT_EQ(ADManager::RewardPending(), ADManager::Pending::None);
  EXPECT_FALSE(ADManager::isRace);
  EXPECT_FALSE(GameManager::isGameOver);
  EXPECT_FALSE(GameConst::NoAd);
  EXPECT_FALSE(GameConst::IsDebug);
  EXPECT_EQ(GameDeviceInfo::IDFA(), "id_fa") << "the advertising id of the run before";
  EXPECT_FALSE(GameDeviceInfo::idfaEnabled);
}

// The rest of the folders' game state, each written as the game writes it: none of it reaches the next
// game.
TEST(ProcessStateTest, EveryFoldersStateIsBackToAFreshProcess) {
  BalanceBox::inboxGolds(120);
  BalanceBox::inboxMoneys(1.5f);
  AndroidRedeem::initialized = true;
  AndroidRedeem::initKey = "ABCDEFGH12345678";
  AndroidRedeem::redeemLocalId = 2;
  AndroidRedeem::redeemSdkId = 661;
  AndroidRedeem::SDKHandler::retryTimes = 4;
  ++AndroidRedeem::SDKHandler::retryTimes;
  AndroidRedeem::waitSeconds = 0.05;
  OVUtils::PlayGetFreeRewardVideo("AddPower");
  int adjoe = 0;
  OVUtils::OnAdJoeRewardCallBack->Add([&adjoe](const std::string&, int) { ++adjoe; });
  OVUtils::last_callback_delegate = [&adjoe](int, const std::string&) { ++adjoe; };
  SDKManager::isNewUser = true;
  SDKManager::idfa = "4f1c2a9e";
  SDKManager::hooks->Text = [](const std::string& k) { return k; };
  NativeMessages::Post(OVApplication::kObjectName, "Native_Callback", "0#$#1#$#0");
  GuidManager::mainMenuGuideHand = [&adjoe] { ++adjoe; };
  OVApplication::onApplicationDidEnterBackground = [&adjoe] { ++adjoe; };
  ASSERT_TRUE(RedeemLedger::Busy());
  ASSERT_EQ(AndroidRedeem::SDKHandler::retryTimes, 5);

  app::ResetProcessState();

  EXPECT_EQ(BalanceBox::inboxGolds(), 0);
  EXPECT_EQ(BalanceBox::inboxMoneys(), 0.0f);
  EXPECT_FALSE(AndroidRedeem::initialized);
  EXPECT_EQ(AndroidRedeem::initKey, "");
  EXPECT_EQ(RedeemLedger::openTier, 0);
  EXPECT_EQ(RedeemLedger::openSdkId, 0);
  EXPECT_FALSE(RedeemLedger::Busy());
  EXPECT_EQ(AndroidRedeem::SDKHandler::retryTimes, 0);
  EXPECT_EQ(AndroidRedeem::waitSeconds, 3.0);
  EXPECT_EQ(OVUtils::GetLastRewardVideoLockKey(), "");
  EXPECT_TRUE(OVUtils::s_getFreeUnlockedMap->empty());
  OVUtils::OnAdJoeRewardCallBack->Invoke("5", 0);
  OVUtils::Native_Callback("0#$#1#$#999");  // an action nobody raises: the last delegate's
  EXPECT_EQ(adjoe, 0) << "a handler of the game before still hears";
  EXPECT_FALSE(SDKManager::isNewUser);
  EXPECT_EQ(SDKManager::idfa, "");
  EXPECT_FALSE(SDKManager::hooks->Text);
  EXPECT_EQ(NativeMessages::Pending(OVApplication::kObjectName), 0u);
  EXPECT_FALSE(GuidManager::mainMenuGuideHand);
  EXPECT_FALSE(OVApplication::onApplicationDidEnterBackground);
}

}  // namespace
