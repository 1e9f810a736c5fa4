#include "shell/SettingUI.h"

#include "backend/GameDeviceInfo.h"
#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/scene/UIText.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "platform/UrlOpener.h"
#include "shell/SupportMail.h"
#include "state/GameConst.h"
#include "state/GameManager.h"
#include "state/PlayerInfo.h"
#include "ui/SoundManager.h"
#include "ui/UIPanelManager.h"
#include "ui/UITool.h"
#include "ui/LanguageManager.h"
#include "engine/core/Texts.h"
#include "ui/Toast.h"

#ifndef VOSTREL_VERSION
#define VOSTREL_VERSION "0"
#endif

VOSTREL_COMPONENT(SettingUI, "SettingUI");

namespace {
void OpenLink(const std::string& url, const char* setting) {
  if (url.empty()) {
    engine::Log::Warn(std::string("settings screen: no link configured (setting ") + setting + ")");
    Toast::ShowMessage(LanguageManager::TextOr("string_link_unset", "Tautan ini belum tersedia"), 1.6f);
    return;
  }
  UrlOpener::Open(url);
}
}  // namespace

void SettingUI::Configure(const nlohmann::json& j, engine::ContentContext& ctx) {
  UIPanelBase::Configure(j, ctx);
  ctx.BindComponent(j, "soundToggle", soundToggle);
  ctx.BindComponent(j, "vibrationToggle", vibrationToggle);
  ctx.BindComponent(j, "musicToggle", musicToggle);
}

void SettingUI::Awake() {
  if (!intance) intance = this;
  UIParent = gameObject();
  if (engine::Transform* t = transform()->Find("SettingScreen/Text _Version")) text_version = t->gameObject()->GetComponent<engine::UIText>();
  engine::Ref<SettingUI> self = this;
  // The click handler copies self and fn, because both the path loop's locals and this lambda are
  // gone by the time a button is pressed. The click sound comes before the action.
  auto bind = [&](const char* path, void (SettingUI::*fn)()) {
    UITool::BindClick(transform()->Find(path), [self, fn] {
      if (SettingUI* s = self.Get()) {
        if (SoundManager* snd = SoundManager::instance.Get()) snd->PlaybtnSfx();
        (s->*fn)();
      }
    });
  };
  bind("SettingScreen/btn_close", &SettingUI::hideUI);
  bind("SettingScreen/btn_service", &SettingUI::serviceClick);
  bind("SettingScreen/btn_safe", &SettingUI::safeClick);
  bind("SettingScreen/btn_contact", &SettingUI::contactClick);
}

void SettingUI::Start() {
  if (engine::UIText* v = text_version.Get()) v->text = engine::Texts::Fill(LanguageManager::TextOr("string_version", "v{0}"), {VOSTREL_VERSION});
  for (auto* t : {soundToggle.Get(), vibrationToggle.Get(), musicToggle.Get()})
    if (t) t->onValueChanged.RemoveAllListeners();
  updateUI();
  engine::Ref<SettingUI> self = this;
  if (auto* t = soundToggle.Get()) t->onValueChanged.AddListener([self](bool on) { if (self) self->OnSound(on); });
  if (auto* t = vibrationToggle.Get())
    t->onValueChanged.AddListener([self](bool on) { if (self) self->OnVibration(on); });
  if (auto* t = musicToggle.Get()) t->onValueChanged.AddListener([self](bool on) { if (self) self->OnMusic(on); });
}

void SettingUI::OnDestroy() {
  // Only the panel that holds the shared reference clears it; a second panel being destroyed
  // leaves the first one's in place.
  if (intance.Get() == this) intance.Reset();
}

void SettingUI::showUI() {
  // Read again at each showing, since the stored settings may have changed while the screen was
  // hidden.
  updateUI();
  // Having a manager is not enough: it must list this object under the name, or ShowUI by name
  // would move another panel.
  if (UIPanelManager* m = UIPanelManager::Instance.Get(); m && m->GetPanel(kPanelName) == this)
    m->ShowUI(kPanelName);
  else
    ShowUI();
}

void SettingUI::hideUI() {
  if (UIPanelManager* m = UIPanelManager::Instance.Get(); m && m->GetPanel(kPanelName) == this)
    m->HideUI(kPanelName);
  else
    HideUI();
}

void SettingUI::updateUI() {
  // Once Start has run, a notifying setter would call OnSound and its siblings, writing the
  // settings back and playing feedback.
  if (auto* t = soundToggle.Get()) t->SetIsOnWithoutNotify(GameManager::Sound());
  if (auto* t = vibrationToggle.Get()) t->SetIsOnWithoutNotify(GameManager::Vibration());
  if (auto* t = musicToggle.Get()) t->SetIsOnWithoutNotify(GameManager::Music());
}

void SettingUI::OnSound(bool on) {
  GameManager::SetSound(on);
  // Feedback is given only when switching on; switching off stays silent.
  if (on)
    if (SoundManager* s = SoundManager::instance.Get()) s->PlaybtnSfx();
}

void SettingUI::OnVibration(bool on) {
  GameManager::SetVibration(on);
  if (on)
    if (SoundManager* s = SoundManager::instance.Get()) s->playVibrate();
}

void SettingUI::OnMusic(bool on) {
  GameManager::SetMusic(on);
  // Called for both values, unlike the two handlers above, because music already playing has to
  // react to switching off too.
  if (SoundManager* s = SoundManager::instance.Get()) s->MusicSwitch(on);
}

void SettingUI::serviceClick() { OpenLink(GameConst::tosUrl(), "tosUrl"); }
void SettingUI::safeClick() { OpenLink(GameConst::policyUrl(), "policyUrl"); }

void SettingUI::contactClick() {
  const std::string address = GameConst::emailUrl();
  if (address.empty()) {
    engine::Log::Warn("settings screen: no support address configured (setting emailUrl)");
    Toast::ShowMessage(LanguageManager::TextOr("string_link_unset", "Tautan ini belum tersedia"), 1.6f);
    return;
  }
  const std::string body =
      SupportMail::Body(GameDeviceInfo::DeviceName(), GameDeviceInfo::SystemVision(), PlayerInfo::AFID());
  UrlOpener::Open(SupportMail::Link(address, "Hello Vostrel", body));
}
