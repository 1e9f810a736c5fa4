// GamePlayManager: content, lifecycle, stage set-up, target choice, knife supply, throws, stage advance,
// boss banners, level end, restart and home, stage label and icons.
#include "gameplay/GamePlayManager.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <span>
#include <string>

#include "ads/ADManager.h"
#include "backend/ABTestManager.h"
#include "engine/store/PlayerPrefs.h"
#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/scene/Animator.h"
#include "engine/scene/SpriteRenderer.h"
#include "engine/scene/UIImage.h"
#include "engine/scene/UIText.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "gameplay/BalanceBox.h"
#include "gameplay/Circle.h"
#include "gameplay/CircleConfigs.h"
#include "gameplay/GameOverLayer.h"
#include "gameplay/GuidManager.h"
#include "gameplay/Knife.h"
#include "gameplay/KnifeCounter.h"
#include "gameplay/PlayScreenServices.h"
#include "gameplay/WorldUnits.h"
#include "native/Platform.h"
#include "native/TrackerManager.h"
#include "state/Wallet.h"
#include "foundation/EventCenter.h"
#include "foundation/EventConst.h"
#include "state/G_Configs.h"
#include "state/GCache.h"
#include "state/GameHooks.h"
#include "state/GameManager.h"
#include "state/LocalDataTool.h"
#include "state/PlayerInfo.h"
#include "ui/DialogLayerManager.h"
#include "foundation/GameTools.h"
#include "ui/SoundManager.h"
#include "engine/core/Texts.h"
#include "ui/LanguageManager.h"

VOSTREL_COMPONENT(GamePlayManager, "GamePlayManager");

namespace {

// kBossResIndex holds the zero-based index of the boss last spawned from BossPrefabs, while
// kBossCycle holds one-based numbers of the bosses still to be beaten in the current round. Code
// that moves a value between the two has to add or subtract 1. kIsRestartGame is one of the
// conditions for the level-start interstitial in SpawnCircle.
constexpr const char* kBossResIndex = "BossResIndex";
constexpr const char* kBossCycle = "BossResIndexAarry";
constexpr const char* kIsRestartGame = "isrestart_game";

using playscreen::PowerPanel;
using playscreen::RedeemTips;
using playscreen::RedrawEnergy;

void PlayClip(const std::string& clip, float volume) {
  if (SoundManager* s = SoundManager::instance.Get()) s->PlaySingle(clip, volume);
}

void ButtonSound() {
  if (SoundManager* s = SoundManager::instance.Get()) s->PlaybtnSfx();
}

void StopTimerSound() {
  if (SoundManager* s = SoundManager::instance.Get()) s->StopTimerSound();
}

void ClearCollected() { BalanceBox::ClearBalance(); }

// A clip of a banner's list: index drawn from 0 to count - 2, so the last clip of a longer list is
// never played (the list is tuned that way); one clip is always clip 0.
std::string BannerClip(const std::vector<std::string>& clips) {
  if (clips.empty()) return {};
  // With one clip the upper bound is -1, so the clamp below brings the result back to 0; with
  // three clips the draw covers 0 and 1.
  const int i = GameTools::GetRandomByTween(0, static_cast<int>(clips.size()) - 2);
  return clips[static_cast<size_t>(std::clamp(i, 0, static_cast<int>(clips.size()) - 1))];
}

}  // namespace

GamePlayManager::GamePlayManager() = default;
GamePlayManager::~GamePlayManager() = default;

// ---------------------------------------------------------------- content

