// DebugController: the developer panel — level, energy, gold, money, special-level progress, login days
// and today's ad count changed through the normal setters, the NoAd switch, a test notification and
// "save this session" (a copy of the session's recording for a bug report).
//
// Part of the shell's panels; it exists only when the IsDebug setting is on: without it the component
// destroys its object (button and body) when it wakes, so a player's run has no way to open it. Its
// own button "btn_open" opens the body "Bg", "Bg/btn_close" closes it; the other buttons are bound by
// path under "Bg/Btns". Numbers are parsed strictly: a text that is not wholly a number changes nothing
// (one log line); a number <= 0 shows the toast "数值不能<=0". Main thread only.
// Content: {"type":"DebugController", "levelLabel":{"path":...}, "adtoggle":{"path":...},
//           "input_video":{"path":...}, "input_gold":{"path":...}, "input_money":{"path":...}}
#pragma once
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
class InputField;
class Toggle;
class UIText;
}  // namespace engine

class DebugController : public engine::Component {
 public:
  engine::Ref<engine::UIText> levelLabel;
  engine::Ref<engine::GameObject> Bg;
  engine::Ref<engine::Toggle> adtoggle;
  engine::Ref<engine::InputField> input_video;
  engine::Ref<engine::InputField> input_gold;
  engine::Ref<engine::InputField> input_money;

  void OnClickOpen();
  void OnClickClose();
  void updateLevel();
  void onClickAdd();
  void onClickReduce();
  void OnClickAddPower();
  void OnClickAddStar();
  void AddLoginDays();
  void AddVideo();
  void AddGold();
  void AddMoney();
  void PushTest();
  // "Save this session": a copy of the running recording in DATA/saved-sessions, named in a toast.
  void SaveSession();

  // Strict parsing: the whole text (blanks around allowed) is the number, else none.
  static std::optional<long long> ParseWhole(const std::string& text);
  static std::optional<double> ParseDecimal(const std::string& text);

  void Configure(const nlohmann::json& j, engine::ContentContext& ctx) override;
  void Awake() override;
};
