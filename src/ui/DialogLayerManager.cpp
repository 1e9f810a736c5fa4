#include "ui/DialogLayerManager.h"

#include "engine/core/Content.h"
#include "engine/ui/Button.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

VOSTREL_COMPONENT(DialogLayerManager, "DialogLayerManager");
VOSTREL_COMPONENT(LayerBase, "LayerBase");

void DialogLayerManager::Configure(const nlohmann::json&, engine::ContentContext&) {}

void DialogLayerManager::Awake() {
  if (intance && intance.Get() != this) {
    engine::Destroy(gameObject());
    return;
  }
  intance = this;
  // Dialogs live under the manager, so they outlive scene loads with it (the whole shell is kept).
  engine::DontDestroyOnLoad(gameObject());
}

engine::GameObject* DialogLayerManager::CreateLayerByName(const std::string& name) {
  engine::Transform* root = transform();
  for (engine::Transform* child : root->children()) {
    engine::GameObject* go = child->gameObject();
    if (go->IsDestroyed() || go->name() != name) continue;
    if (auto* layer = go->GetComponent<LayerBase>(); layer && layer->IsClosing()) continue;
    return go;
  }
  if (!engine::Content::Exists("templates/" + name + ".json")) {
    engine::Log::Warn("没有找到对应的弹窗: " + name);
    return nullptr;
  }
  engine::GameObject* go = engine::Instantiate(name, root);
  if (!go) return nullptr;  // the content error is logged by the loader
  go->SetName(name);
  engine::Transform* t = go->transform();
  if (t->parent() != root) t->SetParent(root);
  t->SetAsLastSibling();
  t->localScale = {1, 1};
  t->localPosition = {0, 0};
  if (auto* rt = go->rectTransform()) {
    // Stretched over the dialog root: the same rectangle as the shell's.
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->pivot = {0.5f, 0.5f};
    rt->sizeDelta = {0, 0};
    rt->anchoredPosition = {0, 0};
    rt->ApplyLayout();
  }
  // A dialog opens over whatever the finger was doing: its buttons ignore the taps meant for that.
  std::vector<engine::Button*> buttons;
  go->GetComponentsInChildren<engine::Button>(buttons, true);
  for (engine::Button* b : buttons) b->tapGuard = true;
  return go;
}

void DialogLayerManager::OnDialogClickYes() {
  if (onYesClick) {
    auto action = onYesClick;  // the action may replace or clear the pending pair while it runs
    action();
  }
}

void DialogLayerManager::OnDialogClickNo() {
  if (onNoClick) {
    auto action = onNoClick;
    action();
  }
}

void DialogLayerManager::ClearDialogAction() {
  onYesClick = nullptr;
  onNoClick = nullptr;
}

void LayerBase::DestroyMe() {
  closing_ = true;
  engine::Destroy(gameObject());
}

void LayerBase::CloseLayer() { DestroyMe(); }
