// The autoplay bot: its aim on simulated targets (the prediction of where a knife lands), its dialog
// answers by real taps, and its report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "app/autoplay/Aim.h"
#include "app/autoplay/Autoplay.h"
#include "app/autoplay/TreeMemo.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics2D.h"
#include "engine/tween/Tweens.h"
#include "engine/core/Content.h"
#include "engine/render/NullRenderer.h"
#include "engine/scene/Graphics.h"
#include "gameplay/BalanceBox.h"
#include "gameplay/GamePlayManager.h"
#include "engine/scene/Canvas.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/scene/UIImage.h"
#include "harness/Harness.h"
#include "platform/StandinVideo.h"
#include "state/G_Configs.h"
#include "state/GameManager.h"

using autoplay::AimInput;
using autoplay::RimArc;

// ---------------------------------------------------------------- geometry and trackers

TEST(AutoplayAim, ImpactIsAtTheBottomOfTheTurnedTarget) {
  // The result is the rotation plus 90, rounded and wrapped into 0 to 359. So -400 gives -310 and
  // then 50, while 269.6 gives 359.6, which rounds to 360 and must wrap to 0.
  const std::pair<float, int> cases[] = {{0, 90}, {90, 180}, {-90, 0}, {270, 0}, {725, 95}, {-400, 50}, {269.6f, 0}};
  for (auto [rot, want] : cases) EXPECT_EQ(autoplay::ImpactRimAngle(rot), want) << rot;
  // The distance is taken the shorter way round, so 350 and 10 are 20 apart and not 340, and 180
  // is the largest result.
  EXPECT_FLOAT_EQ(autoplay::RimDistance(350, 10), 20);
  EXPECT_FLOAT_EQ(autoplay::RimDistance(10, 350), 20);
  EXPECT_FLOAT_EQ(autoplay::RimDistance(0, 180), 180);
}

TEST(AutoplayAim, TrackerReadsSpeedAndAcceleration) {
  autoplay::RotationTracker t;
  // The samples are 0, 2 and 4 degrees. Three of them give two speeds and so one acceleration, the
  // fewest from which both can be worked out.
  for (int i = 0; i < 3; ++i) t.Sample(i / 60.0, 120.0f * i / 60.0f);
  ASSERT_TRUE(t.Ready());
  EXPECT_NEAR(t.omega(), 120, 0.01);
  EXPECT_NEAR(t.alpha(), 0, 0.5);
  autoplay::RotationTracker a;  // rotation = 50 t^2: speed 100 t, acceleration 100
  for (int i = 0; i < 5; ++i) a.Sample(1 + i / 60.0, 50.0f * std::pow(1 + i / 60.0f, 2.0f));
  EXPECT_NEAR(a.alpha(), 100, 2);
  // The mean speed between the samples at 3/60 and 4/60 equals the true speed half-way between
  // them, at 3.5/60, which is about 105.8.
  EXPECT_NEAR(a.omega(), 100 * (1 + 3.5 / 60), 1);
}

TEST(AutoplayAim, FlightTimerLearnsTheThrowAndIgnoresAStrayOne) {
  autoplay::FlightTimer f(0.5f);
  EXPECT_FLOAT_EQ(f.estimate(), 0.5f);
  // Six flights of 0.2 s must remove the starting guess of 0.5 s completely, down to the tolerance
  // of 1e-4.
  for (int i = 0; i < 6; ++i) f.Measured(10.0 * i, 10.0 * i + 0.2);
  EXPECT_NEAR(f.estimate(), 0.2f, 1e-4);
  f.Measured(100, 101.0);  // a throw that waited for something else
  EXPECT_NEAR(f.estimate(), 0.2f, 1e-4);
}

TEST(AutoplayAim, ProgrammeTurnFollowsTheStepsAcrossTheirEnds) {
  // In the calls below, the second argument is the running step, the third the seconds already
  // spent in it and the fourth how far to look ahead.
  std::vector<RotationVariation> steps(3);
  steps[0].time = 1;
  steps[0].z = 90;
  steps[1].time = 0.5f;
  steps[1].z = 0;
  steps[2].time = 1;
  steps[2].z = -180;
  // A quarter of a second out of a step that turns 90 degrees in one second is 22.5 degrees.
  EXPECT_NEAR(autoplay::ProgrammeTurn(steps, 0, 0.5f, 0.25f), 22.5f, 1e-3);
  EXPECT_NEAR(autoplay::ProgrammeTurn(steps, 0, 0.9f, 0.3f), 9.0f, 1e-3) << "then it holds";
  // The 0.7 s are split over three steps: 0.1 s finishes the first (+9), 0.5 s passes in the still
  // one, and 0.1 s of the third turns -18.
  EXPECT_NEAR(autoplay::ProgrammeTurn(steps, 0, 0.9f, 0.7f), 9.0f - 18.0f, 1e-3) << "and turns back";
  // After the last step the programme begins again at the first: 0.1 s at -180 per second, then
  // 0.1 s at 90 per second.
  EXPECT_NEAR(autoplay::ProgrammeTurn(steps, 2, 0.9f, 0.2f), -18.0f + 9.0f, 1e-3) << "the steps cycle";
}

