// The ad manager: which source plays, that a reward is paid exactly once for a video watched to its
// reward and never otherwise, the counts that gate the cash-out tiers, the interstitial substitution,
// the play guard and the impression reports.
#include "ads/AdsTestKit.h"

using namespace adstest;

namespace {

// Adds a payment counter to the scripted ads world. Tests pass Pay() as the reward action and then
// check how often it ran; gtest builds a new fixture for each test, so the count starts at 0.
class ADManagerTest : public AdsWorld {
 protected:
  int paid = 0;
  // The action captures the fixture by pointer, so it must not run after the test ends; the base
  // fixture resets the process state on teardown for that reason.
  std::function<void()> Pay() {
    return [this] { ++paid; };
  }
};

// ---- placements ----

TEST(ADTypeNames, NamesAndDeclarationOrder) {
  struct Case {
    ADType type;
    const char* name;
    int ordinal;
  };
  // The ordinal counts declarations from 0 and is not the enum's value: OnlineReward has id 1009
  // but ordinal 8, and Level_B_Inter has id 2013 but ordinal 23.
  const Case cases[] = {
      {ADType::Respawn, "Respawn", 0},           {ADType::FLOATBOX_Token, "FLOATBOX_Token", 3},
      {ADType::FLOATBOX_Dollar, "FLOATBOX_Dollar", 4}, {ADType::RedeemToken, "RedeemToken", 5},
      {ADType::OnlineReward, "OnlineReward", 8}, {ADType::GameRewardDouble, "GameRewardDouble", 10},
      {ADType::RespawnInter, "RespawnInter", 11}, {ADType::FLOATBOX_Dollar_Inter, "FLOATBOX_Dollar_Inter", 18},
      {ADType::Level_B_Inter, "Level_B_Inter", 23},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ADTypeName(c.type), c.name) << static_cast<int>(c.type);
    EXPECT_EQ(ADTypeOrdinal(c.type), c.ordinal) << c.name;
  }
  // Values that name no placement must not fail: 1012, one past the last rewarded id, gives an
  // empty name, and 0 gives ordinal -1.
  EXPECT_EQ(ADTypeName(static_cast<ADType>(1012)), "");
  EXPECT_EQ(ADTypeOrdinal(static_cast<ADType>(0)), -1);
}

TEST(ADTypeNames, EveryRewardedPlacementHasItsInterstitialTwin) {
  // A rewarded id and its interstitial twin differ by 1000, so 1001 (Respawn) pairs with 2001
  // (RespawnInter). The substitution tests below rely on the same offset.
  for (int id = 1001; id <= 1011; ++id) {
    const std::string name = ADTypeName(static_cast<ADType>(id));
    const std::string twin = ADTypeName(static_cast<ADType>(id + 1000));
    // Both names must be non-empty before the prefix check, since rfind of an empty string at
    // position 0 returns 0 and would pass for any twin.
    ASSERT_FALSE(name.empty()) << id;
    ASSERT_FALSE(twin.empty()) << id + 1000;
    // The twin's name is the placement's with "Inter" (some with an underscore before it).
    EXPECT_EQ(twin.rfind(name, 0), 0u) << twin;
    EXPECT_NE(twin.find("Inter"), std::string::npos) << twin;
  }
}

// ---- native videos ----

TEST_F(ADManagerTest, NativeVideoWatchedPaysOnceCountsOnceAndReportsItsWorth) {
  NativeRewardReady(true);
  ASSERT_TRUE(ADManager::PlayRewardVideo(ADType::OnlineReward, Pay()));
  ASSERT_EQ(NativePlays(), 1u);
  EXPECT_EQ(OVUtils::GetLastRewardVideoLockKey(), "OnlineReward");  // the placement's name
  EXPECT_EQ(paid, 0);

  NativeWatched();
  EXPECT_EQ(paid, 1);
  EXPECT_EQ(GCache::GetDailyAds(), 1);
  EXPECT_EQ(GCache::GetTotalAds(), 1);
  auto reports = WorthReports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0]["network_id"], "ovaro");
  EXPECT_EQ(reports[0]["ad_source"], "ovaro_network");
  EXPECT_EQ(reports[0]["revenue"], "0");
  EXPECT_EQ(reports[0]["type"], "1009");
  EXPECT_EQ(ToastsOfNotReady(), 0);
  EXPECT_TRUE(ADManager::mADlock->empty());
}

