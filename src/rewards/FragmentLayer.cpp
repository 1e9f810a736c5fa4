// FragmentLayer: balance, prize list and the exchange's answers.
#include "rewards/FragmentLayer.h"

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/scene/UIImage.h"
#include "engine/scene/UIText.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "foundation/GameTools.h"
#include "rewards/FragmentPrizes.h"
#include "state/GCache.h"
#include "ui/LanguageManager.h"
#include "ui/Toast.h"
#include "ui/UITool.h"

VOSTREL_COMPONENT(FragmentLayer, "FragmentLayer");

// Awake builds no tiles while prizeItem is empty.
void FragmentLayer::Configure(const nlohmann::json& j, engine::ContentContext& ctx) {
  ctx.ReadTemplate(j, "prizeItem", prizeItem);
}

void FragmentLayer::Awake() {
  engine::Transform* t = transform();
  text_frag = TransformExt::FindText(t, "Bg/text_fragment");
  toggleGroup = TransformExt::FindT<engine::ToggleGroup>(t, "Bg/list");
  if (engine::ToggleGroup* g = toggleGroup.Get(); g && !prizeItem.empty()) {
    for (const FragmentPrize& p : FragmentPrizes::All()) {
      engine::GameObject* tile = engine::Instantiate(prizeItem, g->transform());
      if (!tile) break;  // the content error is logged
      if (engine::UIText* name = TransformExt::FindText(tile->transform(), "name"))
        name->text = LanguageManager::TextOr(p.name, p.name);  // the table names prizes by text key
      if (engine::UIImage* icon = TransformExt::FindImage(tile->transform(), "icon"); icon && !p.sprite.empty())
        icon->SetSprite(p.sprite);
      if (auto* toggle = tile->GetComponent<engine::Toggle>()) toggle->SetGroup(g);
    }
  }
  engine::Ref<FragmentLayer> self(this);
  UITool::BindClick(t->Find("Bg/btn_redeem"), [self] {
    if (FragmentLayer* l = self.Get(); l && !l->IsClosing()) l->OnClickRedeem();
  });
  UITool::BindClick(t->Find("Bg/btn_close"), [self] {
    if (FragmentLayer* l = self.Get(); l && !l->IsClosing()) l->OnClickClose();
  });
}

void FragmentLayer::OnEnable() {
  if (text_frag) text_frag->text = GameTools::FormatIndNum(GCache::FragmentCount());
}

// The checks run in a fixed order: selection first, then balance. A balance equal to the cost is
// enough, so with a cost of 1000, 999 fragments answer "string_frag_short" and 1000 answer
// "string_frag_closed".
std::string FragmentLayer::RedeemAnswer() const {
  engine::ToggleGroup* g = toggleGroup.Get();
  LanguageManager* lm = LanguageManager::Instance();
  // Without a language manager the key itself becomes the toast text.
  auto tr = [lm](const char* key) { return lm ? lm->GetTextWithKey(key) : std::string(key); };
  if (!g || !g->AnyTogglesOn()) return tr("string_frag_pick");
  if (GCache::FragmentCount() < FragmentPrizes::Cost()) return tr("string_frag_short");
  // The exchange itself does not exist in this game: say so rather than refuse the player.
  return tr("string_frag_closed");
}

void FragmentLayer::OnClickRedeem() { Toast::ShowMessage(RedeemAnswer(), 1.2f); }
