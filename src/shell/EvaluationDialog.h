// EvaluationDialog: the rating dialog — one to five stars, five-star raters sent to the store page.
//
// Lives in the shell's panels (content/templates/ShellPanels.json), so it survives scene loads. Others
// open it through GameHooks::rating->Open (bound by the first dialog), which asks ShouldUserScore first:
// the play session at level exactly 4, the lucky wheel's close button above level 4. While it shows,
// every frame with the primary pointer pressed, held or released picks the first star under the
// pointer. Main thread only.
// Content: {"type":"EvaluationDialog", "bgImage":{"path":"./Bg"},
//           "image1".."image5":{"path":"./Bg/Card/Stars/Star1"}, "star1":"star_on", "star2":"star_off"}
//   buttons by path: Bg/Card/btn_rate, Bg/Card/btn_later
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
class UIImage;
}  // namespace engine

class EvaluationDialog : public engine::Component {
 public:
  // static: a weak handle to the one live object (null once gone); cleared by the app reset
  static inline engine::Ref<EvaluationDialog> intance;  // the first created
  // The store page a five-star rater is sent to.
  static constexpr const char* kStoreUrl = "https://play.google.com/store/apps/details?id=tessaly.spin.toss.rewards";

  engine::Ref<engine::GameObject> bgImage;
  std::array<engine::Ref<engine::UIImage>, 5> images;  // image1 .. image5, left to right
  std::string star1 = "star_on";   // the lit star
  std::string star2 = "star_off";  // the unlit star
  bool isShow = false;
  int index = 5;
  std::function<void()> finish;

  void showUI(std::function<void()> finish);
  void rateButtonClick();
  void laterButtonClick();
  void hideUI();

  // The rating rule on the stored answer ("Player_UserScore", "Player_UserScoreTime") and today.
  static bool ShouldUserScore();
  // The rule itself: never after five stars; always when never answered (or any value below 0 but -1);
  // else when at least 1 (declined, -1) or 2 (1 to 4 stars) UTC+8 calendar days passed since the answer.
  static bool ShouldUserScore(int score, int64_t answeredAt, int64_t now);

  void Configure(const nlohmann::json& j, engine::ContentContext& ctx) override;
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void Light(int k);
};
