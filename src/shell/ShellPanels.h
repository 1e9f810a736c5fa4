// ShellPanels: the root of the shell's panels (content/templates/ShellPanels.json, inside the Shell):
// the settings screen, the rating dialog, the e-mail dialog and the debug panel, under the panel
// manager. It opens the home menu's door to the settings screen (GameHooks::settings.ShowSetting) while it
// lives. Main thread only.
#pragma once
#include "engine/core/Component.h"

class ShellPanels : public engine::Component {
 public:
  void Awake() override;
  void OnDestroy() override;
};
