// WheelGameEndLayer: the wheel result dialog "WheelGameEnd", opened by WheelController when the wheel
// stops. It shows the amount won and offers to multiply it by the rewarded video WheelMul: a strip of
// multiplier cells scrolls and stops on the multiplier the wheel drew. Taking the reward banks it and
// closes the wheel (GamePlayManager::WeelGameOver), after which the next level begins.
// The multiplier applies once; the reward is banked once however often take is tapped.
//
// Template: buttons "Bg/btnVideo", "Bg/btnWithoutMulti", "Bg/btnGetReward", "Bg/btnMultiGetReward";
// the strip `textPanel` sits in a masked window whose centre is where cell (0, 2) starts.
// Content: {"type":"WheelGameEndLayer", "textPanel","goldText","moneyText","goldPanel","moneyPanel",
//   "multiplePanel": paths, "item": cell template, "normal","force": sprites, "space": 98}.
// Main thread only.
#pragma once
#include <array>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "ui/DialogLayerManager.h"

namespace engine {
class Button;
class UIText;
}  // namespace engine

class WheelGameEndLayer : public LayerBase {
 public:
  static constexpr const char* kOwed = "wheel";  // the spin's plain reward until "Take" pays it
  engine::Ref<engine::Transform> textPanel;
  std::string item;
  engine::Ref<engine::UIText> goldText, moneyText;
  engine::Ref<engine::GameObject> goldPanel, moneyPanel, multiplePanel;
  engine::Ref<engine::GameObject> btnGetReward, btnVideo, btnWithoutMulti, btnMultiGetReward;
  std::function<void()> clickGetReward;
  std::array<float, 10> mNums{20, 50, 1.5f, 2.5f, 5, 8, 10, 1, 2, 100};
  int space = 98;
  int scrollNums = 6;
  float multiple = 1;
  int scrollLenght = 0;
  bool isSpined = false;
  int indexX = 0, indexY = 0;
  std::string normal, force;
  float rewardAmount = 0;
  bool isMoney = false;
  bool isMuled = false;

  // The wheel: the amount won, its kind and the multiplier it drew.
  void InitUI(float amount, bool isMoney, float mNums);
  // Start: builds the strip (6 or 7 rows of the ten labels).
  void InitGame();
  // The landing cell and scroll distance for multiplier x.
  void InitMultiple(float x);
  // The video button.
  void OnClickWatchVideo();
  // The video was watched: multiplies (once), scrolls and flashes the landing cell.
  void OnRewardAdClosed();
  // The take buttons: banks (once), closes the wheel and the dialog.
  void OnClickGetReward();

  void Configure(const nlohmann::json& j, engine::ContentContext& ctx) override;
  void Awake() override;
  void Start() override;

 private:
  void ShowAmount();
  bool taken_ = false;
  float plainAmount_ = 0;  // the spin's own reward, owed until taken (kOwed); rewardAmount includes the multiple
};
