#include "shell/ShellPanels.h"

#include "engine/core/Content.h"
#include "shell/SettingUI.h"
#include "shell/ShellHooks.h"
#include "ui/UIPanelManager.h"

VOSTREL_COMPONENT(ShellPanels, "ShellPanels");

void ShellPanels::Awake() {
  ShellHooks::ShowSetting = [] {
    if (UIPanelManager* m = UIPanelManager::Instance.Get())
      if (SettingUI* s = m->GetPanel<SettingUI>()) s->showUI();
  };
}

void ShellPanels::OnDestroy() { ShellHooks::ShowSetting = nullptr; }