void GamePlayManager::Configure(const nlohmann::json& j, engine::ContentContext& ctx) {
  ctx.BindObject(j, "spLevelDoor", spLevelDoor);
  ctx.BindObject(j, "oneAni", oneAni);
  ctx.BindObject(j, "doubleAni", doubleAni);
  ctx.ReadTemplates(j, "circlePrefabs", circlePrefabs);
  ReadRandomTable(j, "circleRewardConfigs", ctx, circleRewardConfigs);
  ReadRandomTable(j, "bossRewardConfigs", ctx, bossRewardConfigs);
  ReadBosses(j, "BossPrefabs", ctx, BossPrefabs);
  ReadBosses(j, "BossConfigPrefabs", ctx, BossConfigPrefabs);
  ReadBossLevelConfigs(j, "bossLevelConfig", ctx, bossLevelConfig);
  ReadLevelStages(j, "LevelStages", ctx, LevelStages);
  if (LevelStages.empty()) LevelStages.push_back(LevelData{5, 3});  // one default row
  ctx.ReadTemplates(j, "pre10BossConfigs", pre10BossConfigs);
  ctx.ReadTemplates(j, "pre10StageConfigs", pre10StageConfigs);
  ctx.BindComponent(j, "circleSpawnPoint", circleSpawnPoint);
  ctx.Read(j, "circleWidthByScreen", circleWidthByScreen);
  ctx.ReadTemplate(j, "GuideCircle", GuideCircle);
  ctx.ReadTemplate(j, "GuidBoss", GuidBoss);
  ctx.ReadTemplate(j, "knifePrefab", knifePrefab);
  ctx.BindComponent(j, "KnifeSpawnPoint", KnifeSpawnPoint);
  ctx.ReadTemplate(j, "boomPrefab", boomPrefab);
  ctx.ReadTemplate(j, "goldPrefab", goldPrefab);
  ctx.ReadTemplate(j, "moneyPrefab", moneyPrefab);
  ctx.ReadTemplate(j, "spStarPrefab", spStarPrefab);
  ctx.BindObject(j, "lifeCenter", lifeCenter);
  ctx.BindObject(j, "loseHeart", loseHeart);
  ctx.ReadSprite(j, "lifeGreen", lifeGreen);
  ctx.ReadSprite(j, "lifeRed", lifeRed);
  ctx.BindComponent(j, "lblStage", lblStage);
  ctx.BindComponents(j, "stageIcons", stageIcons);
  ctx.Read(j, "stageIconActiveColor", stageIconActiveColor);
  ctx.Read(j, "stageIconNormalColor", stageIconNormalColor);
  ctx.ReadTemplate(j, "bossFightStart", bossFightStart);
  ctx.ReadTemplate(j, "bossFightEnd", bossFightEnd);
  ctx.ReadClips(j, "bossFightStartSounds", bossFightStartSounds);
  ctx.ReadClips(j, "bossFightEndSounds", bossFightEndSounds);
  ctx.ReadClip(j, "doubleHit", doubleHit);
  // The wheel may not be there yet: a name without a template means "no wheel" (see OnGameOver).
  ctx.Read(j, "wheelGame", wheelGame);
  ctx.BindObject(j, "adsShowView", adsShowView);
  ctx.BindComponent(j, "timeImage", timeImage);
  ctx.BindComponent(j, "timeText", timeText);
  ctx.ReadClip(j, "levelFaildAudio", levelFaildAudio);
  ctx.ReadTemplate(j, "gameOverLayer", gameOverLayer);
  ctx.BindObject(j, "rubbishCenter", rubbishCenter);
  ctx.BindObject(j, "guideParent", guideParent);
  ctx.BindComponent(j, "canvasDown", canvasDown);
  ctx.BindComponent(j, "canvasParticle", canvasParticle);
  ctx.ReadTemplate(j, "oneAniTemplate", oneAniTemplate);
  ctx.ReadTemplate(j, "doubleAniTemplate", doubleAniTemplate);
  ctx.BindComponent(j, "btnHome", btnHome);
  ctx.BindComponent(j, "btnContinue", btnContinue);
  ctx.BindComponent(j, "btnGiveUp", btnGiveUp);
}

// ---------------------------------------------------------------- lifecycle

