// The check-in panel as the player meets it: claiming by video, the same day again, later and skipped
// days, the finished state, the fragment bar, an unpaid video, and the ticker of prizes on offer.
#include <gtest/gtest.h>

#include "backend/ABTestManager.h"
#include "engine/scene/UIImage.h"
#include "rewards/FragmentPrizes.h"
#include "rewards/RewardsFixture.h"
#include "rewards/SignLayer.h"
#include "state/GCache.h"
#include "state/LocalDataTool.h"

namespace rewardstest {
namespace {

class SignLayerTest : public RewardsFixture {
 protected:
  SignLayerTest() {
    LocalDataTool::SetString(std::string("AB_") + ABTestManager::Name(ABType::Sign), "B");
  }
  // The panel shown, as the menus' check-in buttons show it.
  SignLayer* Show() {
    if (!panel) {
      engine::GameObject* go = OnCanvas("SignLayer");
      panel = go ? go->GetComponent<SignLayer>() : nullptr;
    }
    EXPECT_NE(panel, nullptr);
    if (!panel) return nullptr;
    panel->gameObject()->SetActive(true);
    h.Step();
    return panel.Get();
  }
  void Hide() {
    panel->gameObject()->SetActive(false);
    h.Step();
  }
  void ClaimByVideo() {
    Click(panel->gameObject(), "Bg/mid/btn_sign");
    h.Step();
  }
  bool Claimed(int day) const { return Shown(panel->gameObject(), "Bg/mid/" + std::to_string(day) + "/img_complete"); }
  bool SignOffered() const { return Shown(panel->gameObject(), "Bg/mid/btn_sign"); }
  bool SignedShown() const { return Shown(panel->gameObject(), "Bg/mid/btn_signed"); }
  engine::Ref<SignLayer> panel;
};

TEST_F(SignLayerTest, FirstClaimPaysTenFragmentsAndShowsTheClaimedState) {
  VideosPay();
  EventCount signs;
  EventCenter::Get().Add(EventConst::UpdateSign, &signs, &EventCount::Hit);
  Show();
  EXPECT_TRUE(SignOffered());
  EXPECT_FALSE(SignedShown());
  EXPECT_EQ(Text(panel->gameObject(), "Bg/mid/1/text_title"), "Hari 1");
  EXPECT_EQ(Text(panel->gameObject(), "Bg/mid/7/text_count"), "+200");
  EXPECT_EQ(Text(panel->gameObject(), "Bg/top/text_process"), "0/1000");

  ClaimByVideo();
  EXPECT_TRUE(Sent("day7_check_ad_watch"));
  EXPECT_EQ(GCache::FragmentCount(), 10);
  EXPECT_EQ(GCache::SignDays(), 1);
  EXPECT_EQ(signs.n, 1);
  EXPECT_TRUE(Claimed(1));
  EXPECT_FALSE(Claimed(2));
  EXPECT_FALSE(SignOffered());
  EXPECT_TRUE(SignedShown());
  EXPECT_EQ(Text(panel->gameObject(), "Bg/top/text_process"), "10/1000");
  // 10 of 1000 fragments fill 0.01 of the bar.
  EXPECT_FLOAT_EQ(panel->bar_process->fillAmount, 0.01f);
}

TEST_F(SignLayerTest, TheSameDayIsNotOfferedAgainAndALateVideoPaysNothing) {
  VideosPay();
  Show();
  ClaimByVideo();
  Hide();
  Show();
  EXPECT_FALSE(SignOffered());
  // A second video's reward arriving on the same day (the button was gone) changes nothing.
  panel->OnRewardVideoClose();
  EXPECT_EQ(GCache::FragmentCount(), 10);
  EXPECT_EQ(GCache::SignDays(), 1);
}

// The step paid depends on the number of claims made, not on the calendar: 10, then 10 + 30 = 40,
// then 40 + 100 = 140, although the third claim comes five days after the second.
TEST_F(SignLayerTest, LaterAndSkippedDaysPayTheNextStepOfTheTable) {
  VideosPay();
  Show();
  ClaimByVideo();
  Hide();
  NextDay();
  Show();
  EXPECT_TRUE(SignOffered());
  ClaimByVideo();
  EXPECT_EQ(GCache::FragmentCount(), 40) << "day 2 pays 30";
  Hide();
  NextDay(5);  // four days skipped
  Show();
  ClaimByVideo();
  EXPECT_EQ(GCache::FragmentCount(), 140) << "the third claim pays step 3 (100), whatever the gap";
  EXPECT_TRUE(Claimed(3));
  EXPECT_FALSE(Claimed(4));
}

TEST_F(SignLayerTest, AfterSevenClaimsTheCheckInStaysFinished) {
  VideosPay();
  for (int day = 1; day <= 7; ++day) {
    Show();
    ClaimByVideo();
    Hide();
    // Also runs after the seventh claim, so the checks below start on a fresh day. The button is
    // then missing because the table is used up, not because today was already claimed.
    NextDay();
  }
  // The first three steps give 140 and the seventh 200, which leaves 250 for steps four to six.
  EXPECT_EQ(GCache::FragmentCount(), 590);
  EXPECT_EQ(GCache::SignDays(), 7);
  for (int later = 0; later < 3; ++later) {
    Show();
    EXPECT_FALSE(SignOffered());
    EXPECT_TRUE(SignedShown());
    for (int k = 1; k <= 7; ++k) EXPECT_TRUE(Claimed(k)) << k;
    panel->OnRewardVideoClose();
    EXPECT_EQ(GCache::FragmentCount(), 590);
    Hide();
    NextDay();
  }
}

// The label shows the true balance, while the fill, 1500 / 1000 = 1.5, is held at 1.0.
TEST_F(SignLayerTest, ABalanceAboveTheTargetShowsItWithAFullBar) {
  GCache::AddFragmentCount(1500);
  Show();
  EXPECT_EQ(Text(panel->gameObject(), "Bg/top/text_process"), "1500/1000");
  EXPECT_FLOAT_EQ(panel->bar_process->fillAmount, 1.0f);
}

TEST_F(SignLayerTest, AVideoThatDoesNotPayLeavesTheCheckInOffered) {
  VideosDoNotPay();
  Show();
  ClaimByVideo();
  // The event marks the tap on the video button, so it is sent even though no reward follows.
  EXPECT_TRUE(Sent("day7_check_ad_watch"));
  EXPECT_EQ(GCache::FragmentCount(), 0);
  EXPECT_EQ(GCache::SignDays(), 0);
  EXPECT_TRUE(SignOffered());
}

TEST_F(SignLayerTest, TheExchangeButtonOpensTheFragmentExchange) {
  Show();
  Click(panel->gameObject(), "Bg/top/btn_dh");
  h.Step();
  EXPECT_TRUE(Sent("day7_phone_click"));
  EXPECT_NE(OpenDialog("FragmentLayer"), nullptr);
  Click(panel->gameObject(), "Bg/top/btn_back");
  EXPECT_FALSE(panel->gameObject()->activeSelf());
}

TEST_F(SignLayerTest, TheTickerAlternatesTwoLinesNamingPrizesOnOffer) {
  ASSERT_FALSE(FragmentPrizes::All().empty());
  Show();
  engine::GameObject* root = panel->gameObject();
  // Accepts a line that names any listed prize, so the test does not depend on which one the
  // ticker picks.
  auto onOffer = [](const std::string& line) {
    for (const FragmentPrize& p : FragmentPrizes::All())
      if (line == "1000 fragmen = " + p.name) return true;
    return false;
  };
  const std::string first = Text(root, "Bg/bottom/1");
  EXPECT_TRUE(onOffer(first)) << first;
  EXPECT_EQ(Text(root, "Bg/bottom/2"), "") << "the second line starts 8 s in";
  // Just past the 8 s mark, so the second line has started; 8 s more passes the next switch and
  // brings the index back to 1.
  h.StepSeconds(8.1);
  const std::string second = Text(root, "Bg/bottom/2");
  EXPECT_TRUE(onOffer(second)) << second;
  EXPECT_EQ(panel->index, 2);
  h.StepSeconds(8.0);
  EXPECT_EQ(panel->index, 1) << "back to line 1 after line 2";
  // Hidden, the ticker stops; shown again it goes on from where it was.
  Hide();
  const int kept = panel->index;
  h.StepSeconds(20);
  EXPECT_EQ(panel->index, kept);
}

}  // namespace
}  // namespace rewardstest
