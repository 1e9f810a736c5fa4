// DialogLayerManager: creates dialogs ("layers") by name from content/templates/<name>.json on top of the
// persistent shell, so they survive scene changes; carries the one pair of pending yes/no actions.
// LayerBase is the base of every dialog component: a dialog closes by destroying its own object.
// Main thread only.
#pragma once
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

class DialogLayerManager : public engine::Component {
 public:
  static inline engine::Ref<DialogLayerManager> intance;

  std::function<void()> onYesClick;
  std::function<void()> onNoClick;

  // The dialog's object: an open one of that name is returned again; else it is created. Null (logged)
  // when no template of that name exists.
  engine::GameObject* CreateLayerByName(const std::string& name);
  void OnDialogClickYes();
  void OnDialogClickNo();
  void ClearDialogAction();

  void Configure(const nlohmann::json& j, engine::ContentContext& ctx) override;
  void Awake() override;
};

class LayerBase : public engine::Component {
 public:
  // Destroys the dialog's object.
  virtual void CloseLayer();
};