void GamePlayManager::Awake() {
  // A day that begins in play reopens the special level's entries: the door shows it at once.
  EventCenter::Get().Add(EventConst::DayChanged, this, &GamePlayManager::UpdateSplevelDoor);
  // The frame rate (60, no vertical sync) is the app's frame loop.
  if (!instance) instance = this;
  if (instance.Get() != this) return;  // a duplicate keeps quiet; the first one runs the play

  PlaySessionHooks hooks;
  hooks.owner = this;
  hooks.UpdateLable = [this] { UpdateLable(); };
  hooks.LoseHeartAni = [this] { LoseHeartAni(); };
  hooks.UpdateLife = [this] { UpdateLife(); };
  hooks.UpdateSplevelDoor = [this] { UpdateSplevelDoor(); };
  hooks.LevelStages = [this]() -> const std::vector<LevelData>& { return LevelStages; };
  GameHooks::playSession = std::move(hooks);

  playscreen::EnsureTexts();
  // The tutorial service lives across scenes and is made on first use (the first game scene).
  if (!GuidManager::instance && engine::Content::Exists("templates/GuidManager.json")) engine::Instantiate("GuidManager");

  // Controls of the play screen and the continue view. Each call goes through a weak handle so a
  // click delivered after the controller went away does nothing.
  engine::Ref<GamePlayManager> self(this);
  if (engine::Button* b = btnHome.Get())
    b->onClick.AddListener([self] { if (self) self->BackToHome(); });
  if (engine::Button* b = btnContinue.Get())
    b->onClick.AddListener([self] { if (self) self->ShowAds(); });
  if (engine::Button* b = btnGiveUp.Get())
    b->onClick.AddListener([self] { if (self) self->RestartGame(true); });
  if (spLevelDoor)
    if (auto* b = spLevelDoor->GetComponent<engine::Button>()) b->onClick.AddListener([self] { if (self) self->OnClickSplevelDoor(); });
  if (spLevelDoor)
    if (engine::Transform* box = spLevelDoor->transform()->Find("aniBox"))
      if (auto* anim = box->gameObject()->GetComponent<engine::Animator>())
        anim->onComplete.AddListener([self](const std::string& state) { if (self) self->DoorAnimationEnded(state); });
}

void GamePlayManager::OnEnable() { RedeemTips(true); }

void GamePlayManager::Start() {
  // A duplicate must stop here too, or it would reset the stage and spawn a second target.
  if (instance.Get() != this) return;
  playscreen::ShowTopPanel();
  StartGame();
  if (SoundManager* s = SoundManager::instance.Get()) s->CheckOutBgm();
  GameManager::SetGuideStatusByStage(1);
}

void GamePlayManager::OnDestroy() {
  EventCenter::Get().Remove(EventConst::DayChanged, this, &GamePlayManager::UpdateSplevelDoor);
  GameHooks::Release(GameHooks::playSession, this);
}

// ---------------------------------------------------------------- play session

void GamePlayManager::StartGame() {
  GameManager::SetStage(1);
  // Must be cleared before SetupGame, since GenerateKnife hands out no knife while it is set.
  GameManager::isGameOver = false;
  GameManager::SetCurrentLife(GameManager::GetCurrentLevelStageConfig().totalLife);
  UpdateLife();
  UpdateSplevelDoor();
  SetupGame();
}

void GamePlayManager::SetupGame() {
  // The next level's stage shows once its first stage is set up, not behind the finished level's dialogs.
  if (stageLabelHeld_) {
    stageLabelHeld_ = false;
    UpdateLable();
  }
  // No energy but energy videos left today: offer them; the stage waits for the answer.
  if (GameManager::PlayerPower() <= 0 && PlayerInfo::GetCurrentDayVideoTimes() < G_Configs::PlayerPowerVideoTimes) {
    DialogLayerManager* dlm = DialogLayerManager::intance.Get();
    engine::GameObject* dlg = dlm ? dlm->CreateLayerByName("OutOfPower") : nullptr;
    if (dlg) {
      playscreen::InitOutOfPower(dlg);
      engine::Ref<GamePlayManager> self(this);
      dlm->onYesClick = [self] { if (self) self->SetupGame(); };
      dlm->onNoClick = [self] { if (self) self->GoHome(); };
      return;
    }
    engine::Log::Warn("GamePlayManager: no \"OutOfPower\" dialog; the stage is set up without the energy offer");
  }

  spDoorLock = false;
  GameManager::SetPlayerPowerDisplay(std::max(0, GameManager::PlayerPowerDisplay() - 1));
  RedrawEnergy();

  SpawnCircle();
  if (spLevelDoor) spLevelDoor->SetActive(true);
  totalSpawnKnife = 0;
  StartCoroutine(GenerateKnife());
  // At level 4 the rating dialog opens over the stage when its rule allows (the hook checks the rule).
  if (GameManager::Level() == 4 && GameHooks::rating->Open) GameHooks::rating->Open();
}