TEST(AutoplayAim, ClearanceCountsKnivesAndBombsButNotPickups) {
  AimInput in;
  in.rotation = 0;  // impact at 90
  in.turns = {0};
  in.nominalTurn = 0;
  in.arcs = {{110, G_Configs::KnifeRegion, ItemType::Knife}};
  auto c = autoplay::Evaluate(in, 3);
  // The knife's centre is 20 degrees from the impact and blocks 14 to each side, so 6 are left,
  // above the margin of 3.
  EXPECT_NEAR(c.clearance, 20 - 14, 1e-4);
  EXPECT_TRUE(c.safe);
  EXPECT_FALSE(c.pickup);
  in.arcs.push_back({75, G_Configs::BommRegion, ItemType::Boom});
  c = autoplay::Evaluate(in, 3);
  // The closest obstacle decides: the knife still leaves 6 degrees, but the bomb, 15 away with a
  // region of 19, leaves -4.
  EXPECT_NEAR(c.clearance, 15 - 19, 1e-4);
  EXPECT_FALSE(c.safe) << "the bomb is too close";
  // The coin lies 2 degrees from the impact, yet it does not narrow the gap; it only marks the
  // throw as one that collects something.
  in.arcs = {{92, G_Configs::GoldRegion, ItemType::Gold}};
  c = autoplay::Evaluate(in, 3);
  EXPECT_TRUE(c.safe);
  EXPECT_TRUE(c.pickup);
  // Each turn in the list has to be clear. A turn of 12 puts the impact at 102, only 8 from the
  // knife at 110, which leaves -6 although the turn of 0 alone would pass.
  in.turns = {0, 12};  // the late end of the window reaches the knife
  in.arcs = {{110, G_Configs::KnifeRegion, ItemType::Knife}};
  EXPECT_FALSE(autoplay::Evaluate(in, 3).safe);
}

// The clearance is the least over every moment of the window and every knife and bomb: the same figure
// whether each whole rim angle's nearest one is worked out once or per moment, across calls with other
// rims (nothing of one frame's rim may linger into the next), centres past a full turn included.
TEST(AutoplayAim, ClearanceIsTheLeastOverEveryMomentAndEveryKnife) {
  const float half = G_Configs::KnifeRegion / 2.0f;
  auto direct = [&](const AimInput& in) {
    float worst = 1e9f;
    for (float turn : in.turns)
      for (const RimArc& arc : in.arcs)
        if (arc.type == ItemType::Knife || arc.type == ItemType::Boom)
          worst = std::min(worst, autoplay::RimDistance(static_cast<float>(autoplay::ImpactRimAngle(in.rotation + turn)),
                                                        static_cast<float>(arc.centre)) -
                                      (arc.width / 2.0f + half));
    return worst;
  };
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> angle(-720.f, 720.f), step(-3.f, 3.f);
  std::uniform_int_distribution<int> centre(-40, 400), count(0, 12), kind(0, 3), moments(1, 80);
  const ItemType kinds[] = {ItemType::Knife, ItemType::Boom, ItemType::Gold, ItemType::Money};
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    AimInput in;
    in.rotation = angle(rng);
    // Moments close together, as a window's are: many land on the same whole angle.
    float turn = step(rng) * 10;
    for (int i = 0, n = moments(rng); i < n; ++i) in.turns.push_back(turn += step(rng));
    in.nominalTurn = in.turns[in.turns.size() / 2];
    for (int i = 0, n = count(rng); i < n; ++i) {
      const ItemType t = kinds[kind(rng)];
      in.arcs.push_back({centre(rng), t == ItemType::Boom ? G_Configs::BommRegion : G_Configs::KnifeRegion, t});
    }
    const auto c = autoplay::Evaluate(in, 3);
    EXPECT_EQ(c.clearance, direct(in));
    EXPECT_EQ(c.safe, direct(in) >= 3);
  }
}