// The first close settles the video. The three further messages must leave the payment, both
// counters and the number of worth reports at 1.
TEST_F(ADManagerTest, RepeatedNativeCloseAfterAPaidVideoPaysAndCountsNothing) {
  NativeRewardReady(true);
  ASSERT_TRUE(ADManager::PlayRewardVideo(ADType::RedeemAd, Pay()));
  NativeWatched();
  ASSERT_EQ(paid, 1);
  // The SDK repeats its close, and even a stray reward-then-close with no video open.
  NativeSays(OVUtils::ACTION_VOID_CALLBACK_VIDEO_CLOSE);
  NativeSays(OVUtils::ACTION_VOID_CALLBACK_VIDEO_REWARD);
  NativeSays(OVUtils::ACTION_VOID_CALLBACK_VIDEO_CLOSE);
  EXPECT_EQ(paid, 1);
  EXPECT_EQ(GCache::GetDailyAds(), 1);
  EXPECT_EQ(GCache::GetTotalAds(), 1);
  EXPECT_EQ(WorthReports().size(), 1u);
  EXPECT_EQ(ToastsOfNotReady(), 0);
}

TEST_F(ADManagerTest, NativeVideoClosedEarlyAfterAnEarlierWatchedOnePaysNothing) {
  NativeRewardReady(true);
  ASSERT_TRUE(ADManager::PlayRewardVideo(ADType::Sign, Pay()));
  NativeWatched();
  ASSERT_EQ(paid, 1);

  int secondPaid = 0;
  ASSERT_TRUE(ADManager::PlayRewardVideo(ADType::AddPower, [&] { ++secondPaid; }));
  NativeSays(OVUtils::ACTION_VOID_CALLBACK_VIDEO_START);
  NativeSays(OVUtils::ACTION_VOID_CALLBACK_VIDEO_CLOSE);  // no reward callback: closed early
  EXPECT_EQ(secondPaid, 0);
  EXPECT_EQ(paid, 1);
  EXPECT_EQ(GCache::GetTotalAds(), 1);
  EXPECT_EQ(ToastsOfNotReady(), 0);
  EXPECT_EQ(ToastsOfClosedEarly(), 1) << "the reward needs the whole video";
  EXPECT_EQ(WorthReports().size(), 1u);
  EXPECT_EQ(ADManager::mADlock->count(ADType::AddPower), 0u);
}

// Starting a video must forget a reward recorded for the one before. Both requests share one
// counter, so 0 at the end proves that neither action ran. The placements differ because a second
// request for the same one would be refused by the play guard.
TEST_F(ADManagerTest, NativeRewardForAnEarlierVideoDoesNotCarryIntoTheNextOne) {
  // Reward earned, but the close never came; the next video is closed early.
  NativeRewardReady(true);
  ASSERT_TRUE(ADManager::PlayRewardVideo(ADType::Sign, Pay()));
  NativeSays(OVUtils::ACTION_VOID_CALLBACK_VIDEO_REWARD);
  ASSERT_TRUE(ADManager::PlayRewardVideo(ADType::AddPower, Pay()));
  NativeSays(OVUtils::ACTION_VOID_CALLBACK_VIDEO_CLOSE);
  EXPECT_EQ(paid, 0);
  EXPECT_EQ(GCache::GetTotalAds(), 0);
}

// ---- mediation videos ----

TEST_F(ADManagerTest, MediationVideoWatchedPaysOnceCountsOnceAndSendsNoWorthReport) {
  MaxRewardLoaded("Pangle", 0.013);
  ASSERT_TRUE(ADManager::PlayRewardVideo(ADType::Respawn, Pay()));
  ASSERT_EQ(mediation->shows.size(), 1u);
  EXPECT_TRUE(mediation->shows[0].rewarded);
  EXPECT_EQ(mediation->shows[0].placement, "1001_Pangle");

  MaxRewardedClosed(true, {kRewardUnit, "Pangle", 0.013, "1001_Pangle"});
  EXPECT_EQ(paid, 1);
  EXPECT_EQ(GCache::GetDailyAds(), 1);
  EXPECT_EQ(GCache::GetTotalAds(), 1);
  EXPECT_TRUE(WorthReports().empty());
  EXPECT_EQ(ADManager::request->network_id, kRewardUnit);
  EXPECT_EQ(ADManager::request->ad_source, "Pangle");
  EXPECT_EQ(ADManager::request->reven, "0.013");
  EXPECT_EQ(revenues, std::vector<std::string>{"0.013"});

  // The same close delivered twice pays nothing more.
  MaxRewardedClosed(true);
  EXPECT_EQ(paid, 1);
  EXPECT_EQ(GCache::GetTotalAds(), 1);
}

