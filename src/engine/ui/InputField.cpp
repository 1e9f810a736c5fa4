/*
 * Keeps one line of UTF-8 text and filters what enters it: starting content, SetText and typed
 * keys go through Append, which applies the limit and content type. Focus is driven by selection:
 * activating or deactivating normally changes the EventSystem's selected object, and the resulting
 * OnSelect or OnDeselect flips focused_ and switches platform text input. While focused_ is set,
 * Update edits text_ and reports changes. Show then copies the state to the text component and
 * placeholder, so code that changes text_ or focused_ must call it afterwards.
 */
#include "engine/ui/InputField.h"

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/scene/CanvasGroup.h"
#include "engine/scene/ReadEnum.h"
#include "engine/ui/EventSystem.h"

namespace engine {

VOSTREL_COMPONENT(InputField, "InputField");

namespace {

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so the two-byte "é" (C3 A9)
// counts as one.
size_t CodePoints(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// Byte length of the UTF-8 sequence starting with `lead` (1 for a stray continuation byte).
size_t SeqLen(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// Strips continuation bytes from the end until a lead byte goes too, so Backspace never leaves
// half a character. An empty string is left as it is.
void PopCodePoint(std::string& s) {
  while (!s.empty()) {
    unsigned char c = static_cast<unsigned char>(s.back());
    s.pop_back();
    if ((c & 0xC0) != 0x80) break;  // removed the lead byte: one code point gone
  }
}

}  // namespace

void InputField::Configure(const nlohmann::json& j, ContentContext& ctx) {
  ctx.Read(j, "characterLimit", characterLimit);
  if (characterLimit < 0) ctx.Fail("characterLimit", "must not be negative");
  ReadEnum(ctx, j, "contentType",
           {{"standard", ContentType::Standard}, {"integer", ContentType::Integer},
            {"decimal", ContentType::Decimal}, {"password", ContentType::Password}},
           contentType);
  ctx.Read(j, "interactable", interactable);
  ctx.Read(j, "text", text_);
  ctx.BindComponent(j, "textComponent", textComponent);
  ctx.BindComponent(j, "placeholder", placeholder);
}

// Configure stores the content's text unfiltered. It is moved out first because Append adds to
// text_ and checks the limit against it. No onValueChanged is sent for this starting text.
void InputField::Awake() {
  std::string initial;
  initial.swap(text_);
  Append(initial);
  Show();
}

bool InputField::Append(const std::string& utf8) {
  bool added = false;
  size_t count = CodePoints(text_);
  for (size_t i = 0; i < utf8.size();) {
    size_t len = SeqLen(static_cast<unsigned char>(utf8[i]));
    if (i + len > utf8.size()) break;  // a cut-off sequence
    std::string cp = utf8.substr(i, len);
    i += len;
    // Stops at the limit but keeps what already fitted: with a limit of 3 and "12" present,
    // appending "345" gives "123" and returns true.
    if (characterLimit > 0 && count >= static_cast<size_t>(characterLimit)) break;
    if (cp == "\n" || cp == "\r") continue;  // one line
    if (contentType == ContentType::Integer || contentType == ContentType::Decimal) {
      char c = cp[0];
      bool digit = cp.size() == 1 && c >= '0' && c <= '9';
      // A minus is accepted only as the first character. The point test looks at text_ as built so
      // far, so decimal input "1.2,3" becomes "1.23".
      bool minus = cp == "-" && text_.empty();
      bool point = contentType == ContentType::Decimal && (cp == "." || cp == ",") &&
                   text_.find_first_of(".,") == std::string::npos;
      if (!digit && !minus && !point) continue;
    }
    text_ += cp;
    ++count;
    added = true;
  }
  return added;
}

void InputField::SetText(const std::string& utf8) {
  std::string old;
  old.swap(text_);
  Append(utf8);
  Show();
  if (text_ != old) onValueChanged.Invoke(text_);
}

void InputField::OnPointerClick(PointerEventData&) { ActivateInputField(); }

void InputField::ActivateInputField() {
  if (!interactable || !CanvasGroup::AllowsInteraction(gameObject()) || !isActiveAndEnabled()) return;
  // The object can be selected without focus, for example if it was not interactable when
  // selected. Selecting it again is then skipped and OnSelect is called directly.
  if (EventSystem::currentSelectedGameObject() != gameObject())
    EventSystem::SetSelectedGameObject(gameObject());  // calls OnSelect
  else
    OnSelect();
}

void InputField::DeactivateInputField() {
  if (EventSystem::currentSelectedGameObject() == gameObject())
    EventSystem::SetSelectedGameObject(nullptr);  // calls OnDeselect
  else
    OnDeselect();
}

void InputField::OnSelect() {
  if (focused_ || !interactable || !CanvasGroup::AllowsInteraction(gameObject())) return;
  focused_ = true;
  Input::SetTextInputActive(true);
  Show();
}

void InputField::OnDeselect() {
  if (!focused_) return;
  // Cleared before the callback, so a handler that deactivates the field again meets the guard
  // above and onEndEdit is not sent twice.
  focused_ = false;
  Input::SetTextInputActive(false);
  Show();
  onEndEdit.Invoke(text_);
}

void InputField::OnDisable() {
  if (focused_) DeactivateInputField();
}

void InputField::Update() {
  if (!focused_) return;
  bool changed = false;
  // Backspace applies before this frame's typed text: "ab" with Backspace and "c" becomes "ac",
  // reported by one onValueChanged. Return and Escape come last, so that text is included in
  // onEndEdit.
  if (Input::GetKeyDown(Key::Backspace) && !text_.empty()) {
    PopCodePoint(text_);
    changed = true;
  }
  if (!Input::inputString().empty()) changed |= Append(Input::inputString());
  if (changed) onValueChanged.Invoke(text_);
  if (Input::GetKeyDown(Key::Return) || Input::GetKeyDown(Key::Escape)) {
    DeactivateInputField();
    return;
  }
  bool caret = static_cast<int64_t>(Time::unscaledTime() * 2) % 2 == 0;  // blinks twice a second
  if (changed || caret != caretShown_) Show();
}

void InputField::Show() {
  // Unscaled time keeps the caret blinking when game time is slowed or stopped. At 1.2 s the value
  // is 2, even, so it shows; at 1.7 s it is 3, so it hides.
  caretShown_ = focused_ && static_cast<int64_t>(Time::unscaledTime() * 2) % 2 == 0;
  if (UIText* t = textComponent.Get()) {
    std::string shown = contentType == ContentType::Password ? std::string(CodePoints(text_), '*') : text_;
    if (caretShown_) shown += "|";
    t->text = shown;
  }
  // Focus alone hides the placeholder, even before anything is typed.
  if (Graphic* p = placeholder.Get()) p->SetRendererAlpha(text_.empty() && !focused_ ? 1.f : 0.f);
}

}  // namespace engine