// The bot's searches are kept until the tree changes: asked again with nothing changed the search is not
// run, and after any change that could alter its answer (an object shown or hidden, made or destroyed,
// moved under another parent, a component added or removed) the next ask searches and sees it.
TEST(AutoplayTreeMemo, SearchesAgainOnlyAfterTheTreeChanged) {
  engine::test::Harness h;
  auto* root = engine::GameObject::Create("Root", nullptr, true);
  auto* dialog = engine::GameObject::Create("Dialog", root->transform(), true);
  auto* elsewhere = engine::GameObject::Create("Elsewhere", nullptr, true);
  dialog->AddComponent<engine::UIImage>();
  h.Step();
  autoplay::TreeMemo<engine::Button> memo;
  int searches = 0;
  auto ask = [&]() {
    return memo.Get(root, [&] {
      ++searches;
      return root->GetComponentInChildren<engine::Button>();
    });
  };
  EXPECT_EQ(ask(), nullptr);
  h.Step(3);
  EXPECT_EQ(ask(), nullptr);
  EXPECT_EQ(searches, 1) << "nothing changed: not searched again";

  engine::Button* button = dialog->AddComponent<engine::Button>();
  EXPECT_EQ(ask(), button) << "a component added";
  dialog->SetActive(false);
  EXPECT_EQ(ask(), nullptr) << "its object hidden";
  dialog->SetActive(true);
  EXPECT_EQ(ask(), button) << "shown again";
  dialog->transform()->SetParent(elsewhere->transform());
  EXPECT_EQ(ask(), nullptr) << "moved out from under the root";
  dialog->transform()->SetParent(root->transform());
  EXPECT_EQ(ask(), button) << "moved back";
  engine::Destroy(button);
  h.Step();
  EXPECT_EQ(ask(), nullptr) << "the component destroyed";
  auto* other = engine::GameObject::Create("Other", root->transform(), true);
  engine::Button* second = other->AddComponent<engine::Button>();
  EXPECT_EQ(ask(), second) << "a new object with one";
  engine::Destroy(other);
  h.Step();
  EXPECT_EQ(ask(), nullptr) << "that object destroyed";
  const int before = searches;
  EXPECT_EQ(memo.Get(elsewhere, [&] {
    ++searches;
    return elsewhere->GetComponentInChildren<engine::Button>();
  }), nullptr);
  EXPECT_EQ(searches, before + 1) << "another root is another search";
  memo.Reset();
  ask();
  EXPECT_EQ(searches, before + 2) << "a reset forgets the answer";
}

// ---------------------------------------------------------------- aim on simulated targets