// Picks the template for a stage: the last stage is the boss, earlier ones are ordinary targets,
// and level 1 has its own template for each. `bossIndex` stays -1 unless the boss comes from
// BossPrefabs. An empty result means no target. Choosing a boss may also refill and store the boss
// cycle.
std::string GamePlayManager::CircleTemplateFor(int level, int stage, int totalStage, int* bossIndex) {
  if (bossIndex) *bossIndex = -1;
  // An index past a configured list is a content error: logged, and the stage gets no target.
  auto pick = [&](const std::vector<std::string>& list, const char* field, int i) -> std::string {
    if (i >= 0 && i < static_cast<int>(list.size())) return list[static_cast<size_t>(i)];
    engine::Log::Error("GamePlayManager: " + std::string(field) + " has no entry " + std::to_string(i) +
                       " for level " + std::to_string(level) + " stage " + std::to_string(stage));
    return {};
  };
  if (stage >= totalStage) {
    if (level <= 1) return GuidBoss;
    if (BossPrefabs.empty()) {
      engine::Log::Error("GamePlayManager: BossPrefabs is empty; the boss stage has no target");
      return {};
    }
    const int i = GetBossResIndexByLevel(level);
    if (bossIndex) *bossIndex = i;
    return BossPrefabs[static_cast<size_t>(i)].BossPrefab;
  }
  if (level <= 1) return GuideCircle;
  // Each level from 2 to 10 owns four consecutive entries: level 2 stage 1 reads entry 0, level 3
  // stage 2 reads entry 5 and level 10 stage 4 reads entry 35.
  if (level <= 10) return pick(pre10StageConfigs, "pre10StageConfigs", (level - 2) * 4 + (stage - 1));
  // From level 11 on only the stage decides, so every level goes through the same list.
  return pick(circlePrefabs, "circlePrefabs", stage - 1);
}

void GamePlayManager::SpawnCircle() {
  const int T = GameManager::GetCurrentLevelStageConfig().totalStage;
  const int s = GameManager::Stage();
  const int L = GameManager::Level();
  TrackerManager::InterStaged();

  // Level-start interstitial: only in a run reached by giving up or finishing a level.
  if (ABTestManager::GetAB(ABType::InterAdNew) == "B" && LocalDataTool::GetBool(kIsRestartGame) && s == 1 &&
      GCache::GetLevelCount() > 2 && ADManager::InterVideoReady()) {
    ADManager::PlayInterAD(ADType::Level_B_Inter);
    // The count is reset only when an ad was requested. If none was ready, the count stands and
    // the next first stage can try again.
    GCache::ResetLevelCount();
  }

  if (s < T && L <= 1 && (!GameManager::GetGuideStatusByStage(3) || !GameManager::GetGuideStatusByStage(4))) {
    Platform::SendEvent("new_teach_1");
    if (GuidManager* g = GuidManager::instance.Get()) g->TriggerGuideStep3(guideParent.Get());
  }

  int bossIndex = -1;
  const std::string name = CircleTemplateFor(L, s, T, &bossIndex);
  std::string bossName = "Boss";
  if (bossIndex >= 0) {
    // Saved at spawn because NextLevel reads it back after the boss is defeated to cross that boss
    // off the cycle.
    LocalDataTool::SetInt(kBossResIndex, bossIndex);
    bossName = BossPrefabs[static_cast<size_t>(bossIndex)].Bossname;
  }
  // Leaving early keeps currentCircle as NextLevel cleared it, and GenerateKnife then gives out no
  // knife.
  if (name.empty()) return;
  engine::Transform* parent = circleSpawnPoint.Get();
  engine::GameObject* go = engine::Instantiate(name, parent);
  if (!go) {
    engine::Log::Error("GamePlayManager: target template '" + name + "' could not be built; the stage has no target");
    return;
  }
  go->transform()->localPosition = {0, 0};
  go->transform()->localRotation = 0;
  if (s >= T) {
    // The name has to be stored first, since UpdateLable shows it in place of the stage number on
    // a boss stage.
    currentBossName = bossName;
    UpdateLable();
  }

  // Screen fit: the target grows in from 0.2 to a width of circleWidthByScreen of the visible world.
  go->transform()->localScale = {1, 1};
  float target = 1;
  float w = 0;
  // The width is measured at local scale 1, before the shrink to 0.2, and lossyScale brings in the
  // scale of the parents. Measuring after the shrink would make the target five times too large.
  if (auto* sr = go->GetComponentInChildren<engine::SpriteRenderer>(true))
    w = sr->DrawSize().x * std::abs(sr->transform()->lossyScale().x);
  const float screenW = GameManager::ScreenWidth();
  if (w > 0 && screenW > 0) {
    // For a screen 10 units wide, a circleWidthByScreen of 0.5 and a sprite 4 units wide, this
    // gives 10 * 0.5 / 4 + 0.05 = 1.3.
    target = screenW * circleWidthByScreen / w + 0.05f;
  } else {
    engine::Log::Warn("GamePlayManager: target '" + name + "' or the screen has no width; kept at scale 1");
  }
  go->transform()->localScale = {0.2f, 0.2f};
  engine::DOScale(go->transform(), target, 0.3f).SetEase(engine::Ease::OutBounce);

  currentCircle = go->GetComponent<Circle>();
  if (!currentCircle) engine::Log::Error("GamePlayManager: target template '" + name + "' has no Circle");
}

