// UIPanelManager: the panels that live side by side under one persistent object, keyed by object name.
//
// The first manager becomes Instance and survives scene loads; a later one destroys its own object at
// once (a scene that carries the panels again). At creation it lists the UIPanelBase components one
// and two levels below it, registers each under its object name (the first of a name wins) and sets it
// to its starting visibility (hidden when init_hide). A panel class T is found by T::kPanelName, the
// name its object must have. The shell's panels template carries one; the settings screen is opened
// through it. Main thread only.
#pragma once
#include <any>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "ui/UIPanelBase.h"

class UIPanelManager : public engine::Component {
 public:
  // static: a weak handle to the one live object; it reads null once the object is gone
  static inline engine::Ref<UIPanelManager> Instance;
  std::vector<engine::Ref<UIPanelBase>> UIPanels;           // scene-listed, then found at creation
  std::map<std::string, engine::Ref<UIPanelBase>> mPanels;  // the registry

  // The panel registered as `key`: hides all first when it is a singleton panel, then shows it. Null
  // when the key is not registered.
  UIPanelBase* ShowUI(const std::string& key, const std::any& args = {});
  void HideUI(const std::string& key);
  UIPanelBase* GetPanel(const std::string& key) const;
  template <class T>
  T* ShowUI(const std::any& args = {}) {
    return dynamic_cast<T*>(ShowUI(T::kPanelName, args));
  }
  template <class T>
  void HideUI() {
    HideUI(T::kPanelName);
  }
  template <class T>
  T* GetPanel() const {
    return dynamic_cast<T*>(GetPanel(T::kPanelName));
  }
  void HideAllPanel();
  // Every panel back to its starting state: hidden when init_hide, else shown.
  void ResetAllPanel();
  // Hides every init_hide panel; the others stay as they are.
  void OnlyShowLobby();

  void Configure(const nlohmann::json& j, engine::ContentContext& ctx) override;
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
};
