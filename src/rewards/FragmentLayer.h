// FragmentLayer: the fragment exchange ("FragmentLayer"), opened from the check-in panel's exchange button.
//
// Shows the fragment balance and the prizes (one toggle each, built from the prize table under
// "Bg/list", which carries the ToggleGroup). The exchange button answers with a toast: pick a prize
// first, not enough fragments, or that the exchange is not open yet. Nothing is ever spent or granted.
// Main thread only.
//
// Content: {"type":"FragmentLayer", "prizeItem":{"template":..}} on a dialog with "Bg/text_fragment" (Text),
// "Bg/list" (ToggleGroup; the prize tiles are made under it), "Bg/btn_redeem", "Bg/btn_close" (Buttons).
// The prize tile template carries a Toggle on its root, an Image "icon" and a Text "name".
#pragma once
#include <string>

#include "engine/core/Object.h"
#include "ui/DialogLayerManager.h"

namespace engine {
class ToggleGroup;
class UIText;
}  // namespace engine

class FragmentLayer : public LayerBase {
 public:
  engine::Ref<engine::UIText> text_frag;
  engine::Ref<engine::ToggleGroup> toggleGroup;
  std::string prizeItem;

  // "Bg/btn_redeem": the answer toast (1.2 s).
  void OnClickRedeem();
  // "Bg/btn_close".
  void OnClickClose() { DestroyMe(); }
  // The answer OnClickRedeem shows for the current selection and balance.
  std::string RedeemAnswer() const;

  void Configure(const nlohmann::json& j, engine::ContentContext& ctx) override;
  void Awake() override;
  void OnEnable() override;
};