// Returns a zero-based index into BossPrefabs. While the table has a boss for the level, bosses
// come in order: with 5 bosses, level 3 gives index 2. Past that, one is drawn at random from the
// stored cycle of one-based numbers, so a drawn 4 gives index 3. Drawing does not remove it;
// NextLevel does that after the defeat, so an abandoned boss stays in the pool. An empty cycle
// starts a new round with all n bosses.
int GamePlayManager::GetBossResIndexByLevel(int level) {
  const int n = static_cast<int>(BossPrefabs.size());
  assert(n > 0 && "CircleTemplateFor checks for an empty boss table");
  if (n >= level) return level - 1;
  std::vector<int32_t> cycle = LocalDataTool::GetIntArray(kBossCycle);
  // Stored data from an older table may hold numbers this table does not have: drop them.
  const size_t before = cycle.size();
  // A number outside 1..n would turn into an index outside BossPrefabs, which the callers use
  // without a range check.
  std::erase_if(cycle, [n](int32_t v) { return v < 1 || v > n; });
  if (cycle.size() != before)
    engine::Log::Warn("GamePlayManager: the stored boss cycle held numbers outside 1.." + std::to_string(n) +
                      "; they were dropped");
  if (cycle.empty()) {
    for (int i = 1; i <= n; ++i) cycle.push_back(i);
    GameTools::GetDisorderBytes(std::span<int>(cycle.data(), cycle.size()));
  }
  if (cycle.size() != before || before == 0) LocalDataTool::SetIntArray(kBossCycle, cycle);
  return cycle[static_cast<size_t>(GameTools::GetRandomByTween(0, static_cast<int>(cycle.size()) - 1))] - 1;
}

int GamePlayManager::GetBossConfigIndexByLevel(int level) const {
  if (bossLevelConfig.empty()) return 1;
  int b = 1;
  // Bands include both ends and the first match wins. bossSelect counts from 1 and the result from
  // 0: with bands 1-10 selecting 2 and 11-20 selecting 3, level 5 gives 1. A level above the last
  // band's maxLevel takes that band's choice, so level 25 gives 2.
  for (const BossLevelConfig& band : bossLevelConfig) {
    if (band.miniLevel <= level && level <= band.maxLevel) {
      b = band.bossSelect;
      break;
    }
  }
  const BossLevelConfig& last = bossLevelConfig.back();
  if (last.maxLevel >= level) return b - 1;
  return last.bossSelect - 1;
}

// Supplies one knife per run: SetupGame starts it for the first, and EarlyUpdate after each throw.
// It waits until the launch point is empty, then ends without a knife once the target's totalKnife
// is reached.
engine::Routine GamePlayManager::GenerateKnife() {
  // The knife in flight stays under the launch point until it sticks or bounces off.
  co_await engine::Until([this] { return !KnifeSpawnPoint || KnifeSpawnPoint->childCount() == 0; });
  // Read only after the wait, because NextLevel may have cleared the target in the meantime.
  Circle* circle = currentCircle.Get();
  engine::Transform* point = KnifeSpawnPoint.Get();
  if (!circle || !point || totalSpawnKnife >= circle->totalKnife || GameManager::isGameOver) co_return;
  // The raised number names this knife and is what EarlyUpdate reports to KnifeCounter when it is
  // thrown.
  totalSpawnKnife += 1;
  engine::GameObject* go = engine::Instantiate(knifePrefab, point);
  if (!go) co_return;  // logged by the loader
  engine::Transform* t = go->transform();
  t->localRotation = 0;
  // Starts off by 2 * kWorldUnit in y, so the move to local y 0 slides it into place in 0.1 s.
  t->SetPosition(point->position() - engine::Vec2{0, 2 * kWorldUnit});
  t->localScale = {0.55f, 0.55f};
  engine::DOLocalMoveY(t, 0, 0.1f);
  go->SetName("Knife" + std::to_string(totalSpawnKnife));
  currentKnife = go->GetComponent<Knife>();
}