namespace {

// Totals over the targets of one Simulate call. A throw either hits or sticks, so throws less hits
// is the number of knives that stuck.
struct SimResult {
  int throws = 0;
  int hits = 0;      // knife on knife
  int pickups = 0;   // throws that passed through a pickup
  int cleared = 0;   // targets cleared
};

// The curve runs from (0, 0) to (1, 1); inT is the slope with which it leaves the start and outT
// the slope with which it arrives. Smooth(0, 0) eases at both ends, Smooth(0, 2) is still fast
// when the step ends.
engine::AnimationCurve Smooth(float inT, float outT) {
  return engine::AnimationCurve({{0, 0, 0, inT}, {1, 1, outT, 0}});
}

// Plays targets the way the game turns them: a programme of eased steps, knives stuck before play,
// coins between them. Throws land `flight` seconds after the tap (what the bot has measured).
SimResult Simulate(bool useProgramme, int targets, uint32_t seed) {
  // The standard fixes the sequence of mt19937, and the code reduces it with % alone, so a seed
  // gives the same sequence with any library. The std distributions do not promise that.
  std::mt19937 rng(seed);
  SimResult r;
  // The thrown knife passes the stuck knives' handles for its last 0.05 s before the wood.
  const float dt = 1.0f / 60.0f, flight = 0.2f, handles = 0.05f;
  for (int t = 0; t < targets; ++t) {
    std::vector<RotationVariation> steps;
    const int n = 2 + static_cast<int>(rng() % 3);
    for (int i = 0; i < n; ++i) {
      RotationVariation s;
      s.time = 0.5f + (rng() % 15) / 10.0f;
      // The cast to int comes before the subtraction because the generator's values are unsigned:
      // 100 - 350 would wrap to a huge number instead of giving -250.
      s.z = (rng() % 3 == 0) ? 0.0f : static_cast<float>(static_cast<int>(rng() % 700) - 350);
      s.curve = (rng() % 2) ? Smooth(0, 0) : Smooth(0, 2);
      steps.push_back(s);
    }
    // With no turn at all the impact stays at one place on the rim, so after the first knife there
    // every further throw would hit it.
    if (std::all_of(steps.begin(), steps.end(), [](const RotationVariation& s) { return s.z == 0; }))
      steps[0].z = 200;  // a target that never turns cannot be cleared by anyone
    std::vector<RimArc> arcs;
    for (int k = 0; k < 3; ++k) arcs.push_back({static_cast<int>(k * 120 + rng() % 40), 14, ItemType::Knife});
    // Knives start at k * 120 + 0 to 39 and coins at k * 120 + 60 to 79, so a coin's centre is at
    // least 21 degrees from a starting knife, outside the 14 that count as a hit.
    for (int k = 0; k < 3; ++k) arcs.push_back({static_cast<int>(60 + k * 120 + rng() % 20), 18, ItemType::Gold});
    // Truth: rotation as a function of time, stepping the programme from t = 0.
    auto rotationAt = [&](double time) { return autoplay::ProgrammeTurn(steps, 0, 0, static_cast<float>(time)); };
    autoplay::RotationTracker tracker;
    int stuck = 0;
    double readySince = 0.3;
    const int knives = 9;
    int step = 0;
    double stepStart = 0;
    // A target ends with nine knives stuck or after 60 simulated seconds; in the second case it
    // does not count as cleared.
    for (double now = 0; now < 60 && stuck < knives; now += dt) {
      const float rot = rotationAt(now);
      tracker.Sample(now, rot);
      // Which step runs now and since when (what the bot reads from the target).
      double acc = 0;
      int idx = 0;
      // The running step is found by adding up durations from time 0 and wrapping round the list.
      // The loop ends because each step lasts at least 0.5 s.
      while (acc + steps[idx].time <= now) {
        acc += steps[idx].time;
        idx = (idx + 1) % n;
      }
      if (idx != step) {
        step = idx;
        // This is the frame in which the new step is first seen, up to one frame after its real
        // start, so the elapsed time passed on below can be slightly short.
        stepStart = now;
      }
      // The tracker has already been fed at this point, so it keeps up with the rotation while the
      // bot may not throw yet.
      if (now < readySince || !tracker.Ready()) continue;
      AimInput in;
      in.rotation = rot;
      in.arcs = arcs;
      // The speed estimate is the fallback: it is used when the programme is switched off, in
      // which case TurnsByProgramme is not called, and also when that call returns false.
      if (!useProgramme || !autoplay::TurnsByProgramme(in, steps, step, static_cast<float>(now - stepStart),
                                                       flight, handles, 1.5f / 60))
        autoplay::TurnsBySpeed(in, tracker.omega(), tracker.alpha(), flight, handles, 1.5f / 60);
      const auto choice = autoplay::Evaluate(in, autoplay::MarginAfter(static_cast<float>(now - readySince)));
      if (!choice.safe) continue;
      // A safe throw that collects nothing is held back until 0.7 s after the bot became ready,
      // while one that collects a coin goes at once.
      if (!choice.pickup && now - readySince < 0.7) continue;
      ++r.throws;
      // The outcome is judged by the real rotation at the moment of landing, not by the turns the
      // bot predicted.
      const int landed = autoplay::ImpactRimAngle(rotationAt(now + flight));
      bool hit = false;
      for (const RimArc& a : arcs)
        if (a.type == ItemType::Knife && autoplay::RimDistance(static_cast<float>(landed), static_cast<float>(a.centre)) < 14)
          hit = true;
      for (auto it = arcs.begin(); it != arcs.end();)
        if (it->type == ItemType::Gold && autoplay::RimDistance(static_cast<float>(landed), static_cast<float>(it->centre)) <= 9) {
          ++r.pickups;
          // Erasing invalidates the iterator, so the loop goes on from the one erase returns and
          // must not advance it again.
          it = arcs.erase(it);
        } else {
          ++it;
        }
      if (hit) {
        ++r.hits;
      } else {
        // The knife joins the rim after the hit test; added earlier it would find itself at
        // distance 0 and always count as a hit. A knife that hit is not added, and the target then
        // needs another throw.
        arcs.push_back({landed, 14, ItemType::Knife});
        ++stuck;
      }
      // The next throw is possible 0.1 s after this one lands. Both waits, the margin's and the
      // 0.7 s above, start again from there.
      readySince = now + flight + 0.1;
    }
    if (stuck >= knives) ++r.cleared;
  }
  return r;
}

}  // namespace

