// The mediation controller: initialisation, loads and their growing retry delays, readiness, showing
// with placement strings, what the ads are worth and the revenue text handed on at a close.
#include "ads/AdsTestKit.h"

using namespace adstest;

namespace {

// Each retry delay is measured by a pair of calls: FailRewardLoad reports the failure, then
// SecondsUntilNextRewardLoad steps frames until the controller asks again.
class MaxAdsControllerTest : public AdsWorld {
 protected:
  // Steps until the number of rewarded load requests grows; returns the seconds it took (or -1).
  double SecondsUntilNextRewardLoad(double limit = 100) {
    // The count is taken on entry, so call this straight after the failure; a request made earlier
    // is not seen as the retry.
    const size_t before = mediation->rewardLoads.size();
    double t = 0;
    while (t < limit) {
      h->Step();
      // Time is counted in frames of 1/60 s, so a delay of 2 s comes out after about 120 steps.
      // Callers allow two frames of error for this.
      t += 1.0 / 60.0;
      if (mediation->rewardLoads.size() > before) return t;
    }
    // A timeout cannot pass for a delay: -1 is far from each expected value and fails the check
    // for more than 0 as well.
    return -1;
  }
  void FailRewardLoad() { mediation->listener.OnRewardedAdLoadFailed(kRewardUnit, {204, "No Fill"}); }
};

TEST_F(MaxAdsControllerTest, InitialisationSetsUpTheSdkAndLoadsOnceInitialised) {
  // The fixture initialised it with a device id source absent: the user id is "".
  EXPECT_EQ(mediation->initCalls, 1);
  EXPECT_FALSE(mediation->verbose);
  EXPECT_EQ(mediation->sdkKey, "max-sdk-key");
  EXPECT_TRUE(controller->IsMaxInitSuccess);
  // Comparing the whole list checks the unit and also that exactly one request was made.
  EXPECT_EQ(mediation->rewardLoads, std::vector<std::string>{kRewardUnit});
  EXPECT_TRUE(mediation->interLoads.empty());  // group A loads no interstitial

  // A second initialisation with other ids must neither reach the SDK nor replace the unit ids
  // already in use.
  controller->InitMaxAds("other", "other");
  EXPECT_EQ(mediation->initCalls, 1);
  EXPECT_EQ(controller->reward_unit_id, kRewardUnit);
}

TEST_F(MaxAdsControllerTest, UserIdIsTheAttributionIdAndGroupBLoadsTheInterstitial) {
  // A fresh controller in a new world.
  h.reset();
  // The old harness is gone before this one is built. Without the reset, make_unique would
  // construct the second while the first still existed.
  h = std::make_unique<engine::test::Harness>();
  SetInterAd("B");
  // The source has to be in place before InitMaxAds, since the user id is expected at the
  // mediation right after that call.
  Platform::SetDeviceIdSource([] { return std::string("1767225600000-5555"); });
  auto* c = MaxAdsController::Instance();
  ASSERT_FALSE(c->IsMaxInitSuccess);  // a new controller, not the fixture's
  c->InitMaxAds("r2", "i2");
  EXPECT_EQ(mediation->userId, "1767225600000-5555");
  EXPECT_FALSE(c->IsRewardReady());  // before the SDK says it is initialised
  // An ad that the mediation reports as ready is not enough: readiness also needs the SDK's
  // initialised callback, sent two lines further down.
  mediation->ready.insert("r2");
  EXPECT_FALSE(c->IsRewardReady());
  mediation->listener.OnSdkInitialized();
  EXPECT_TRUE(c->IsRewardReady());
  EXPECT_EQ(mediation->interLoads, std::vector<std::string>{"i2"});
}

TEST_F(MaxAdsControllerTest, RetryDelayTable) {
  // The values follow 2 to the power of min(attempt, 6): attempt 5 gives 32, attempt 6 gives 64,
  // and attempt 40 still gives 64.
  const std::pair<int, float> cases[] = {{1, 2}, {2, 4}, {3, 8}, {4, 16}, {5, 32}, {6, 64}, {7, 64}, {40, 64}};
  for (auto [attempt, seconds] : cases) EXPECT_EQ(MaxAdsController::RetryDelay(attempt), seconds) << attempt;
}

TEST_F(MaxAdsControllerTest, FailedRewardLoadsRetryAfter2Then4Then8AndASuccessResets) {
  const double frame = 1.0 / 60.0;
  FailRewardLoad();
  // The measurement ends when the retry's request is out, so the next failure answers that request
  // and counts as consecutive.
  EXPECT_NEAR(SecondsUntilNextRewardLoad(), 2.0, 2 * frame);
  FailRewardLoad();
  EXPECT_NEAR(SecondsUntilNextRewardLoad(), 4.0, 2 * frame);
  FailRewardLoad();
  EXPECT_NEAR(SecondsUntilNextRewardLoad(), 8.0, 2 * frame);
  EXPECT_EQ(controller->RewardRetryAttempt, 3);
  EXPECT_FALSE(controller->rewardInfo.has_value());

  // A loaded ad puts the counter back to 0, so the failure after it waits 2 s and not the 16 s of
  // a fourth failure.
  MaxRewardLoaded("Pangle", 0.01);
  EXPECT_EQ(controller->RewardRetryAttempt, 0);
  FailRewardLoad();
  EXPECT_NEAR(SecondsUntilNextRewardLoad(), 2.0, 2 * frame);
}

TEST_F(MaxAdsControllerTest, SeventhConsecutiveFailureWaits64Seconds) {
  // The six waits add up to 2 + 4 + 8 + 16 + 32 + 64 = 126 simulated seconds. The seventh must
  // stay at 64; a doubling to 128 would pass the 100 s limit and return -1.
  for (int i = 0; i < 6; ++i) {
    FailRewardLoad();
    ASSERT_GT(SecondsUntilNextRewardLoad(), 0);
  }
  FailRewardLoad();
  EXPECT_NEAR(SecondsUntilNextRewardLoad(), 64.0, 2.0 / 60.0);
}

TEST_F(MaxAdsControllerTest, InterstitialFailuresRetryTooAndKeepTheLastInfo) {
  SetInterAd("B");
  MaxInterLoaded("Mintegral", 0.02);
  // Unlike a failed rewarded load, this one leaves the info of the last loaded ad in place.
  mediation->listener.OnInterstitialLoadFailed(kInterUnit, {204, "No Fill"});
  ASSERT_TRUE(controller->interInfo.has_value());
  EXPECT_EQ(controller->interInfo->NetworkName, "Mintegral");
  const size_t before = mediation->interLoads.size();
  // The two steps bracket the first delay of 2 s: no request yet at 1.9 s, exactly one more at 2.1
  // s.
  h->StepSeconds(1.9);
  EXPECT_EQ(mediation->interLoads.size(), before);
  h->StepSeconds(0.2);
  EXPECT_EQ(mediation->interLoads.size(), before + 1);
}

TEST_F(MaxAdsControllerTest, InterEcpmHighOnlyWhenTheInterstitialPaysStrictlyMore) {
  EXPECT_FALSE(controller->IsInterEcpmHigh());  // nothing known
  MaxRewardLoaded("Pangle", 0.01);
  EXPECT_FALSE(controller->IsInterEcpmHigh());  // no interstitial info
  MaxInterLoaded("Mintegral", 0.02);
  EXPECT_TRUE(controller->IsInterEcpmHigh());
  // Equal values, 0.01 against 0.01, do not count as higher.
  MaxInterLoaded("Mintegral", 0.01);
  EXPECT_FALSE(controller->IsInterEcpmHigh());
  FailRewardLoad();  // the rewarded info is dropped on a failed load
  MaxInterLoaded("Mintegral", 0.5);
  EXPECT_FALSE(controller->IsInterEcpmHigh());
}

TEST_F(MaxAdsControllerTest, ShowRewardPlacementCarriesTheNetworkName) {
  MaxRewardReady(true);
  // Readiness and ad info are separate: the ad can be shown before any info has come, and the
  // placement then carries a fixed word in place of the network.
  controller->ShowReward("1009");
  MaxRewardLoaded("Pangle", 0.01);
  controller->ShowReward("1009");
  ASSERT_EQ(mediation->shows.size(), 2u);
  EXPECT_EQ(mediation->shows[0].placement, "1009_EmptyNetworkName");
  EXPECT_EQ(mediation->shows[1].placement, "1009_Pangle");
  EXPECT_EQ(mediation->shows[1].unit, kRewardUnit);

  MaxRewardReady(false);
  controller->ShowReward("1009");
  EXPECT_EQ(mediation->shows.size(), 2u);
  EXPECT_FALSE(controller->ShowInters("2013"));
}

TEST_F(MaxAdsControllerTest, TinyRevenueBecomesPlainDecimalTextForTheManagerAndAttribution) {
  MaxRewardLoaded("Pangle", 1.5e-05);
  ASSERT_TRUE(ADManager::PlayRewardVideo(ADType::Respawn, [] {}));
  MaxRewardedClosed(true, {kRewardUnit, "Pangle", 1.5e-05, ""});
  EXPECT_EQ(ADManager::request->reven, "0.000015");
  EXPECT_EQ(revenues, std::vector<std::string>{"0.000015"});
}

TEST_F(MaxAdsControllerTest, RevenueText) {
  // The exponent form starts below 0.0001, which itself still prints as a plain decimal.
  EXPECT_EQ(MaxAdsController::DoubleText(1.5e-05), "1.5E-05");
  EXPECT_EQ(MaxAdsController::DoubleText(0.0001), "0.0001");
  EXPECT_EQ(MaxAdsController::DoubleText(0.02), "0.02");
  EXPECT_EQ(MaxAdsController::DoubleText(0.1 + 0.2), "0.3");  // 15 significant digits
  // An exponent moves the decimal point, leading zeros go and trailing ones stay ("007.50" gives
  // "7.50"). Text that is not wholly a number, or is too large for a double such as "1E999", gives
  // "0".
  const std::pair<const char*, const char*> cases[] = {
      {"1.5E-05", "0.000015"}, {"1E-07", "0.0000001"}, {"2.5E+02", "250"}, {"1.25e2", "125"},
      {"0.02", "0.02"},        {"12", "12"},          {"007.50", "7.50"},  {"-3E-02", "-0.03"},
      {"", "0"},               {"abc", "0"},          {"1.5E", "0"},       {"1E999", "0"},
      {"0.1x", "0"},           {".5", "0.5"},
  };
  for (auto [in, out] : cases) EXPECT_EQ(MaxAdsController::ChangeDataToD(in), out) << in;
}

TEST_F(MaxAdsControllerTest, InterstitialCloseReachesTheManagerOnlyInGroupB) {
  int closed = 0;
  ADManager::request->OnInterVideoClose = [&] { ++closed; };
  mediation->listener.OnInterstitialHidden(kInterUnit, {kInterUnit, "Mintegral", 0.02, ""});
  EXPECT_EQ(closed, 0);  // group A
  EXPECT_EQ(revenues, std::vector<std::string>{"0.02"});
  SetInterAd("B");
  mediation->listener.OnInterstitialHidden(kInterUnit, {kInterUnit, "Mintegral", 0.02, ""});
  EXPECT_EQ(closed, 1);
  EXPECT_GE(mediation->interLoads.size(), 2u);  // reloaded after each close
}

}  // namespace