TEST_F(ADManagerTest, MediationVideoClosedWithoutItsRewardToastsClearsTheGuardAndPaysNothing) {
  MaxRewardLoaded("Vungle", 0.01);
  ASSERT_TRUE(ADManager::PlayRewardVideo(ADType::Sign, Pay()));
  // The close arrives without a reward event, which is what separates an early close from a
  // watched video on this source.
  MaxRewardedClosed(false);
  EXPECT_EQ(paid, 0);
  EXPECT_EQ(GCache::GetTotalAds(), 0);
  EXPECT_EQ(ToastsOfNotReady(), 0);
  EXPECT_EQ(ToastsOfClosedEarly(), 1) << "the reward needs the whole video";
  // The guard is gone: the next request of the same placement starts a video at once.
  ASSERT_TRUE(ADManager::PlayRewardVideo(ADType::Sign, Pay()));
  EXPECT_EQ(mediation->shows.size(), 2u);
  MaxRewardedClosed(true);
  EXPECT_EQ(paid, 1);
}

TEST_F(ADManagerTest, MediationVideoThatFailsToDisplayIsHandledLikeAnEarlyClose) {
  MaxRewardLoaded("Vungle", 0.01);
  ASSERT_TRUE(ADManager::PlayRewardVideo(ADType::FLOATBOX_Token, Pay()));
  mediation->listener.OnRewardedAdDisplayFailed(kRewardUnit, {-23, "boom"}, {kRewardUnit, "Vungle", 0.01, ""});
  EXPECT_EQ(paid, 0);
  EXPECT_EQ(ToastsOfNotReady(), 1);
  EXPECT_TRUE(ADManager::mADlock->empty());
  // A late hidden event from the failed ad pays nothing either.
  MaxRewardedClosed(true);
  EXPECT_EQ(paid, 0);
  EXPECT_EQ(GCache::GetTotalAds(), 0);
}

// ---- source choice ----

TEST_F(ADManagerTest, SourceChoice) {
  struct Case {
    const char* what;
    bool nativeReady, maxReady, race;
    const char* raceAnswer;  // the native SDK's answer to "least one ready"
    bool nativePlays;
  };
  // The race answer matters only when both sources are ready and the race is on, and then only "Y"
  // picks the native SDK. With a single ready source that source plays whatever the answer: "only
  // native" plays native despite "N", and "only mediation" plays mediation despite "Y".
  const Case cases[] = {
      {"both ready, no race: mediation", true, true, false, "Y", false},
      {"both ready, race won by native", true, true, true, "Y", true},
      {"both ready, race answered no", true, true, true, "N", false},
      {"both ready, race answered nothing", true, true, true, "", false},
      {"only native", true, false, true, "N", true},
      {"only mediation", false, true, true, "Y", false},
  };
  for (const Case& c : cases) {
    // Each row leaves its video open, so without a reset the guard on WheelMul would refuse the
    // next row's request. The recorded calls and shows are cleared too, so the counts below belong
    // to one row.
    ADManager::ResetForTests();
    ADManager::SubscribeNativeEvents();
    native->calls.clear();
    mediation->shows.clear();
    NativeRewardReady(c.nativeReady);
    MaxRewardReady(c.maxReady);
    ADManager::isRace = c.race;
    native->answers[OVUtils::ACTION_VOID_LEAST_ONE_HAS_REWARDED] = c.raceAnswer;
    ASSERT_TRUE(ADManager::PlayRewardVideo(ADType::WheelMul, Pay())) << c.what;
    EXPECT_EQ(NativePlays(), c.nativePlays ? 1u : 0u) << c.what;
    EXPECT_EQ(mediation->shows.size(), c.nativePlays ? 0u : 1u) << c.what;
    // Only these rows have a real choice to make, and the native SDK must be asked exactly once
    // for it.
    if (c.race && c.nativeReady && c.maxReady) {
      auto asked = native->CallsOf(OVUtils::ACTION_VOID_LEAST_ONE_HAS_REWARDED);
      ASSERT_EQ(asked.size(), 1u) << c.what;
      EXPECT_EQ(asked[0].param, "N;") << c.what;
    }
  }
}

