// OutOfTimesLayer: no energy and no energy videos left today.
#include "gameplay/OutOfTimesLayer.h"

#include "engine/core/Content.h"
#include "engine/ui/Button.h"
#include "ui/SoundManager.h"

VOSTREL_COMPONENT(OutOfTimesLayer, "OutOfTimesLayer");

void OutOfTimesLayer::Configure(const nlohmann::json& j, engine::ContentContext& ctx) {
  ctx.BindComponent(j, "btnOk", btnOk);
  ctx.BindComponent(j, "btnClose", btnClose);
}

void OutOfTimesLayer::Awake() {
  engine::Ref<OutOfTimesLayer> self(this);
  auto ok = [self] {
    if (OutOfTimesLayer* l = self.Get(); l && !l->IsClosing()) l->OnClickOk();
  };
  if (engine::Button* b = btnOk.Get()) b->onClick.AddListener(ok);
  if (engine::Button* b = btnClose.Get()) b->onClick.AddListener(ok);
}

void OutOfTimesLayer::OnClickOk() {
  if (SoundManager* s = SoundManager::instance.Get()) s->PlaybtnSfx();
  // Taken out first: the callback may load a scene or open another dialog.
  auto callback = clickOkCallBack;
  if (callback) callback();
  DestroyMe();
}
