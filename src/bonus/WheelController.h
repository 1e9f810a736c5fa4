// WheelController: the lucky wheel, opened by the play controller after every defeated boss once the
// level reward dialog has closed (GamePlayManager::OnGameOver creates it from its `wheelGame` template
// under canvasDown).
//
// Eight slots (gold or cash) of the player's cash band are built around the wheel at 45-degree steps;
// one spin (4 s, ease-out-cubic, 5 to 8 turns) lands on the result, which opens the result dialog
// "WheelGameEnd" (WheelGameEndLayer); that dialog banks the reward and closes the wheel through
// GamePlayManager::WeelGameOver. The wheels after levels 1 to 10 are scripted (`pre10Result`); later
// ones draw a slot by weight and a multiplier. A spin box counts spins; after five it pays 3500 gold
// through the reward dialog.
// A scripted index outside the table gives no result (one log line): the wheel then only closes.
//
// Content: {"type":"WheelController", "table":"tables/Wheel.json" (rewardConfig, multipleConfig,
//   pre10Result), "rewardItemPrefab": template, "wheelCenter","wheelCircle","box","text_left",
//   "btnSpin","btnClose": paths, "goldSprite","moneySprite": sprites, "spinSfx": clip}.
// Main thread only.
#pragma once
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "bonus/BonusTables.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace engine {
class Animator;
class Button;
class Transform;
class UIText;
}  // namespace engine

class WheelController : public engine::Component {
 public:
  static constexpr const char* kOwedBox = "wheel_box";  // the spin box's gold until its dialog pays it
  static constexpr int kBoxGold = 3500;
  // ---- configuration ----
  engine::Ref<engine::GameObject> wheelObj;       // part of the template
  std::string rewardItemPrefab;                    // one slot: an "Icon" image and a text
  engine::Ref<engine::Transform> wheelCenter;      // parent of the slots
  engine::Ref<engine::Transform> wheelCircle;      // the part that turns
  std::string spinSfx;
  engine::Ref<engine::GameObject> rewardParticle;  // part of the template
  std::string goldSprite, moneySprite;
  engine::Ref<engine::Button> btnSpin;
  engine::Ref<engine::Button> btnClose;            // OnClickCool, then EndGame
  engine::Ref<engine::Animator> box;               // spin box: "1", "2"
  engine::Ref<engine::UIText> text_left;           // spin box label
  std::vector<WheelRewardList> rewardConfig;       // four cash bands
  std::vector<MultipleConfig> multipleConfig;      // weighted multipliers of drawn results
  std::vector<WheelRewardResult> pre10Result;      // scripted results of the wheels after levels 1..10

  // ---- run-time state ----
  std::vector<WheelRewardItem> rewardList;         // work list of the draw
  std::vector<WheelRewardItem> useRewardConfig;    // the band's slots
  bool wheelIng = false;                           // a spin has started (a wheel spins once)
  float multiple = 1;                              // handed to the result dialog
  std::optional<WheelRewardItem> rewardCache;      // the last result

  // Start: the band of the player's cash (list 0: < 50, 1: 50..75, 2: 75..90, 3: > 90).
  void InitUserConfig();
  // Start: the eight slots (nothing with fewer than eight).
  void InitWheelUIByConfig();
  // Start, a claim: the spin box label and animation.
  void InitBoxReward();
  // The spin button: chooses the result and spins (once).
  void OnClickSpin();
  // OnClickSpin: the result of this wheel (scripted up to level 11, drawn by weight after) and its
  // multiplier (into `multiple`); none when the content has no result.
  std::optional<WheelRewardItem> DrawResult();
  // The scripted result of the wheel opened at level `index` (the level just finished + 1).
  std::optional<WheelRewardItem> FindRewardByWheelTimes(int index);
  // OnClickSpin: turns the wheel onto `rewardItem`'s slot.
  void BeginSpin(std::optional<WheelRewardItem> rewardItem);
  // The spin's end: counts the spin and opens the result dialog.
  void OnAnimOver(const WheelRewardItem& rewardItem);
  // The spin box: after five spins pays 3500 gold and starts over.
  void OnClickBox();
  // The close button: the rating dialog when the rating rule allows and the level is above 4.
  void OnClickCool();
  // The close button after OnClickCool: destroys the wheel and goes on to the next level.
  void EndGame();

  // The band index for cash `m` (tests).
  static int BandOf(float m);

  void Configure(const nlohmann::json& j, engine::ContentContext& ctx) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;

 private:
  bool ended_ = false;
};

// DragonEffectBase: a one-shot effect that removes itself when any animation of its object completes.
class DragonEffectBase : public engine::Component {
 public:
  void Start() override;
};