TEST_F(ADManagerTest, NothingReadyToastsAndDropsTheCallback) {
  NativeRewardReady(false);
  EXPECT_FALSE(ADManager::PlayRewardVideo(ADType::AddPower, Pay()));
  EXPECT_EQ(ToastsOfNotReady(), 1);
  EXPECT_EQ(NativePlays(), 0u);
  EXPECT_TRUE(mediation->shows.empty());
  // A close arriving now (no video open) pays nothing.
  NativeSays(OVUtils::ACTION_VOID_CALLBACK_VIDEO_REWARD);
  NativeSays(OVUtils::ACTION_VOID_CALLBACK_VIDEO_CLOSE);
  // The refused request must not leave its action behind for a later reward and close to run.
  EXPECT_EQ(paid, 0);
  EXPECT_EQ(GCache::GetTotalAds(), 0);
}

TEST_F(ADManagerTest, ReadinessAsksTheNativeSdkFirstThenTheController) {
  // No source has been marked ready yet, so both questions start at false.
  EXPECT_FALSE(ADManager::RewardVideoReady());
  EXPECT_FALSE(ADManager::InterVideoReady());
  MaxRewardReady(true);
  MaxInterReady(true);
  EXPECT_TRUE(ADManager::RewardVideoReady());
  EXPECT_TRUE(ADManager::InterVideoReady());
  // Mediation is switched off before native is switched on, so the last two positive answers can
  // come only from the native SDK.
  MaxRewardReady(false);
  MaxInterReady(false);
  NativeRewardReady(true);
  NativeInterReady(true);
  EXPECT_TRUE(ADManager::RewardVideoReady());
  EXPECT_TRUE(ADManager::InterVideoReady());
}

// ---- the play guard ----

TEST_F(ADManagerTest, SecondRequestWhileTheVideoIsOpenIsRefusedOnceWithoutToast) {
  MaxRewardLoaded("Pangle", 0.01);
  ASSERT_TRUE(ADManager::PlayRewardVideo(ADType::Sign, Pay()));
  // The guard is kept per placement. Sign is refused here while its own video is open, whereas an
  // earlier test starts AddPower with Sign's video still unclosed.
  EXPECT_FALSE(ADManager::PlayRewardVideo(ADType::Sign, Pay()));
  EXPECT_EQ(ToastsOfNotReady(), 0);
  EXPECT_EQ(mediation->shows.size(), 1u);
  // The refusal cleared the guard: a third request starts a new video.
  EXPECT_TRUE(ADManager::PlayRewardVideo(ADType::Sign, Pay()));
  EXPECT_EQ(mediation->shows.size(), 2u);
}

// ---- the interstitial substitution ----

TEST_F(ADManagerTest, BetterPayingInterstitialServesTheRewardedRequestInGroupB) {
  SetInterAd("B");
  MaxRewardLoaded("Pangle", 0.01);
  MaxInterLoaded("Mintegral", 0.02);
  ASSERT_TRUE(controller->IsInterEcpmHigh());
  ASSERT_TRUE(ADManager::PlayRewardVideo(ADType::Respawn, Pay()));
  ASSERT_EQ(mediation->shows.size(), 1u);
  EXPECT_FALSE(mediation->shows[0].rewarded);
  EXPECT_EQ(mediation->shows[0].placement, "2001_Mintegral");
  EXPECT_EQ(ADManager::request->adType, ADType::RespawnInter);
  EXPECT_EQ(paid, 0);

  mediation->listener.OnInterstitialHidden(kInterUnit, {kInterUnit, "Mintegral", 0.02, "2001_Mintegral"});
  EXPECT_EQ(paid, 1);
  EXPECT_EQ(GCache::GetDailyAds(), 0);  // a substitute is not a watched video
  EXPECT_EQ(GCache::GetTotalAds(), 0);
  EXPECT_EQ(revenues, std::vector<std::string>{"0.02"});
  // A second close of the same interstitial runs nothing more.
  mediation->listener.OnInterstitialHidden(kInterUnit, {kInterUnit, "Mintegral", 0.02, ""});
  EXPECT_EQ(paid, 1);
}

