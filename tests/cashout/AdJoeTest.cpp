// The offerwall dialogs: the entry dialog's readiness check and the energy reward, with the strict
// reading of the SDK's reward value.
#include <gtest/gtest.h>

#include "cashout/AdJoeRewardLayer.h"
#include "cashout/AdJoeTipsLayer.h"
#include "cashout/CashoutTestKit.h"
#include "native/OVUtils.h"
#include "platform/NativeSdk.h"
#include "platform/ScriptedNativeSdk.h"

using namespace cashouttest;

namespace {

// Follows an offerwall reward from its text to the player's energy: the strict parse of the value,
// the payment and dialog a reward brings, and the readiness question asked before the wall opens.
// The fixture tests run on a scripted native layer, whose answers are set per action and whose
// calls can be read back afterwards. The parse cases touch no game state, so they run without a
// world.
TEST(AdJoeReward, OnlyAWholePositiveDecimalUpToTheBoundIsAReward) {
  struct Case {
    const char* value;
    int expected;  // 0: refused
  } cases[] = {{"250", 250}, {"1", 1}, {"10000", 10000}, {"0", 0},      {"10001", 0},   {"-5", 0},
               {"+5", 0},    {"2.5", 0}, {" 5", 0},       {"5 ", 0},     {"", 0},        {"abc", 0},
               {"99999999999999999999", 0}, {"0x10", 0},  {"1e3", 0},    {"007", 7}};
  for (const Case& c : cases) {
    // A refusal comes back empty and is folded to 0, which no accepted value can be. Leading zeros
    // are allowed, so "007" gives 7.
    const auto got = AdJoeRewardLayer::ParseReward(c.value);
    EXPECT_EQ(got.value_or(0), c.expected) << '"' << c.value << '"';
  }
}

class Offerwall : public CashoutWorld {
 protected:
  Offerwall() {
    OVUtils::ResetForTests();
    native = std::make_shared<ScriptedNativeSdk>();
    NativeSdk::Install(native);
  }
  ~Offerwall() override {
    // This body runs before the base destructor, so the scripted layer is uninstalled while the
    // world still exists.
    NativeSdk::Install(nullptr);
    OVUtils::ResetForTests();
  }
  std::shared_ptr<ScriptedNativeSdk> native;
};

TEST_F(Offerwall, ARewardIsPaidInEnergyAboveTheUsualMaximumWhenTheDialogOpens) {
  GameManager::SetPlayerPower(10);
  // The stored and the displayed energy start equal, so both must end at 10 + 250 = 260.
  GameManager::SetPlayerPowerDisplay(10);
  AdJoeRewardLayer::OnAdJoeReward("250", 0);
  engine::GameObject* d = OpenDialog("AdJoeRewardLayer");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->transform()->Find("Bg/text_amount")->gameObject()->GetComponent<engine::UIText>()->text, "+250");
  EXPECT_EQ(GameManager::PlayerPower(), 260);
  EXPECT_EQ(GameManager::PlayerPowerDisplay(), 260);
}

TEST_F(Offerwall, TwoRewardsOpenTwoDialogsAndPayBoth) {
  GameManager::SetPlayerPower(10);
  AdJoeRewardLayer::OnAdJoeReward("5", 0);
  AdJoeRewardLayer::OnAdJoeReward("7", 0);
  int dialogs = 0;
  // OpenDialog stops at its first match, so the children are counted here. The payments add up to
  // 10 + 5 + 7 = 22.
  for (engine::Transform* c : DialogLayerManager::intance->transform()->children())
    dialogs += c->gameObject()->name() == "AdJoeRewardLayer" && !c->gameObject()->IsDestroyed();
  EXPECT_EQ(dialogs, 2);
  EXPECT_EQ(GameManager::PlayerPower(), 22);
}

TEST_F(Offerwall, ABrokenRewardValueIsLoggedAndPaysNothing) {
  GameManager::SetPlayerPower(10);
  AdJoeRewardLayer::OnAdJoeReward("-100", 0);
  AdJoeRewardLayer::OnAdJoeReward("1e9", 0);
  EXPECT_EQ(GameManager::PlayerPower(), 10);
  EXPECT_EQ(OpenDialog("AdJoeRewardLayer"), nullptr);
}

TEST_F(Offerwall, NotReadyShowsTheToastAndTheEntryDialogStays) {
  native->answers[OVUtils::ACTION_RETSTR_ADJOE_ISREADY] = "N";
  engine::GameObject* d = DialogLayerManager::intance->CreateLayerByName("AdJoeTipsLayer");
  h.Step();
  TapOn(d->transform()->Find("Bg/btn_go"));
  EXPECT_EQ(ToastShown(), "Tugas belum siap");
  EXPECT_NE(OpenDialog("AdJoeTipsLayer"), nullptr);
  native->answers[OVUtils::ACTION_RETSTR_ADJOE_ISREADY] = "Y";
  TapOn(d->transform()->Find("Bg/btn_go"));
  EXPECT_TRUE(Sent("Adjoe_enter"));
  EXPECT_EQ(OpenDialog("AdJoeTipsLayer"), nullptr);
  EXPECT_FALSE(native->CallsOf(OVUtils::ACTION_VOID_OPEN_ADJOE).empty());
}

}  // namespace
