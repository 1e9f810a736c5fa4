// BalancePanel: reward icons flying from a dialog to the top bar's counters.
//
// A dialog that pays money, gold or fragments calls one of the three Show... operations with the place
// the reward starts from. A random number of icons (min..max) burst from there and fly, each on its own
// random course and time, to the matching top-bar counter. The first icon to be launched (icon 0) calls
// `finish` when it lands: the caller changes the balance there, so the counter starts to move as the
// flight arrives. The flights run on unscaled time (a paused game does not hold them).
//
// Lives in the persistent top bar (GeneralFunction.balancePanel). In these names "chip" is gold.
// Content: {"type":"BalancePanel", "money_pos":{"path":..}, "chip_pos":{"path":..},
//           "fragment_pos":{"path":..}, "moneyItem":{"template":..}, "chipItem":{"template":..},
//           "fragmentItem":{"template":..}}
// Main thread only.
#pragma once
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class Transform;
}

class BalancePanel : public engine::Component {
 public:
  using Finish = std::function<void()>;

  // ---- configuration (content) ----
  engine::Ref<engine::Transform> money_pos;     // the top bar's money counter
  engine::Ref<engine::Transform> chip_pos;      // the top bar's gold counter
  engine::Ref<engine::Transform> fragment_pos;  // the top bar's fragment counter
  std::string moneyItem;                        // money icon template
  std::string chipItem;                         // gold icon template
  std::string fragmentItem;                     // fragment icon template

  // Dialogs paying money: icons from `startTrans` to money_pos; `finish` when the first lands.
  void ShowGetMoneyAnimation(Finish finish, engine::Transform* startTrans, int min = 5, int max = 12);
  // Dialogs paying gold: icons from `startTrans` to chip_pos.
  void ShowGetChipAnimation(Finish finish, engine::Transform* startTrans, int min = 5, int max = 12);
  // Dialogs paying fragments: icons from `startTrans` to fragment_pos.
  void ShowGetFragmentAnimation(Finish finish, engine::Transform* startTrans, int min = 5, int max = 12);
  // The same three from a world position instead of an object.
  void ShowGetMoneyAnimation(Finish finish, engine::Vec2 start, int min = 5, int max = 12);
  void ShowGetChipAnimation(Finish finish, engine::Vec2 start, int min = 5, int max = 12);
  void ShowGetFragmentAnimation(Finish finish, engine::Vec2 start, int min = 5, int max = 12);

  // Icons in flight now (tests, the top bar).
  int FlyingCount() const { return flying_; }

  void Configure(const nlohmann::json& j, engine::ContentContext& ctx) override;

  // Random whole offset of each icon around the start, per axis: -50..49.
  static constexpr int kSpreadMin = -50;
  static constexpr int kSpreadMax = 49;
  static constexpr float kFlyMin = 0.5f;
  static constexpr float kFlyMax = 1.0f;

 private:
  void Fly(const std::string& icon, engine::Transform* dest, Finish finish, engine::Vec2 start, int min,
           int max);
  int flying_ = 0;
};
