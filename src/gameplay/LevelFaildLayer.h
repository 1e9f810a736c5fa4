// LevelFaildLayer: the continue view's summary of what the failed attempt has collected.
//
// On the continue view (GamePlayManager::adsShowView). Each time the view is shown it writes the
// collected gold and "+" with the currency sign and the collected money (rounded to 2 decimals, in its
// shortest form: 0.15, 0.1, 2) and sends "respawn_ad_trigger". The view's buttons are the play
// controller's (btnContinue, btnGiveUp). Content: {"type":"LevelFaildLayer", "goldText":{"path":..},
// "moneyText":{"path":..}}. Main thread only.
#pragma once
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class UIText;
}

class LevelFaildLayer : public engine::Component {
 public:
  engine::Ref<engine::UIText> goldText;
  engine::Ref<engine::UIText> moneyText;

  // The money figure: `money` rounded to 2 decimals, without trailing zeros (0.15, 0.1, 2).
  static std::string ShortMoney(float money);

  void Configure(const nlohmann::json& j, engine::ContentContext& ctx) override;
  void OnEnable() override;
};