TEST(AutoplayAim, WithTheProgrammeKnownItClearsTargetsAndAlmostNeverHitsAKnife) {
  const SimResult r = Simulate(true, 60, 7);
  // Sixty cleared targets mean 540 knives stuck. The limit below, one hit in 200 throws, therefore
  // allows two hits at that size, because a third would need 600 throws.
  EXPECT_EQ(r.cleared, 60);
  // Only a rim left with no gap at all makes it take a chance.
  EXPECT_LE(r.hits * 200, r.throws) << r.hits << " hits in " << r.throws << " throws";
  // There are 180 coins, three to a target, so more than a third must be collected.
  EXPECT_GT(r.pickups, 60) << "it waits for coins to line up";
}

TEST(AutoplayAim, FromTheSpeedAloneItRarelyHitsAKnife) {
  const SimResult r = Simulate(false, 60, 7);
  EXPECT_GE(r.cleared, 55);
  // One hit in twenty throws is allowed here, since speed and acceleration cannot foresee where a
  // step ends and the next begins.
  EXPECT_LE(r.hits * 100, r.throws * 5) << r.hits << " hits in " << r.throws << " throws";
}

// ---------------------------------------------------------------- dialogs and the home screen

namespace {

// The tests put named buttons on a bare canvas without loading a scene. The bot picks them by
// name, and clicks keeps the presses in order.
class AutoplayDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    // The bot answers with taps, which need the input and event systems to reach a button, so both
    // exist before a test installs the bot.
    engine::Input::Install(*h.world);
    engine::EventSystem::Install(*h.world);
    canvas = engine::GameObject::Create("Canvas", nullptr, true);
    canvas->AddComponent<engine::Canvas>();
  }
  // TearDown runs before the fixture's members are destroyed, so the bot is removed while its
  // world still exists.
  void TearDown() override { autoplay::Bot::Uninstall(); }

  // A button named `name` at canvas position `pos` that counts its clicks into `clicks[name]`.
  engine::Button* AddButton(const std::string& name, engine::Vec2 pos, engine::Transform* parent = nullptr) {
    auto* go = engine::GameObject::Create(name, parent ? parent : canvas->transform(), true);
    go->rectTransform()->sizeDelta = {200, 80};
    go->rectTransform()->anchoredPosition = pos;
    // The image is what a tap lands on; the covering layer in a later test consists of nothing
    // else.
    go->AddComponent<engine::UIImage>();
    auto* b = go->AddComponent<engine::Button>();
    // The name is captured by value because the listener runs long after the reference parameter
    // has ended.
    b->onClick.AddListener([this, name] { clicks.push_back(name); });
    return b;
  }

  engine::test::Harness h;
  engine::GameObject* canvas = nullptr;
  std::vector<std::string> clicks;
};

}  // namespace

TEST_F(AutoplayDialogs, OnTheHomeScreenItPressesPlayAndNothingElse) {
  AddButton("btnHome", {0, 400});
  AddButton("btn_settings", {0, 200});
  AddButton("redeem_btn", {0, 0});
  AddButton("btn_play", {0, -300});
  // The second argument says whether the bot may watch videos.
  autoplay::Bot::Install(*h.world, false);
  h.StepSeconds(0.5);
  ASSERT_FALSE(clicks.empty());
  // The button stays on screen and may be pressed repeatedly, so each click is checked and not
  // their number.
  for (const std::string& c : clicks) EXPECT_EQ(c, "btn_play");
}

TEST_F(AutoplayDialogs, WithoutVideosItTakesTheRewardAsItIs) {
  AddButton("btn_double", {0, 0});
  AddButton("btn_normal", {0, -150});
  autoplay::Bot::Install(*h.world, false);
  h.StepSeconds(0.5);
  ASSERT_FALSE(clicks.empty());
  EXPECT_EQ(clicks.front(), "btn_normal");
  EXPECT_EQ(std::count(clicks.begin(), clicks.end(), "btn_double"), 0);
}

TEST_F(AutoplayDialogs, WithVideosItAsksForTheVideoOnceThenGoesOn) {
  AddButton("btn_double", {0, 0});
  AddButton("btn_normal", {0, -150});
  autoplay::Bot::Install(*h.world, true);
  // Two seconds leave room for the first press, the wait for a video that does not come, and the
  // second choice.
  h.StepSeconds(2.0);
  ASSERT_GE(clicks.size(), 2u);
  EXPECT_EQ(clicks[0], "btn_double");
  EXPECT_EQ(clicks[1], "btn_normal") << "a video that did not come is not asked for again";
  EXPECT_EQ(std::count(clicks.begin(), clicks.end(), "btn_double"), 1);
}