bool GamePlayManager::IsPointerOverGameObject() { return engine::EventSystem::IsPointerOverGameObject(); }

void GamePlayManager::EarlyUpdate() {
  Knife* knife = currentKnife.Get();
  if (!knife) return;
  // The tap first: the UI raycast behind IsPointerOverGameObject then runs only on frames with a tap.
  if (!engine::Input::GetMouseButtonDown(0)) return;
  if (IsPointerOverGameObject()) return;
  // currentKnife keeps pointing at the thrown knife until GenerateKnife replaces it, so isFire is
  // what stops a second tap from throwing the same knife again.
  if (knife->isFire || isPauseThrow) return;
  // Must come before GenerateKnife starts, which raises totalSpawnKnife for the next knife.
  if (KnifeCounter* k = KnifeCounter::intance.Get()) k->setHitedKnife(totalSpawnKnife);
  knife->ThrowKnife();
  StartCoroutine(GenerateKnife());
}

void GamePlayManager::NextLevel() {
  const int T = GameManager::GetCurrentLevelStageConfig().totalStage;
  const int s = GameManager::Stage();
  const int L = GameManager::Level();
  if (Circle* c = currentCircle.Get()) c->destroyMeAndAllKnives();
  currentCircle = nullptr;

  if (GameManager::PlayerPower() > 0) Wallet::DebitUnits(Currency::Energy, 1, "stage");
  Platform::SendEvent("power");
  RedrawEnergy();

  if (s >= T) {
    GameManager::SetLevelTimes(GameManager::LevelTimes() + 1);
    if (static_cast<int>(BossPrefabs.size()) < L) {
      const int defeated = LocalDataTool::GetInt(kBossResIndex) + 1;
      std::vector<int32_t> cycle = LocalDataTool::GetIntArray(kBossCycle);
      std::erase(cycle, defeated);
      LocalDataTool::SetIntArray(kBossCycle, cycle);
    }
    StartCoroutine(OnBossFightEnd());
    return;
  }
  GameManager::SetStage(s + 1);
  if (s + 1 == T) {
    StartCoroutine(OnBossFightStart());
  } else {
    Invoke("SetupGame", [this] { SetupGame(); }, 0.1f);
  }
}

engine::Routine GamePlayManager::OnBossFightStart() {
  engine::Ref<engine::GameObject> banner = engine::Instantiate(bossFightStart, canvasDown.Get());
  PlayClip(BannerClip(bossFightStartSounds), 1);
  co_await engine::Seconds(1.5);
  // The handle is tested because the banner may have been destroyed during the wait.
  if (banner) engine::Destroy(banner.Get());
  SetupGame();
}

engine::Routine GamePlayManager::OnBossFightEnd() {
  bossEnd = engine::Instantiate(bossFightEnd, canvasDown.Get());
  PlayClip(BannerClip(bossFightEndSounds), 1);
  co_await engine::Seconds(1);
  if (BalanceBox::inboxGolds() > 0 || BalanceBox::inboxMoneys() > 0) {
    if (BalanceBox* b = BalanceBox::instance.Get()) b->CollectBalance();
    co_await engine::Seconds(3);
  }
  const int level = GameManager::Level();
  engine::Transform* parent = guideParent ? guideParent->transform() : nullptr;
  if (engine::GameObject* dlg = engine::Instantiate(gameOverLayer, parent)) {
    if (GameOverLayer* l = dlg->GetComponent<GameOverLayer>())
      l->InitReward(level, BalanceBox::inboxGolds(), BalanceBox::inboxMoneys());
    else
      engine::Log::Error("GamePlayManager: template '" + gameOverLayer + "' has no GameOverLayer");
  }
  // The level moves on now, while the box waits for the dialog: both in one commit, so a game closed
  // with the dialog open banks the box at the next start instead of losing it.
  stageLabelHeld_ = true;
  engine::PlayerPrefs::Transaction([&] {
    BalanceBox::KeepWonBox();
    GameManager::SetStage(1);
    GameManager::SetLevel(level + 1);
  });
}

