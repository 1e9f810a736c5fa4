#include "shell/EmailUI.h"

#include <algorithm>
#include <cctype>
#include <regex>

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/scene/Animator.h"
#include "engine/scene/UIImage.h"
#include "engine/scene/UIText.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "foundation/Timer.h"
#include "shell/LoadingLayer.h"
#include "state/LocalDataTool.h"
#include "ui/LanguageManager.h"
#include "ui/Toast.h"
#include "ui/UITool.h"

VOSTREL_COMPONENT(EmailUI, "EmailUI");

namespace {
constexpr float kPopSeconds = 0.25f;
constexpr float kBusySeconds = 0.6f;             // the overlay shows the save happened, then goes
constexpr const char* kSavedKey = "debug_email";  // the debug dialog's address, on this device only
const engine::Color kDisabled{0.55f, 0.55f, 0.55f, 1.0f};
std::string Upper(std::string s) {
  // std::toupper is undefined for negative values, and a plain char may be negative, hence the
  // cast to unsigned char first.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
}  // namespace

bool EmailUI::IsEmail(const std::string& text) {
  static const std::regex re(R"(^\s*[A-Za-z0-9_-]+(\.\w+)*@(\w+\.)+\w{2,5}\s*$)");
  return std::regex_match(text, re);
}

void EmailUI::Configure(const nlohmann::json& j, engine::ContentContext& ctx) {
  ctx.BindComponent(j, "animation", animation);
  ctx.BindObject(j, "bgImage", bgImage);
  ctx.BindComponent(j, "headerText", headerText);
  ctx.BindComponent(j, "detailText", detailText);
  ctx.BindComponent(j, "placeholder", placeholder);
  ctx.BindComponent(j, "inputField", inputField);
  ctx.BindComponent(j, "button", button);
  ctx.BindComponent(j, "buttonText", buttonText);
  ctx.BindObject(j, "imageTips", imageTips);
  ctx.BindObject(j, "textTips", textTips);
}

void EmailUI::Awake() {
  if (!intance) intance = this;
  if (engine::Button* b = button.Get()) {
    render = b->gameObject()->GetComponent<engine::UIImage>();
    // The colour is taken before SetLook first writes to the image; read later, it could be the
    // grey of the disabled look.
    if (engine::UIImage* img = render.Get()) shader = img->color;
  }
  engine::Ref<EmailUI> self = this;
  if (engine::InputField* f = inputField.Get())
    f->onValueChanged.AddListener([self](const std::string& t) {
      if (self) self->inputFieldValueDidChanged(t);
    });
  UITool::BindClick(button.Get(), [self] {
    if (self) self->submitButtonClick();
  });
  UITool::BindClick(transform()->Find("Bg/Card/btn_back"), [self] {
    if (self) self->backButtonClick();
  });
}

void EmailUI::SetLook(bool enabled) {
  if (engine::UIImage* img = render.Get()) img->color = enabled ? shader : kDisabled;
  if (engine::Button* b = button.Get()) b->interactable = enabled;
}

void EmailUI::showUI(int t, int n, double v) {
  type = t;
  num = n;
  value = v;
  UITool::SetActive(bgImage.Get(), true);
  if (engine::Animator* a = animation.Get()) a->Play("PushAnimation");
  const bool cashOut = type == 1;
  // The debug panel is the only opener; it promises nothing: the address stays on this device.
  (void)cashOut;
  if (engine::UIText* h = headerText.Get()) h->text = LanguageManager::TextOr("string_email_header", "ALAMAT E-MAIL");
  if (engine::UIText* p = placeholder.Get()) p->text = LanguageManager::TextOr("string_email_placeholder", "Masukkan alamat e-mail");
  if (engine::UIText* d = detailText.Get())
    d->text = LanguageManager::TextOr("string_email_detail", "Alamat disimpan di perangkat ini untuk pengujian.");
  SetLook(false);
}

void EmailUI::inputFieldValueDidChanged(const std::string& text) {
  const bool empty = text.empty();
  const bool ok = !empty && IsEmail(text);
  SetLook(ok);
  const bool tips = !empty && !ok;
  UITool::SetActive(textTips.Get(), tips);
  UITool::SetActive(imageTips.Get(), tips);
}

void EmailUI::backButtonClick() {
  if (engine::Animator* a = animation.Get()) a->Play("PopAnimation");
  engine::Ref<EmailUI> self = this;
  // The body must stay active while the animation plays, so hiding waits for the timer; the
  // captured reference is tested in case the dialog is gone by then.
  Timer::Schedule(this, kPopSeconds, [self] {
    if (self) self->hideUI();
  });
}

void EmailUI::hideUI() {
  if (engine::InputField* f = inputField.Get()) f->SetText("");
  UITool::SetActive(bgImage.Get(), false);
  UITool::SetActive(textTips.Get(), false);
  UITool::SetActive(imageTips.Get(), false);
}

void EmailUI::submitButtonClick() {
  if (busy_) return;
  engine::InputField* f = inputField.Get();
  const std::string address = f ? f->text() : std::string();
  if (!IsEmail(address)) return;
  // The busy overlay always ends: the address is written here, so the answer is the save's own result.
  busy_ = true;
  if (LoadingLayer* l = LoadingLayer::intance.Get()) l->showUI();
  engine::Ref<EmailUI> self = this;
  Timer::Schedule(this, kBusySeconds, [self, address] {
    if (LoadingLayer* l = LoadingLayer::intance.Get()) l->hideUI();
    EmailUI* e = self.Get();
    if (!e) return;
    e->busy_ = false;
    LocalDataTool::SetString(kSavedKey, address);
    const bool saved = LocalDataTool::GetString(kSavedKey) == address;  // a store that cannot write says so
    Toast::ShowMessage(saved ? LanguageManager::TextOr("string_email_sent", "Alamat sudah disimpan di perangkat ini.")
                             : LanguageManager::TextOr("string_cannot_save", "Progres tidak dapat disimpan saat ini"),
                       1.6f);
    if (saved) e->backButtonClick();
  });
}
