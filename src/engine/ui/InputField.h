// InputField: a one-line text box (an account name or number on the cash-out screen).
//
// A tap focuses it (it becomes the selected object and asks the platform for text input); while
// focused it takes the frame's typed text (Input::inputString, or Input::InjectText in tests), deletes
// the last character on Backspace, and ends the edit on Return or Escape. Tapping anything else ends
// the edit too. Ending calls onEndEdit with the text; every change calls onValueChanged. At most
// characterLimit characters (UTF-8 code points; 0: no limit) are kept; "integer" and "decimal" content
// takes only digits (and one '.' or ','), "password" shows '*' for each character. The text is shown in
// `textComponent`, with a blinking caret while focused; `placeholder` shows while the text is empty.
// Content: {"type":"InputField", "text":"", "characterLimit":0, "contentType":"standard"|"integer"|
//           "decimal"|"password", "interactable":true, "textComponent":{"path":"./Text"},
//           "placeholder":{"path":"./Placeholder"}}
#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/scene/Graphic.h"
#include "engine/scene/UIText.h"
#include "engine/ui/Callbacks.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class InputField : public Component, public IPointerClickHandler, public ISelectHandler, public IDeselectHandler {
 public:
  enum class ContentType { Standard, Integer, Decimal, Password };
  int characterLimit = 0;
  ContentType contentType = ContentType::Standard;
  bool interactable = true;
  Ref<UIText> textComponent;
  Ref<Graphic> placeholder;
  Callbacks<const std::string&> onValueChanged;
  Callbacks<const std::string&> onEndEdit;

  // The text typed so far (without the caret).
  const std::string& text() const { return text_; }
  // Replaces the text (cut to the limit and filtered by the content type); notifies when it changed.
  void SetText(const std::string& utf8);
  // True while editing.
  bool isFocused() const { return focused_; }
  // Takes focus (as a tap does) / ends the edit.
  void ActivateInputField();
  void DeactivateInputField();

  void OnPointerClick(PointerEventData& e) override;
  void OnSelect() override;
  void OnDeselect() override;
  void Configure(const nlohmann::json& j, ContentContext& ctx) override;
  void Awake() override;
  void Update() override;
  void OnDisable() override;

 private:
  // Appends what fits of `utf8`; true when anything was added.
  bool Append(const std::string& utf8);
  void Show();

  std::string text_;
  bool focused_ = false;
  bool caretShown_ = false;
};

}  // namespace engine