TEST_F(AutoplayDialogs, OutOfEnergyItWatchesForEnergyOnlyWhenItWatchesVideos) {
  for (bool ads : {false, true}) {
    clicks.clear();
    auto* dialog = engine::GameObject::Create("OutOfPower", canvas->transform(), true);
    AddButton("btnWatch", {0, 0}, dialog->transform());
    AddButton("btnClose", {250, 400}, dialog->transform());
    autoplay::Bot::Install(*h.world, ads);
    h.StepSeconds(0.3);
    ASSERT_FALSE(clicks.empty());
    EXPECT_EQ(clicks.front(), ads ? "btnWatch" : "btnClose");
    // The bot goes before the dialog it was reading, and the step after the destroy lets a frame
    // pass before the second round builds buttons with the same names.
    autoplay::Bot::Uninstall();
    engine::Destroy(dialog);
    h.Step();
  }
}

TEST_F(AutoplayDialogs, AButtonCoveredByAnotherLayerIsNotPressed) {
  AddButton("btn_normal", {0, -150});
  auto* modal = engine::GameObject::Create("Modal", canvas->transform(), true);
  // Anchors from 0 to 1 with no extra size stretch the layer over the whole canvas, and as the
  // later sibling it lies above btn_normal.
  modal->rectTransform()->anchorMin = {0, 0};
  modal->rectTransform()->anchorMax = {1, 1};
  modal->rectTransform()->sizeDelta = {0, 0};
  modal->AddComponent<engine::UIImage>();
  autoplay::Bot::Install(*h.world, false);
  h.StepSeconds(0.5);
  EXPECT_TRUE(clicks.empty());
  // As a child of the layer this button is above the layer's image, so a tap can reach it.
  AddButton("btn_close", {0, 300}, modal->transform());
  h.StepSeconds(0.5);
  ASSERT_FALSE(clicks.empty());
  EXPECT_EQ(clicks.front(), "btn_close") << "the top layer's own button answers it";
  EXPECT_EQ(std::count(clicks.begin(), clicks.end(), "btn_normal"), 0);
}

// When no gap is safe the bot still throws: at the best moment of the last two seconds once it has
// waited six, and at any moment once it has waited twelve.
TEST(AutoplayAim, WithNoSafeGapItTakesTheBestRecentOneThenAnyOne) {
  struct Case {
    float waited;
    float clearance;
    bool accept;
    const char* why;
  };
  const Case cases[] = {
      {1.0f, 4.0f, true, "safe by the margin"},
      {5.9f, -3.0f, false, "too soon to settle for less"},
      {6.5f, -8.0f, false, "worse than the best of the last two seconds (-3)"},
      {6.6f, -3.2f, true, "as good as the best recent gap"},
      {11.0f, -20.0f, false, "a poor moment, not yet given in"},
      {12.0f, -20.0f, true, "waited long enough: throw"},
  };
  autoplay::GapPatience p;
  double now = 100;
  for (const Case& c : cases) {
    // This call only records a gap of -3 half a second earlier; its answer is not used.
    p.Accept(now - 0.5, c.waited - 0.5f, -3.0f, 3.0f);  // the best gap seen lately: -3
    // At 6.6 s a gap of -3.2 passes against the best of -3, so the match need not be exact. At 11
    // s a gap of -20 is still refused and at 12 s the same gap is taken.
    EXPECT_EQ(p.Accept(now, c.waited, c.clearance, 3.0f), c.accept) << c.why;
    now += 10;  // older moments fall out of the window
  }
  p.Reset();
  // With a margin of 10 this gap of 5 is not safe either. If it still counted at time 3, the -6
  // would be worse than the best and refused; out of the window, -6 is itself the best.
  p.Accept(0, 6.0f, 5.0f, 10.0f);  // a good gap, but three seconds ago
  EXPECT_TRUE(p.Accept(3, 9.0f, -6.0f, 10.0f)) << "only the last two seconds count";
}

