// GuidManager: the first-level tutorial and the tutorial targets' reward layouts.
//
// The tutorial is four numbered steps, each stored done for good (GameManager guide status,
// "PlayerGuideStep__" + n). Step 1 is marked when the game scene starts; step 2 by a home-screen control;
// steps 3 and 4 are full-screen overlays on level 1: the play controller calls TriggerGuideStep3 at the
// set-up of each normal stage of level 1 while step 3 or 4 is undone. The step-3 button leads to the
// step-4 overlay; the step-4 button ends the tutorial (EventConst::GuideComplete). The overlays cover the
// screen so a tap on them never throws a knife.
//
// `rewardAngles` holds the tutorial targets' fixed pickups: entry k of a layout serves stage k + 1.
//
// One service for the whole run (survives scene loads). Content:
//   {"type":"GuidManager", "guideStep3":{"template":..}, "guideStep4":{"template":..},
//    "rewardAngles":[{"name":"GuideCircle", "angles":[{"type":1, "agle":90}, ...]}, ...]}
// Main thread only.
#pragma once
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "platform/GameContext.h"
#include "state/ItemType.h"

// One pickup of a tutorial target: its kind and rim angle (degrees in the target's frame).
struct GuidRewardItem {
  ItemType type = ItemType::Gold;
  int agle = 0;
};

// The pickups of one tutorial target layout.
struct GuideRewardAngle {
  std::string name;
  std::vector<GuidRewardItem> angles;
};

class GuidManager : public engine::Component {
 public:
  // The most recently created service.
  // static: a weak handle to the one live object (null once gone); cleared by the app reset
  static inline engine::Ref<GuidManager> instance;
  // The main menu fills this to show its guiding hand (TriggerGuideStep1); null: no main menu (the game
  // context's GuideHooks).
  struct GuideHooks {
    std::function<void()> mainMenuGuideHand;
  };
  static constexpr GameContextField<GuideHooks, &GuideHooks::mainMenuGuideHand> mainMenuGuideHand{};

  // ---- configuration (content) ----
  std::string guideStep3;                     // step-3 overlay template (holds a button)
  std::string guideStep4;                     // step-4 overlay template (holds a button)
  std::vector<GuideRewardAngle> rewardAngles;  // tutorial targets' pickups

  // ---- run-time state ----
  engine::Ref<engine::GameObject> step4;  // the step-4 overlay while shown
  engine::Ref<engine::GameObject> step3;  // the step-3 overlay while shown

  // Home-screen controls: "guide_step1", step 1 done, the main menu's guiding hand.
  void TriggerGuideStep1(engine::GameObject* parent);
  // Home-screen controls: "guide_step2", step 2 done.
  void TriggerGuideStep2();
  // The play controller on level 1's normal stages: the step-3 overlay over `parent`.
  void TriggerGuideStep3(engine::GameObject* parent);
  // The step-3 button: the step-4 overlay over `parent` (nothing above level 1).
  void TriggerGuideStep4(engine::GameObject* parent);
  // Controls of the tutorial screens: destroys `obj` 0.1 s later.
  void DestroyDelay(engine::GameObject* obj);
  // The tutorial targets: the layout named `name`, or null.
  const GuideRewardAngle* FindRewardAngle(const std::string& name) const;

  void Configure(const nlohmann::json& j, engine::ContentContext& ctx) override;
  void Awake() override;

 private:
  // Builds `tmpl` stretched over `parent`; its first button runs `onClick`.
  engine::GameObject* PlaceOverlay(const std::string& tmpl, engine::GameObject* parent,
                                   std::function<void()> onClick);
};
