/*
 * Fills the settings door with a callable that looks up the panel manager and the settings panel
 * at each call, and does nothing when either lookup gives null.
 */
#include "shell/ShellPanels.h"

#include "engine/core/Content.h"
#include "shell/SettingUI.h"
#include "state/GameHooks.h"
#include "ui/UIPanelManager.h"

VOSTREL_COMPONENT(ShellPanels, "ShellPanels");

void ShellPanels::Awake() {
  GameHooks::settings.owner = this;
  GameHooks::settings.ShowSetting = [] {
    if (UIPanelManager* m = UIPanelManager::Instance.Get())
      if (SettingUI* s = m->GetPanel<SettingUI>()) s->showUI();
  };
}

void ShellPanels::OnDestroy() { GameHooks::Release(GameHooks::settings, this); }
