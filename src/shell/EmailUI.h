// EmailUI: the e-mail entry dialog that checks an address while it is typed.
//
// No feature of the game opens it; the debug panel can (its "E-mail" button). Part of the shell's
// panels. The submit button is enabled only for a valid address (IsEmail); submitting shows the busy
// overlay and nothing else. Main thread only.
// Content: {"type":"EmailUI", "bgImage":{"path":"./Bg"}, "headerText":..., "detailText":...,
//           "placeholder":..., "inputField":..., "button":..., "buttonText":..., "imageTips":...,
//           "textTips":..., "animation":{"path":"./Bg"}}
//   back button by path: Bg/Card/btn_back
#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Math.h"

namespace engine {
class Animator;
class Button;
class GameObject;
class InputField;
class UIImage;
class UIText;
}  // namespace engine

class EmailUI : public engine::Component {
 public:
  // static: a weak handle to the one live object (null once gone); cleared by the app reset
  static inline engine::Ref<EmailUI> intance;
  engine::Ref<engine::Animator> animation;
  engine::Ref<engine::GameObject> bgImage;
  engine::Ref<engine::UIText> headerText;
  engine::Ref<engine::UIText> detailText;
  engine::Ref<engine::UIText> placeholder;
  engine::Ref<engine::InputField> inputField;
  engine::Ref<engine::Button> button;
  engine::Ref<engine::UIText> buttonText;
  engine::Ref<engine::GameObject> imageTips;
  engine::Ref<engine::GameObject> textTips;
  int num = 0;
  int type = 0;
  double value = 0;

  void showUI(int type, int num, double value);
  void hideUI();
  void backButtonClick();
  void submitButtonClick();
  void inputFieldValueDidChanged(const std::string& text);
  // Blanks, a name of letters, digits, "_" or "-" with dotted parts, "@", dotted domain parts, a
  // 2-5 character ending, blanks.
  static bool IsEmail(const std::string& text);

  void Configure(const nlohmann::json& j, engine::ContentContext& ctx) override;
  void Awake() override;

 private:
  void SetLook(bool enabled);
  engine::Ref<engine::UIImage> render;  // the button's image
  engine::Color shader;                 // its colour at creation: the enabled look
  bool busy_ = false;                   // a submit is in progress
};
