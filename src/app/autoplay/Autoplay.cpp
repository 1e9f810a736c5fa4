// The autoplay bot. Sections: run facts · helpers (spots, buttons) · the driver component (session
// tracking, knife tracking, throws, the tutorial, the continue offer, dialogs and the home screen) · Bot.
#include "app/autoplay/Autoplay.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/autoplay/Aim.h"
#include "app/autoplay/ReportFigures.h"
#include "app/autoplay/RewardsPlay.h"
#include "app/autoplay/BonusPlay.h"
#include "app/autoplay/CashoutPlay.h"
#include "app/autoplay/TreeMemo.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/random/Random.h"
#include "engine/scene/SpriteRenderer.h"
#include "engine/scene/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "gameplay/Circle.h"
#include "gameplay/GameOverLayer.h"
#include "gameplay/GamePlayManager.h"
#include "gameplay/GuidManager.h"
#include "gameplay/Knife.h"
#include "gameplay/RegionItem.h"
#include "gameplay/WorldUnits.h"
#include "platform/StandinVideo.h"
#include "state/GCache.h"
#include "state/GameManager.h"
#include "ui/DialogLayerManager.h"

namespace autoplay {

namespace {

// ---------------------------------------------------------------- run facts

struct Facts {
  double aimErrorSum = 0;  // |expected - actual| rim angle of the knives that stuck
  int aimed = 0;
  int levelsCompleted = 0;
  int knivesThrown = 0;
  int knivesStuck = 0;
  int livesLost = 0;
  int bombsHit = 0;
  int continues = 0;
  int restarts = 0;
  int adsAtStart = 0;
  double idleSince = -1;   // the play screen has been playable without a throw since then
  double longestIdle = 0;  // the longest such span, seconds of game time
  int rewardedShown = 0;   // full-screen videos that came up: rewarded ones and interstitials
  int interstitialsShown = 0;
};

// static: the built-in player's state (one per process); cleared by Install and Uninstall
Facts g_facts;
bool g_watchAds = false;
Skill g_skill;            // all zero: the bot's own play
bool g_hasSkill = false;
engine::EngineGenerator g_skillRandom{1};
int g_carelessTaps = 0;

// A normal draw of the skill's own generator (Box-Muller on two uniform words).
double Gauss() {
  const double u = std::max(g_skillRandom.Unit(), 1e-12), v = g_skillRandom.Unit();
  return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * v);
}
// static: the built-in player's state (one per process); cleared by Install and Uninstall
bool g_installed = false;
double g_busyUntil = 0;  // the driver's pause after a tap, as feature steps extend it
engine::Ref<engine::GameObject> g_botObject;
std::vector<std::pair<std::string, Step>> g_featureSteps;  // added by the game's other features

// ---------------------------------------------------------------- helpers

// Canvas spots where a tap throws: on the play field, away from the HUD, the box and the door. The
// first one that no UI covers is used.
const engine::Vec2 kFreeSpots[] = {{0, -40}, {-220, 60}, {220, 60}, {0, -560}, {-250, -450}};

// Dialog buttons a player who wants to keep playing presses, best first. The video buttons are
// pressed first (once per dialog) only when the bot watches videos.
const char* const kVideoButtons[] = {"btn_double", "btnVideo", "btnWatch"};
const char* const kPlainButtons[] = {"btn_ok",       "btn_next",   "btn_normal", "btnSpin",  "btnMultiGetReward",
                                     "btnGetReward", "btnWithoutMulti", "btn_get", "btn_cool", "btnOk",
                                     "btn_yes",      "btn_later",  "btn_close",  "btnClose", "btn_back"};

bool Contains(const engine::Transform* root, const engine::Transform* t) {
  for (; t; t = t->parent())
    if (t == root) return true;
  return false;
}

// True when a tap at the button's centre reaches the button (on screen, nothing drawn over it).
bool Reachable(engine::Button* b) {
  if (!b || !b->isActiveAndEnabled() || !b->IsInteractable()) return false;
  const engine::Vec2 p = CentreOf(b->transform());
  if (std::fabs(p.x) > engine::Screen::kReferenceWidth / 2 || std::fabs(p.y) > engine::Screen::kReferenceHeight / 2)
    return false;
  const auto hit = engine::EventSystem::Raycast(engine::Screen::CanvasToScreen(p));
  return hit.gameObject && Contains(b->transform(), hit.gameObject->transform());
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A knife thrown by the bot, followed until it sticks, bounces or goes.
struct Flight {
  engine::Ref<Knife> knife;
  double tapTime = -1;
  bool thrown = false;
  int aimedAt = -1;        // the rim angle the bot expected it to stick at
  bool byProgramme = false;
  float clearance = 0;
};

// ---------------------------------------------------------------- the driver

// A rotation step has already turned for this long when the bot first sees it (it began in the tween
// phase of the frame before).
constexpr float kStepLag = 1.0f / 60.0f;

class BotDriver : public engine::Component {
 public:
  void Update() override;

 private:
  void TrackSession(GamePlayManager* gm);
  void TrackKnives(GamePlayManager* gm);
  void TrackIdle(GamePlayManager* gm);
  bool RunSteps(GamePlayManager* gm, bool gameScene);
  bool WatchVideo();
  bool AnswerGuide();
  bool AnswerContinue(GamePlayManager* gm);
  bool AnswerDialogs(bool homeScreen);
  bool TryThrow(GamePlayManager* gm);
  bool FreeSpot(engine::Vec2& out) const;
  void Tap(engine::Vec2 canvas, float cooldown);
  bool Press(engine::Button* b, float cooldown);
  float FlightGuess(GamePlayManager* gm, Circle* c, Knife* k) const;
  float HandleTime(Circle* c, Knife* k);

  double now_ = 0;
  double busyUntil_ = 0;     // no action before this time (the last tap is being handled)
  double nextScan_ = 0;      // dialog buttons are looked for a few times a second, not every frame
  engine::Ref<GamePlayManager> session_;
  bool gameSceneRun_ = false;  // the game scene has been running since the last session began
  engine::Ref<Circle> circle_;
  engine::Vec2 circleScale_{0, 0};
  RotationTracker rotation_;
  FlightTimer flight_{0.25f};
  bool flightGuessed_ = false;
  std::vector<Flight> flights_;
  engine::Ref<Knife> ready_;  // the loaded knife being aimed
  engine::Ref<StandinVideo> lastVideo_;  // the full-screen ad counted last
  double readySince_ = -1;
  GapPatience patience_;      // when no throw is safe, when to throw anyway
  int lastLevel_ = 0;
  int lastLife_ = 0;
  bool wasGameOver_ = false;
  bool continuePending_ = false;  // the bot asked for the continue video
  int stepIndex_ = -1;        // the target's rotation step now
  double stepSeenAt_ = 0;     // when that step was first seen
  bool stepKnown_ = false;    // stepSeenAt_ is when the step began
  double failSince_ = -1;    // the continue offer appeared at this time
  bool continueTried_ = false;
  std::vector<engine::Ref<engine::Button>> videoPressed_;  // video buttons already tried
  // With a skill: the tap the bot has decided on lands at this time (-1: none), for this knife.
  double tapAt_ = -1;
  engine::Ref<Knife> tapKnife_;
  bool careless_ = false;     // this knife goes without waiting for a gap
  double turnSeenAt_ = -1e9;  // the target last changed its turn (the bot reacts after reactionMs)
  AimInput aim_;               // this frame's aim input
  // Searches asked every frame, run again only when the tree changed.
  TreeMemo<GameOverLayer> gameOverShown_;       // a result dialog under the guide parent
  TreeMemo<engine::SpriteRenderer> knifeSprite_;  // a stuck knife's sprite
  TreeMemo<engine::Button> guideButtons_[2];    // the tutorial overlays' buttons
};

void BotDriver::Tap(engine::Vec2 canvas, float cooldown) {
  engine::Input::InjectTapCanvas(canvas);
  busyUntil_ = now_ + cooldown;
}

bool BotDriver::Press(engine::Button* b, float cooldown) {
  if (!Reachable(b)) return false;
  Tap(CentreOf(b->transform()), cooldown);
  return true;
}

bool BotDriver::FreeSpot(engine::Vec2& out) const {
  for (engine::Vec2 p : kFreeSpots)
    if (!engine::EventSystem::Raycast(engine::Screen::CanvasToScreen(p)).gameObject) {
      out = p;
      return true;
    }
  return false;
}

void BotDriver::TrackSession(GamePlayManager* gm) {
  if (session_.Get() != gm) {
    // One game scene straight after another (no other scene between) is a restart of the level.
    if (gameSceneRun_) ++g_facts.restarts;
    session_ = gm;
    lastLife_ = GameManager::CurrentLife();
    lastLevel_ = GameManager::Level();
    wasGameOver_ = false;
    continuePending_ = false;
    circle_.Reset();
    ready_.Reset();
    flights_.clear();
    failSince_ = -1;
  }
  gameSceneRun_ = true;
  const int level = GameManager::Level();
  if (level > lastLevel_) g_facts.levelsCompleted += level - lastLevel_;
  lastLevel_ = level;
  const int life = GameManager::CurrentLife();
  if (life < lastLife_) g_facts.livesLost += lastLife_ - life;
  // A continue is the one way out of a failed attempt that keeps the scene: a life back with the
  // failure cleared.
  if (continuePending_ && wasGameOver_ && !GameManager::isGameOver && life > lastLife_) {
    ++g_facts.continues;
    continuePending_ = false;
  }
  lastLife_ = life;
  wasGameOver_ = GameManager::isGameOver;
}

void BotDriver::TrackKnives(GamePlayManager* gm) {
  // A knife is followed from the moment it is loaded; the controller keeps naming the last knife
  // loaded after it has flown, so a knife first seen already thrown is one already counted.
  if (Knife* k = gm->currentKnife.Get(); k && !k->isFire) {
    bool known = false;
    for (const Flight& f : flights_) known = known || f.knife.Get() == k;
    if (!known) flights_.push_back({k, -1, false});
  }
  for (Flight& f : flights_) {
    Knife* k = f.knife.Get();
    if (!k) continue;
    if (!f.thrown && k->isFire) {
      f.thrown = true;
      ++g_facts.knivesThrown;
    }
    if (!f.thrown) continue;
    if (k->isBoomed) {
      ++g_facts.bombsHit;
      f.knife.Reset();
    } else if (k->isHitted) {
      engine::Transform* p = k->transform()->parent();
      if (p && p->gameObject()->GetComponent<Circle>()) {
        ++g_facts.knivesStuck;
        if (f.tapTime >= 0) flight_.Measured(f.tapTime, now_);
        if (f.aimedAt >= 0) {
          const int actual = Circle::RimAngleOf(k->transform()->localPosition);
          g_facts.aimErrorSum += RimDistance(static_cast<float>(actual), static_cast<float>(f.aimedAt));
          ++g_facts.aimed;
        }
      } else {
        engine::Log::Debug("autoplay: a knife aimed at " + std::to_string(f.aimedAt) + " (clearance " +
                           std::to_string(f.clearance) + (f.byProgramme ? ", by the programme" : ", by the speed") +
                           ") struck a knife");
      }
      f.knife.Reset();
    }
  }
  flights_.erase(std::remove_if(flights_.begin(), flights_.end(), [](const Flight& f) { return !f.knife; }),
                 flights_.end());
}

float BotDriver::FlightGuess(GamePlayManager* gm, Circle* c, Knife* k) const {
  // Straight up from the launch point to the bottom of the rim at the throw's speed, plus the frames
  // a tap takes to become a throw.
  engine::Rigidbody2D* rb = k->rb.Get();
  const float mass = rb ? std::max(rb->mass(), 0.001f) : 1.0f;
  const float v = k->speed * kWorldUnit / mass;
  const float rimY = c->transform()->position().y - c->RimRadius() * c->transform()->lossyScale().y;
  const float fromY = gm->KnifeSpawnPoint ? gm->KnifeSpawnPoint->position().y : k->transform()->position().y;
  const float d = std::max(rimY - fromY, 0.f);
  return v > 1 ? d / v + 2.0f / 60.0f : 0.25f;
}

float BotDriver::HandleTime(Circle* c, Knife* k) {
  // How far the stuck knives stick out below the rim, over the throw's speed.
  engine::Rigidbody2D* rb = k->rb.Get();
  const float v = k->speed * kWorldUnit / (rb ? std::max(rb->mass(), 0.001f) : 1.0f);
  const engine::Vec2 centre = c->transform()->position();
  const float rim = c->RimRadius() * std::fabs(c->transform()->lossyScale().y);
  float out = 0;
  for (const RegionItem& r : c->regionList) {
    if (r.type != ItemType::Knife || !r.itemObj) continue;
    engine::GameObject* item = r.itemObj.Get();
    auto* sr = knifeSprite_.Get(item, [item] { return item->GetComponentInChildren<engine::SpriteRenderer>(true); });
    if (!sr) continue;
    const engine::Vec2 d = r.itemObj->transform()->position() - centre;
    const float half = sr->DrawSize().y * std::fabs(sr->transform()->lossyScale().y) / 2;
    out = std::max(out, std::sqrt(d.x * d.x + d.y * d.y) + half - rim);
    break;  // every knife is the same knife
  }
  if (out <= 0 || v <= 1) return 0.06f;
  return out / v + 1.0f / 60.0f;
}

bool BotDriver::TryThrow(GamePlayManager* gm) {
  Circle* c = gm->currentCircle.Get();
  if (!c) return false;
  if (circle_.Get() != c) {
    circle_ = c;
    rotation_.Reset();
    circleScale_ = {0, 0};
    // A new target has just started its first step.
    stepKnown_ = true;
    stepSeenAt_ = now_;
    stepIndex_ = c->currentRoationIndex;
  }
  rotation_.Sample(now_, c->transform()->rotation());
  // A step's start is seen when the target moves on to it; the first step seen is joined late.
  if (c->currentRoationIndex != stepIndex_) {
    stepIndex_ = c->currentRoationIndex;
    stepSeenAt_ = now_;
    stepKnown_ = true;
    turnSeenAt_ = now_;
  }
  // The target grows in when it is spawned: wait until its size holds.
  const engine::Vec2 scale = c->transform()->localScale;
  const bool steady = std::fabs(scale.x - circleScale_.x) < 1e-4f;
  circleScale_ = scale;
  Knife* k = gm->currentKnife.Get();
  if (!k || k->isFire || GameManager::isGameOver || gm->isPauseThrow) return false;
  if (k->transform()->parent() != gm->KnifeSpawnPoint.Get()) return false;
  if (std::fabs(k->transform()->localPosition.y) > 1.0f) return false;  // still sliding into place
  if (!steady || !rotation_.Ready()) return false;
  engine::Vec2 spot;
  if (!FreeSpot(spot)) {
    tapAt_ = -1;
    return false;
  }
  // A tap already decided on lands when its moment comes, whatever the target did meanwhile.
  if (tapAt_ >= 0) {
    if (tapKnife_.Get() != k) {
      tapAt_ = -1;
    } else if (now_ + 1e-9 >= tapAt_) {
      tapAt_ = -1;
      Tap(spot, 2.0f / 60.0f);
      g_facts.idleSince = -1;
      ready_.Reset();
      return true;
    } else {
      return true;
    }
  }

  if (ready_.Get() != k) {
    ready_ = k;
    readySince_ = now_;
    patience_.Reset();
    careless_ = g_hasSkill && g_skillRandom.Unit() < g_skill.carelessTap;
  }
  if (g_hasSkill) {
    const double reaction = g_skill.reactionMs / 1000.0;
    if (now_ - readySince_ < reaction || now_ - turnSeenAt_ < reaction) return false;
    if (careless_) {
      ++g_carelessTaps;
      careless_ = false;
      Tap(spot, 2.0f / 60.0f);
      g_facts.idleSince = -1;
      ready_.Reset();
      return true;
    }
  }
  if (!flightGuessed_) {
    flight_ = FlightTimer(FlightGuess(gm, c, k));
    flightGuessed_ = true;
  }

  AimInput& in = aim_;  // kept from frame to frame for its room; filled afresh
  in.arcs.clear();
  in.turns.clear();
  in.nominalTurn = 0;
  in.rotation = rotation_.rotation();
  for (const RegionItem& r : c->regionList) {
    if (!r.itemObj) continue;  // cleared by a bomb or collected: nothing there any more
    int width = r.right - r.left;
    if (width < 0) width += 360;
    in.arcs.push_back({r.ag, width, r.type});
  }
  // A person's tap lands around the moment chosen: the bot aims for a tap one noise deviation from now and
  // draws when it lands, early or late.
  const float lead = g_hasSkill ? g_skill.timingNoiseMs / 1000.0f : 0.0f;
  const float T = flight_.estimate() + lead;
  const float jitter = flight_.samples() > 0 ? 1.5f / 60.0f : 0.06f;
  const float early = HandleTime(c, k) + jitter;
  // The programme tells the turn best, once its timing is known and it agrees with what is seen.
  bool byProgramme = false;
  if (stepKnown_ && c->currentRoationIndex == stepIndex_) {
    const float elapsed = static_cast<float>(now_ - stepSeenAt_) + kStepLag;
    const float seen = rotation_.omega();
    const float told = ProgrammeTurn(c->randomRotation, stepIndex_, elapsed - 1.0f / 60.0f, 1.0f / 60.0f) * 60.0f;
    if (std::fabs(seen - told) <= 30.0f + 0.2f * std::fabs(seen))
      byProgramme = TurnsByProgramme(in, c->randomRotation, stepIndex_, elapsed, T, early, jitter);
  }
  if (!byProgramme) TurnsBySpeed(in, rotation_.omega(), rotation_.alpha(), T, early, jitter);
  // A fast target drags the knife along as it bites: the knife ends further round than the turn alone
  // says (about 0.012 s of turn, measured on the game's targets). Both ends count as occupied.
  const float drag = std::clamp(rotation_.omega() * 0.012f, -12.0f, 12.0f);
  for (size_t i = 0, n = in.turns.size(); i < n; ++i) in.turns.push_back(in.turns[i] + drag);
  // A rim that never opens up: accept a thinner margin the longer the wait.
  // The wood drags a knife a few degrees as it bites and the impact frame can slip by one, so the bot
  // waits for a wide gap first and accepts a narrower one the longer the rim stays crowded; when the
  // target turns too wildly for any gap to be sure, it takes the best one it sees, as a player would,
  // and a continue or a fresh attempt follows a miss.
  const float waited = static_cast<float>(now_ - readySince_);
  const float margin = MarginAfter(waited);
  const AimChoice choice = Evaluate(in, margin);
  if (!patience_.Accept(now_, waited, choice.clearance, margin)) return false;
  if (!choice.pickup && now_ - readySince_ < 0.7) return false;  // wait a little for a coin to line up
  for (Flight& f : flights_)
    if (f.knife.Get() == k) {
      f.tapTime = now_;
      f.aimedAt = choice.impactAngle;
      f.byProgramme = byProgramme;
      f.clearance = choice.clearance;
    }
  if (g_hasSkill && lead > 0) {
    tapAt_ = now_ + std::clamp(static_cast<double>(lead) * (1.0 + Gauss()), 0.0, 4.0 * lead);
    tapKnife_ = k;
    if (tapAt_ > now_) return true;
    tapAt_ = -1;
  }
  Tap(spot, 2.0f / 60.0f);
  g_facts.idleSince = -1;
  ready_.Reset();
  return true;
}

bool BotDriver::WatchVideo() {
  // A video on screen: sit through it (closing early forfeits the reward), then close it if it has
  // not gone by itself.
  StandinVideo* v = StandinVideo::Current();
  if (!v) return false;
  if (v != lastVideo_.Get()) {  // a new impression
    lastVideo_ = v;
    ++(v->Rewarded() ? g_facts.rewardedShown : g_facts.interstitialsShown);
  }
  if (v->Ended()) Press(v->btnClose.Get(), 0.5f);
  return true;
}

bool BotDriver::AnswerGuide() {
  GuidManager* g = GuidManager::instance.Get();
  if (!g) return false;
  int i = 0;
  for (engine::GameObject* overlay : {g->step4.Get(), g->step3.Get()}) {
    TreeMemo<engine::Button>& memo = guideButtons_[i++];
    if (overlay)
      if (Press(memo.Get(overlay, [overlay] { return overlay->GetComponentInChildren<engine::Button>(); }), 0.3f))
        return true;
  }
  return false;
}

bool BotDriver::AnswerContinue(GamePlayManager* gm) {
  engine::GameObject* view = gm->adsShowView.Get();
  if (!view || !view->activeInHierarchy()) {
    failSince_ = -1;
    continueTried_ = false;
    return false;
  }
  if (failSince_ < 0) failSince_ = now_;
  if (now_ - failSince_ < 0.6) return false;  // let the offer settle, as a player reads it
  if (g_watchAds && !continueTried_) {
    if (Press(gm->btnContinue.Get(), 1.0f)) {
      continueTried_ = true;
      continuePending_ = true;
      return true;
    }
  }
  // No video (or it did not come): give up and play the level again. After a video was asked for,
  // allow it a few seconds to open first.
  if (continueTried_ && now_ - failSince_ < 4.0) return false;
  return Press(gm->btnGiveUp.Get(), 1.0f);
}

bool BotDriver::AnswerDialogs(bool homeScreen) {
  if (now_ < nextScan_) return false;
  nextScan_ = now_ + 0.2;
  const std::vector<engine::Button*>& buttons = TreeButtons();
  auto named = [&](const char* name) -> engine::Button* {
    for (engine::Button* b : buttons)
      if (b->gameObject()->name() == name && Reachable(b)) return b;
    return nullptr;
  };
  if (g_watchAds)
    for (const char* n : kVideoButtons)
      if (engine::Button* b = named(n)) {
        bool tried = false;
        for (const auto& r : videoPressed_) tried = tried || r.Get() == b;
        if (tried) continue;
        videoPressed_.push_back(b);
        return Press(b, 1.0f);
      }
  for (const char* n : kPlainButtons)
    if (engine::Button* b = named(n)) return Press(b, 0.5f);

  if (homeScreen)
    for (engine::Button* b : buttons)
      if (Lower(b->gameObject()->name()).find("play") != std::string::npos && Press(b, 1.0f)) return true;
  return false;
}

void BotDriver::TrackIdle(GamePlayManager* gm) {
  // Play is possible whenever the attempt is on and nothing covers the target: no video, dialog, offer,
  // wheel or special level. Whether a knife is ready is not asked: a screen that never readies one, or a
  // bot that never throws the one it has, is the very stall this measure is for.
  bool playable = false;
  if (gm && engine::World::Get().ActiveSceneName() == "GameScene") {
    playable = !GameManager::isGameOver && !gm->isPauseThrow && !StandinVideo::IsShowing() && !gm->wheelLayer &&
               !gm->bossEnd && !(gm->adsShowView && gm->adsShowView->activeInHierarchy());
    if (engine::GameObject* guide = gm->guideParent.Get(); playable && guide)
      playable = !gameOverShown_.Get(guide, [guide] { return guide->GetComponentInChildren<GameOverLayer>(); });
    if (playable)
      if (DialogLayerManager* d = DialogLayerManager::intance.Get())
        for (engine::Transform* c : d->transform()->children())
          playable = playable && !(c->gameObject()->activeSelf() && !c->gameObject()->IsDestroyed());
  }
  if (!playable) {
    g_facts.idleSince = -1;
    return;
  }
  if (g_facts.idleSince < 0) g_facts.idleSince = now_;
  g_facts.longestIdle = std::max(g_facts.longestIdle, now_ - g_facts.idleSince);
}

bool BotDriver::RunSteps(GamePlayManager* gm, bool gameScene) {
  // The frame's steps in order; the first that acts ends the frame. The game's other features add
  // theirs (AddStep) between answering the screen's own offers and throwing.
  if (WatchVideo()) return true;
  if (gm && (AnswerGuide() || AnswerContinue(gm))) return true;
  const StepFrame frame{now_, g_watchAds, gameScene, gm};
  for (auto& [name, step] : g_featureSteps)
    if (step && step(frame)) return true;
  if (gm) {
    if (TryThrow(gm)) return true;
    return AnswerDialogs(false);
  }
  return AnswerDialogs(!gameScene);
}

void BotDriver::Update() {
  now_ = engine::Time::unscaledTime();
  GamePlayManager* gm = GamePlayManager::instance.Get();
  const bool gameScene = engine::World::Get().ActiveSceneName() == "GameScene";
  if (!gameScene) gameSceneRun_ = false;
  if (gm) {
    TrackSession(gm);
    TrackKnives(gm);
  }
  TrackIdle(gm);
  g_busyUntil = busyUntil_;
  if (now_ < busyUntil_) return;
  RunSteps(gm, gameScene);
  busyUntil_ = std::max(busyUntil_, g_busyUntil);
}

}  // namespace

// ---------------------------------------------------------------- Bot

bool SkillByName(const std::string& name, Skill& out) {
  // Chosen so that the three span how often players of the genre fail (10-minute sessions, three seeds):
  // an expert plays about as well as the aimed play (0-1 lives on the first levels, 9-11 at level 12), a
  // casual player fails about twice as often once levels get hard (17-19 at level 12), a novice fails
  // the first levels too (2-5 lives, a level fewer) and takes a continue video for most failures.
  static const Skill kLevels[] = {{"expert", 15, 200, 0.005f}, {"casual", 35, 300, 0.03f}, {"novice", 60, 450, 0.08f}};
  for (const Skill& s : kLevels)
    if (s.name == name) return out = s, true;
  return false;
}

void Bot::Install(engine::World& world, bool watchAds, const Skill* skill, uint64_t seed) {
  g_watchAds = watchAds;
  if (g_installed && g_botObject) return;
  g_installed = true;
  g_facts = Facts{};
  g_hasSkill = skill != nullptr;
  g_skill = skill ? *skill : Skill{};
  g_skillRandom.Seed(seed ^ 0x5bd1e9955bd1e995ULL);
  g_carelessTaps = 0;
  g_facts.adsAtStart = GCache::GetTotalAds();
  RewardsPlay::Reset();
  BonusPlay::Reset();
  AddStep("bonus", [](const StepFrame& f) { return BonusPlay::Step(f.now, f.watchAds); });
  AddStep("rewards", [](const StepFrame& f) { return RewardsPlay::Step(f.now, f.watchAds, PressButton); });
  CashoutPlay::Begin();
  AddStep("cashout", [](const StepFrame& f) {
    double busy = g_busyUntil;
    const bool acted = CashoutPlay::Step(f.now, f.watchAds, busy);
    g_busyUntil = std::max(g_busyUntil, busy);
    return acted;
  });
  engine::GameObject* go = engine::GameObject::Create("AutoplayBot", world.PersistentRoot());
  go->AddComponent<BotDriver>();
  g_botObject = go;
  engine::Log::Info(std::string("autoplay: the built-in player is playing") + (watchAds ? ", watching videos" : ""));
}

nlohmann::json Bot::Report() {
  nlohmann::json j;
  j["levels_completed"] = g_facts.levelsCompleted;
  j["level"] = GameManager::Level();
  j["stage"] = GameManager::Stage();
  j["knives_thrown"] = g_facts.knivesThrown;
  j["knives_stuck"] = g_facts.knivesStuck;
  j["lives_lost"] = g_facts.livesLost;
  j["bombs_hit"] = g_facts.bombsHit;
  j["gold"] = GameManager::Gold();
  j["money"] = autoplay::Cents(GameManager::Money());
  j["sp_level_progress"] = GameManager::PlayerSpLevelPro();
  j["videos_watched"] = GCache::GetTotalAds() - g_facts.adsAtStart;
  j["continues"] = g_facts.continues;
  j["restarts"] = g_facts.restarts;
  // How well the bot foresaw where its knives would stick (mean miss, degrees of rim).
  j["aim_error_deg"] = g_facts.aimed ? g_facts.aimErrorSum / g_facts.aimed : 0.0;
  // The longest span of game time the play screen was playable and the bot threw nothing.
  j["longest_idle_seconds"] = g_facts.longestIdle;
  // Impressions of full-screen ads (each video that came up, paid or not): what the ad networks pay for.
  j["rewarded_shown"] = g_facts.rewardedShown;
  j["interstitials_shown"] = g_facts.interstitialsShown;
  j["skill"] = g_hasSkill ? g_skill.name : "";
  j["careless_taps"] = g_carelessTaps;
  j.update(RewardsPlay::Report());
  j.update(BonusPlay::Report());
  j.update(CashoutPlay::Report());
  return j;
}

void AddStep(std::string name, Step step) {
  for (auto& e : g_featureSteps)
    if (e.first == name) {
      e.second = std::move(step);
      return;
    }
  g_featureSteps.emplace_back(std::move(name), std::move(step));
}

engine::Vec2 CentreOf(engine::Transform* t) {
  if (t->IsRect()) {
    engine::Vec2 c[4];
    static_cast<engine::RectTransform*>(t)->GetWorldCorners(c);
    return (c[0] + c[2]) * 0.5f;
  }
  return t->position();
}

bool ButtonReachable(engine::Button* b) { return Reachable(b); }

const std::vector<engine::Button*>& TreeButtons() {
  // static: the built-in player's state (one per process); cleared by Install and Uninstall
  static std::vector<engine::Button*> buttons;
  static uint64_t epoch = 0;
  static const engine::World* world = nullptr;
  engine::World& w = engine::World::Get();
  if (epoch != engine::GameObject::TreeEpoch() || world != &w) {
    buttons.clear();
    for (engine::Transform* root : {w.SceneRoot(), w.PersistentRoot()}) root->gameObject()->GetComponentsInChildren(buttons);
    epoch = engine::GameObject::TreeEpoch();
    world = &w;
  }
  return buttons;
}

bool PressButton(engine::Button* b, float cooldown) {
  if (!Reachable(b)) return false;
  engine::Input::InjectTapCanvas(CentreOf(b->transform()));
  g_busyUntil = std::max(g_busyUntil, engine::Time::unscaledTime() + cooldown);
  return true;
}

void Bot::Uninstall() {
  if (engine::GameObject* go = g_botObject.Get()) engine::Destroy(go);
  g_botObject.Reset();
  g_installed = false;
  g_watchAds = false;
  g_facts = Facts{};
  g_hasSkill = false;
  g_skill = Skill{};
  g_carelessTaps = 0;
  RewardsPlay::Reset();
  BonusPlay::Reset();
}

}  // namespace autoplay
