// DialogLayerManager: creates dialogs ("layers") by name from content/templates/<name>.json on top of the
// persistent shell, so they survive scene changes; carries the one pair of pending yes/no actions.
// LayerBase is the base of every dialog component: a dialog closes by destroying its own object.
//
// The manager sits on the shell's dialog root (Shell/Dialogs): every layer becomes that object's last
// child, stretched over it, named after its template; asking for a name while such a child exists (even a
// hidden one) returns it in its current state. One manager per process: a later copy destroys its own
// object. Main thread only.
#pragma once
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

class DialogLayerManager : public engine::Component {
 public:
  // static: a weak handle to the one live object (null once gone); cleared by the app reset
  static inline engine::Ref<DialogLayerManager> intance;

  // The pending confirm / decline actions: the play session sets both before opening "OutOfPower"; the
  // energy dialog runs one of them and clears both when it goes.
  std::function<void()> onYesClick;
  std::function<void()> onNoClick;

  // Any feature: the dialog's object: an open one of that name is returned again; else it is created.
  // Null (logged) when no template of that name exists or it fails to build.
  engine::GameObject* CreateLayerByName(const std::string& name);
  // Dialogs: run the pending action when set (it stays set); nothing otherwise.
  void OnDialogClickYes();
  void OnDialogClickNo();
  // Dialogs, when they go: both actions to none.
  void ClearDialogAction();

  void Configure(const nlohmann::json& j, engine::ContentContext& ctx) override;
  void Awake() override;
};

class LayerBase : public engine::Component {
 public:
  // Dialog buttons and code: destroys the dialog's object (at the end of the frame). From this call on
  // the manager no longer hands the dialog out: a request for its name in the same frame makes a new one.
  void DestroyMe();
  // The close button's hook: DestroyMe unless a dialog needs more on closing.
  virtual void CloseLayer();
  // True once DestroyMe ran.
  bool IsClosing() const { return closing_; }

 private:
  bool closing_ = false;
};