TEST(AutoplaySteps, AFeatureStepRunsEachFreeFrameAndTheSameNameReplacesIt) {
  engine::test::Harness h;
  engine::Input::Install(*h.world);
  engine::EventSystem::Install(*h.world);
  autoplay::Bot::Install(*h.world, false);
  int calls = 0;
  bool sawHome = false;
  autoplay::AddStep("test-step", [&](const autoplay::StepFrame& f) {
    ++calls;
    // The flag gathers over the frames, so one frame without a game scene and without a game
    // object is enough.
    sawHome = sawHome || (!f.gameScene && f.game == nullptr);
    return true;  // acted: a step that acts ends the frame's steps
  });
  h.Step(5);
  EXPECT_EQ(calls, 5);
  EXPECT_TRUE(sawHome);
  autoplay::AddStep("test-step", [&](const autoplay::StepFrame&) {
    ++calls;
    // If pressing nothing started the pause of 1 s, the next two frames would skip the step and
    // the count would stay at 1 instead of 3.
    autoplay::PressButton(nullptr, 1.0f);  // nothing to press: no pause
    return false;
  });
  calls = 0;
  h.Step(3);
  EXPECT_EQ(calls, 3) << "the same name replaced the first step";
  // The registered lambda refers to this test's local variables, so it is replaced by an empty
  // function before they go out of scope.
  autoplay::AddStep("test-step", nullptr);
  autoplay::Bot::Uninstall();
}

TEST(AutoplayReport, HasEveryFieldOfTheRun) {
  engine::test::Harness h;
  autoplay::Bot::Install(*h.world, false);
  h.Step(3);
  // No game has been loaded here, so this also shows that the fields are present as numbers
  // without one.
  const nlohmann::json r = autoplay::Bot::Report();
  for (const char* key : {"levels_completed", "level", "stage", "knives_thrown", "knives_stuck", "lives_lost",
                          "bombs_hit", "gold", "money", "sp_level_progress", "videos_watched", "continues",
                          "restarts", "aim_error_deg", "longest_idle_seconds"})
    EXPECT_TRUE(r.contains(key) && r[key].is_number()) << key;
  EXPECT_EQ(r["levels_completed"], 0);
  EXPECT_EQ(r["knives_thrown"], 0);
  // Gold is the player's current total, not the amount earned in this run.
  EXPECT_EQ(r["gold"], GameManager::Gold());
  autoplay::Bot::Uninstall();
}

// ---------------------------------------------------------------- the real game scene

namespace {

// The game scene with the frame phases the app runs (no drawing, no sound).
class AutoplayGame : public ::testing::Test {
 protected:
  void SetUp() override {
    // The systems are installed before the scene is loaded at the end, so the scene's objects find
    // them from their first frame.
    engine::Input::Install(*h.world);
    engine::EventSystem::Install(*h.world);
    engine::Physics2D::Install(*h.world);
    engine::Tweens::Install(*h.world);
    // Drawing nothing, but knowing the sprites' sizes: the targets are fitted to the screen as in the app.
    renderer = engine::CreateNullRenderer(720, 1280);
    graphics = engine::Graphics::Install(*h.world, *renderer, engine::Content::Root());
    ASSERT_NE(graphics, nullptr);
    std::string error;
    ASSERT_TRUE(h.world->LoadSceneNow("GameScene", &error)) << error;
  }
  void TearDown() override {
    // The harness is a member and is destroyed after this method, so the bot, tweens and physics
    // let go while the world still exists.
    autoplay::Bot::Uninstall();
    BalanceBox::ClearBalance();
    engine::Tweens::Shutdown();
    engine::Physics2D::Shutdown();
  }
  engine::test::Harness h;
  // Members are destroyed in reverse order: graphics goes before the renderer it was installed
  // with, so keep this order.
  std::unique_ptr<engine::Renderer> renderer;
  std::unique_ptr<engine::Graphics> graphics;
};

}  // namespace