void GamePlayManager::OnGameOver(int mul) {
  BalanceBox::GetBalance(mul);
  // The lucky wheel is the bonus folder's screen; a scene without one goes straight on to the next level.
  const auto& open = GameHooks::spLevel->OpenWheel;
  wheelLayer = open ? open(wheelGame, canvasDown.Get()) : nullptr;
  if (!wheelLayer) WheelGameEnd();
}

void GamePlayManager::WeelGameOver() {
  if (wheelLayer) engine::Destroy(wheelLayer.Get());
  wheelLayer = nullptr;
  WheelGameEnd();
}

void GamePlayManager::WheelGameEnd() {
  if (bossEnd) engine::Destroy(bossEnd.Get());
  bossEnd = nullptr;
  TrackerManager::DefeatBoss();
  if (HavePower2Continue()) {
    SetupGame();
    // Set after SetupGame, so a first stage spawned directly by that call still sees the old
    // value. The new one counts from the next first stage on.
    LocalDataTool::SetBool(kIsRestartGame, true);
  }
}

// Gives up the run: the collected rewards are cleared and the scene is loaded again, whose
// controller begins at stage 1 of the same level. `isClick` separates the give-up button from the
// timer running out, and only the button sets the restart flag.
void GamePlayManager::RestartGame(bool isClick) {
  ClearCollected();
  if (isClick) {
    TrackerManager::ClickGiveUpRewards();
    LocalDataTool::SetBool(kIsRestartGame, true);
  } else {
    TrackerManager::TimerEnd();
  }
  StopTimerSound();
  if (!PlayerInfo::IsUseFirstRestart()) PlayerInfo::SetIsUseFirstRestart(true);
  StopAdPopup();
  if (adsShowView) adsShowView->SetActive(false);
  ButtonSound();
  PowerPanel(true);
  engine::World::Get().LoadScene("GameScene");
  // Returns the point SetupGame took from the display, since the reloaded scene takes it again: 4
  // goes to 5 and back to 4.
  GameManager::SetPlayerPowerDisplay(GameManager::PlayerPowerDisplay() + 1);
}

void GamePlayManager::BackToHome() {
  PowerPanel(true);
  StopTimerSound();
  StopAdPopup();
  ButtonSound();
  GoHome();
}

// Shared by the home button and the energy dialog's no. Uncollected rewards are lost.
void GamePlayManager::GoHome() {
  ClearCollected();
  engine::World::Get().LoadScene("HomeScene");
  RedeemTips(false);
  // An unfinished stage was never charged, so the display goes back to the real value.
  GameManager::SetPlayerPowerDisplay(GameManager::PlayerPower());
  RedrawEnergy();
}

void GamePlayManager::UpdateLable() {
  if (stageLabelHeld_) return;
  const int L = GameManager::Level();
  if (L <= 0) return;
  const int T = GameManager::GetCurrentLevelStageConfig().totalStage;
  const int s = GameManager::Stage();
  const int n = static_cast<int>(stageIcons.size());
  auto show = [this](int k, bool on) {
    if (engine::UIImage* img = stageIcons[static_cast<size_t>(k)].Get()) img->gameObject()->SetActive(on);
  };
  auto tint = [this](int k, const engine::Color& c) {
    if (engine::UIImage* img = stageIcons[static_cast<size_t>(k)].Get()) img->color = c;
  };
  if (s == T) {
    for (int k = 0; k <= n - 2; ++k) show(k, false);
    if (n > 0) tint(n - 1, stageIconActiveColor);
    // A boss's name is a key of the text table, so it reads in the player's language.
    if (lblStage) lblStage->text = LanguageManager::TextOr(currentBossName, currentBossName);
    return;
  }
  if (lblStage)
    lblStage->text = engine::Texts::Fill(LanguageManager::TextOr("string_stage_label", "TAHAP {0}-{1}"), {std::to_string(L), std::to_string(s)});
  for (int k = 0; k <= T - 2 && k < n; ++k) {
    show(k, true);
    tint(k, n > 0 && k < s % n ? stageIconActiveColor : stageIconNormalColor);
  }
  if (n > 0) tint(n - 1, stageIconNormalColor);
  if (n >= T)
    for (int k = T - 1; k <= n - 2; ++k) show(k, false);
}
