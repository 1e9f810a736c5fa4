/*
 * Keeps a registry of panels by object name and shows or hides them on request. Awake builds it
 * from the configured list plus the panels found beneath the manager, and sets each one's initial
 * state. Later calls look panels up there and leave the actual work to the panel's own ShowUI and
 * HideUI.
 */
#include "ui/UIPanelManager.h"

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

VOSTREL_COMPONENT(UIPanelManager, "UIPanelManager");

void UIPanelManager::Configure(const nlohmann::json& j, engine::ContentContext& ctx) {
  ctx.BindComponents(j, "UIPanels", UIPanels);
}

void UIPanelManager::Awake() {
  if (Instance && Instance.Get() != this) {
    engine::Destroy(gameObject());
    return;
  }
  Instance = this;
  // Panels exactly one and two levels below the manager, in child order.
  engine::Transform* root = transform();
  // Found panels are appended after those Configure bound, so a panel can be listed twice.
  for (int i = 0; i < root->childCount(); ++i) {
    engine::Transform* child = root->GetChild(i);
    if (auto* p = child->gameObject()->GetComponent<UIPanelBase>()) UIPanels.push_back(p);
    for (int k = 0; k < child->childCount(); ++k)
      if (auto* p = child->GetChild(k)->gameObject()->GetComponent<UIPanelBase>()) UIPanels.push_back(p);
  }
  mPanels.clear();
  for (auto& ref : UIPanels) {
    UIPanelBase* p = ref.Get();
    if (!p) continue;
    const std::string name = p->gameObject()->name();
    // The first panel with a name wins. This drops repeats, but a different panel sharing the name
    // is also left out and keeps its active state.
    if (mPanels.count(name)) continue;
    p->gameObject()->SetActive(!p->init_hide);
    mPanels[name] = p;
  }
}

void UIPanelManager::Start() {
  // Here, not in Awake: a manager inside a template wakes before the template is attached to its
  // parent, and keeping it then would tear it out of its canvas. Keeps the top-level ancestor.
  if (Instance.Get() == this) engine::DontDestroyOnLoad(gameObject());
}

void UIPanelManager::OnDestroy() {
  // A duplicate manager being destroyed must not clear the survivor's reference.
  if (Instance.Get() == this) Instance.Reset();
}

UIPanelBase* UIPanelManager::ShowUI(const std::string& key, const std::any& args) {
  UIPanelBase* p = GetPanel(key);
  if (!p) return nullptr;
  if (p->singleton) HideAllPanel();
  p->ShowUI(args);
  return p;
}

void UIPanelManager::HideUI(const std::string& key) {
  if (UIPanelBase* p = GetPanel(key)) p->HideUI();
}

UIPanelBase* UIPanelManager::GetPanel(const std::string& key) const {
  auto it = mPanels.find(key);
  // Returns null both for an unknown name and for a panel that has since been destroyed.
  return it == mPanels.end() ? nullptr : it->second.Get();
}

void UIPanelManager::HideAllPanel() {
  for (auto& [name, ref] : mPanels)
    if (UIPanelBase* p = ref.Get()) p->HideUI();
}

void UIPanelManager::ResetAllPanel() {
  for (auto& [name, ref] : mPanels)
    if (UIPanelBase* p = ref.Get()) {
      // Returns panels to their starting visibility, with ShowUI receiving empty args.
      if (p->init_hide)
        p->HideUI();
      else
        p->ShowUI();
    }
}

void UIPanelManager::OnlyShowLobby() {
  for (auto& [name, ref] : mPanels)
    if (UIPanelBase* p = ref.Get(); p && p->init_hide) p->HideUI();
}