TEST_F(AutoplayGame, ClearsLevelOneOfAFreshGameWithoutLosingALifeMoreThanRarely) {
  const int startGold = GameManager::Gold();
  autoplay::Bot::Install(*h.world, false);
  nlohmann::json r;
  // The run is read once per simulated second and stops at the first completed level, so the exact
  // knife counts below are not mixed with knives of level 2.
  for (int s = 0; s < 120; ++s) {
    h.StepSeconds(1.0);
    r = autoplay::Bot::Report();
    if (r["levels_completed"] >= 1) break;
  }
  EXPECT_GE(r["levels_completed"], 1) << r.dump();
  // Level 1: the tutorial targets, then the tutorial boss; a knife lost to a knife is given back.
  const auto knivesOf = [](const char* tmpl) {
    // The expected count comes from the same template data the game uses, with 5 where the
    // component does not state it.
    for (const auto& c : engine::Content::Json(std::string("templates/") + tmpl + ".json")["components"])
      if (c["type"] == "Circle") return c.value("totalKnife", 5);
    return 5;
  };
  GamePlayManager* gm = GamePlayManager::instance.Get();
  ASSERT_NE(gm, nullptr);
  const int stages = gm->LevelStages.empty() ? 5 : gm->LevelStages[0].totalStage;
  // All stages but the last use the ordinary target and the last one the boss. With five stages
  // and five knives each that would be 4 * 5 + 5 = 25.
  EXPECT_EQ(r["knives_stuck"], (stages - 1) * knivesOf("GuideCircle") + knivesOf("GuidBoss")) << r.dump();
  // A thrown knife either stuck or cost a life; there is no third outcome in this level.
  EXPECT_EQ(r["knives_thrown"], r["knives_stuck"].get<int>() + r["lives_lost"].get<int>()) << r.dump();
  EXPECT_LE(r["lives_lost"], 1) << r.dump();
  EXPECT_TRUE(GameManager::GetGuideStatusByStage(4)) << "it went through the tutorial";
  // It answers the level's reward dialog, which banks the box, and plays on into level 2.
  for (int s = 0; s < 30 && GameManager::Gold() == startGold; ++s) h.StepSeconds(1.0);
  EXPECT_GT(GameManager::Gold(), startGold) << "the level's box was banked";
  h.StepSeconds(10);
  r = autoplay::Bot::Report();
  EXPECT_GE(r["level"], 2);
  // The counter runs on across levels, so a figure above the total of level 1 can only come from
  // later targets.
  EXPECT_GT(r["knives_stuck"].get<int>(), (stages - 1) * knivesOf("GuideCircle") + knivesOf("GuidBoss"))
      << "level 2 is being played: " << r.dump();
}

TEST_F(AutoplayDialogs, ItSitsThroughAVideoAndClosesItOnlyOnceItHasPaid) {
  autoplay::Bot::Install(*h.world, true);
  bool rewarded = false, closed = false, watched = false;
  StandinVideoSpec video;
  video.seconds = 2;
  video.autoCloseSeconds = -1;  // stays until its X is tapped
  video.muteAudio = false;
  video.onReward = [&] { rewarded = true; };
  video.onClosed = [&](bool toEnd) {
    closed = true;
    watched = toEnd;
  };
  ASSERT_NE(StandinVideo::Show(video), nullptr);
  h.StepSeconds(1.5);
  EXPECT_FALSE(closed) << "closing early would forfeit the reward";
  // This brings the total to 3 s, one second past the video's end, which is the time the bot has
  // to tap the X after the reward.
  h.StepSeconds(1.5);
  EXPECT_TRUE(rewarded);
  EXPECT_TRUE(closed);
  EXPECT_TRUE(watched);
  EXPECT_FALSE(StandinVideo::IsShowing());
}

TEST_F(AutoplayGame, WithoutVideosAFailedAttemptIsGivenUpAndTheLevelPlayedAgain) {
  autoplay::Bot::Install(*h.world, false);
  h.StepSeconds(3.0);
  GamePlayManager* gm = GamePlayManager::instance.Get();
  ASSERT_NE(gm, nullptr);
  // The Ref turns false when the object is destroyed, which a raw pointer cannot show. After the
  // reload gm must not be used any more.
  engine::Ref<GamePlayManager> first(gm);
  // The last life goes, as a knife on a knife would take it.
  GameManager::isGameOver = true;
  // The game-over flag is set before the call, as the state in which the game reaches it.
  gm->GameOver();
  h.StepSeconds(0.7);
  // The offer has to be seen before the bot answers it, so this short wait must stay below the
  // time the bot takes.
  ASSERT_TRUE(gm->adsShowView && gm->adsShowView->activeInHierarchy()) << "the continue offer is up";
  h.StepSeconds(2.0);
  EXPECT_FALSE(first) << "the bot gave up: the game scene was loaded again";
  const nlohmann::json r0 = autoplay::Bot::Report();
  EXPECT_EQ(r0["restarts"], 1) << r0.dump();
  EXPECT_EQ(r0["continues"], 0) << r0.dump();
  EXPECT_EQ(h.world->ActiveSceneName(), "GameScene");
  h.StepSeconds(5.0);
  const nlohmann::json r1 = autoplay::Bot::Report();
  // The count is kept across the restart, so it is compared with the earlier report and not with
  // zero.
  EXPECT_GT(r1["knives_thrown"].get<int>(), r0["knives_thrown"].get<int>()) << "and plays on";
}
