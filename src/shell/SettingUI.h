// SettingUI: the settings screen — sound, vibration and music switches, the version, the terms and
// privacy links and the support mail.
//
// A panel of the shell's panel manager (object "SettingUI" in content/templates/ShellPanels.json):
// showUI() slides it in through UIPanelManager, the close button slides it out. The home menu's
// settings button finds it through the panel manager and calls showUI(). The switches are set from the
// stored settings before their listeners are added, so restoring them triggers nothing; later changes write through at once. Links open with the platform's URL opener.
// Main thread only.
// Content: {"type":"SettingUI", "soundToggle":{"path":...}, "vibrationToggle":..., "musicToggle":...,
//           "pushType":"Bottom", "aniamtion_transform":{"path":"./SettingScreen"}}
//   buttons by path: SettingScreen/btn_close, btn_service, btn_safe, btn_contact;
//   version text: SettingScreen/Text _Version
#pragma once
#include "engine/core/Object.h"
#include "ui/UIPanelBase.h"

namespace engine {
class Toggle;
class UIText;
class GameObject;
}  // namespace engine

class SettingUI : public UIPanelBase {
 public:
  static constexpr const char* kPanelName = "SettingUI";
  // static: a weak handle to the one live object (null once gone); cleared by the app reset
  static inline engine::Ref<SettingUI> intance;  // the first created

  engine::Ref<engine::Toggle> soundToggle;
  engine::Ref<engine::Toggle> vibrationToggle;
  engine::Ref<engine::Toggle> musicToggle;
  engine::Ref<engine::GameObject> UIParent;  // the screen's root (this object)
  engine::Ref<engine::UIText> text_version;

  // The home menu: shows the screen (through the panel manager when there is one).
  void showUI();
  // Hides it.
  void hideUI();
  // The switches from GameManager::Sound, Vibration, Music.
  void updateUI();
  void serviceClick();  // terms of service (setting tosUrl)
  void safeClick();     // privacy policy (setting policyUrl)
  void contactClick();  // the support mail (setting emailUrl)

  void Configure(const nlohmann::json& j, engine::ContentContext& ctx) override;
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void OnSound(bool on);
  void OnVibration(bool on);
  void OnMusic(bool on);
};