TEST_F(ADManagerTest, SubstitutionNeedsGroupBAndAStrictlyHigherInterstitial) {
  struct Case {
    const char* what;
    const char* group;
    double rewardRevenue, interRevenue;
  };
  // Each row breaks one condition and must fall back to the rewarded video: 0.02 against 0.02 is
  // not strictly higher, 0.02 is below 0.03, and in group A even 0.05 against 0.01 does not count.
  const Case cases[] = {
      {"equal revenue", "B", 0.02, 0.02},
      {"interstitial worth less", "B", 0.03, 0.02},
      {"group A", "A", 0.01, 0.05},
  };
  for (const Case& c : cases) {
    // The row before left a Respawn video open, whose guard would refuse this request. The
    // revenues need no reset, as both loads below report new ones.
    ADManager::ResetForTests();
    mediation->shows.clear();
    SetInterAd(c.group);
    MaxRewardLoaded("Pangle", c.rewardRevenue);
    MaxInterLoaded("Mintegral", c.interRevenue);
    ASSERT_TRUE(ADManager::PlayRewardVideo(ADType::Respawn, Pay())) << c.what;
    ASSERT_EQ(mediation->shows.size(), 1u) << c.what;
    EXPECT_TRUE(mediation->shows[0].rewarded) << c.what;
    EXPECT_EQ(mediation->shows[0].placement, "1001_Pangle") << c.what;
  }
}

TEST_F(ADManagerTest, PlainInterstitialRunsItsActionOnCloseOnlyInGroupB) {
  SetInterAd("B");
  MaxInterLoaded("Mintegral", 0.02);
  int closed = 0;
  // PlayInterAD is called directly here, without a rewarded request, so the action stands for what
  // follows the ad and no watched video is counted.
  ADManager::PlayInterAD(ADType::Level_B_Inter, [&] { ++closed; });
  ASSERT_EQ(mediation->shows.size(), 1u);
  EXPECT_EQ(mediation->shows[0].placement, "2013_Mintegral");
  mediation->listener.OnInterstitialHidden(kInterUnit, {kInterUnit, "Mintegral", 0.02, ""});
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(GCache::GetTotalAds(), 0);

  // Not loaded: nothing is shown and the action never runs.
  MaxInterReady(false);
  // The second action shares the counter, so `closed` staying at 1 shows that it did not run.
  ADManager::PlayInterAD(ADType::Redeem_B_Inter, [&] { ++closed; });
  EXPECT_EQ(mediation->shows.size(), 1u);
  EXPECT_EQ(closed, 1);
}

// ---- the development shortcut ----

TEST_F(ADManagerTest, NoAdWithIsDebugPaysAtOnceAndCountsOneVideo) {
  GameConst::NoAd = true;
  GameConst::IsDebug = true;
  // With both switches on, the payment and the count happen inside the call, before any close, and
  // neither SDK is asked to show anything.
  EXPECT_TRUE(ADManager::PlayRewardVideo(ADType::GameRewardDouble, Pay()));
  EXPECT_EQ(paid, 1);
  EXPECT_EQ(GCache::GetTotalAds(), 1);
  EXPECT_EQ(NativePlays(), 0u);
  EXPECT_TRUE(mediation->shows.empty());

  // Either switch alone changes nothing: no video ready means a toast.
  GameConst::IsDebug = false;
  // NoAd is still on, but the request now takes the normal path; neither source is ready, so it
  // returns false and the earlier payment stays the only one.
  EXPECT_FALSE(ADManager::PlayRewardVideo(ADType::GameRewardDouble, Pay()));
  EXPECT_EQ(paid, 1);
  EXPECT_EQ(ToastsOfNotReady(), 1);
}

}  // namespace
