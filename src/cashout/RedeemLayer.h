// RedeemLayer: the full-screen cash-out panel, held by the persistent shell (Shell template child
// "RedeemLayer", opened by GeneralFunction::ShowRedeem).
//
// The upper part shows the cash balance with its three-stage progress bar (login days, boss 50,
// lifetime videos); the cash balance itself is never paid out here. The lower part lists the token tiers
// of RedeemConfig from a pool of rows (template `redeem_item` under `list_content`), each with its
// allowance marker, payout, condition and progress, and a button that starts the cash-out through the
// SDK (AndroidRedeem::OpenRedeem) or opens the prerequisite dialog. Whether a tier may be taken, and
// why not, is RedeemConfig::Check's answer: a row draws it and a tap acts on it, asked again at the tap
// (the balances and counts of that moment decide). A recorded cash-out (RedeemDone) redraws the panel. Leaving after a cash-out made on login day 2 or later
// shows the interstitial Redeem_B_Inter once. The bottom line scrolls what is on offer (F_Config).
// Content: {"type":"RedeemLayer", "btn_enable":{"sprite":..}, "btn_disable":{"sprite":..},
//   "list_content":{"path":..}, "redeem_item":{"template":..}}; the rest is found by child path.
// Main thread only.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "cashout/RedeemBean.h"
#include "cashout/RedeemConfig.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace engine {
class UIText;
class UIImage;
}  // namespace engine
class IntNumAttr;

class RedeemLayer : public engine::Component {
 public:
  // static: a weak handle to the one live object (null once gone); cleared by the app reset
  static inline engine::Ref<RedeemLayer> instance;

  // ---- configuration ----
  std::string btn_enable;   // sprite of an available tier's button
  std::string btn_disable;  // sprite of a tier cashed out today
  engine::Ref<engine::Transform> list_content;
  std::string redeem_item;  // the row template
  // ---- found by child path ----
  engine::Ref<engine::UIText> text_dollar, text_dollar_limit, text_dollar_process, text_token2money;
  engine::Ref<engine::UIImage> imag_dollar_bar;
  engine::Ref<IntNumAttr> text_token;
  // ---- runtime ----
  std::vector<engine::Ref<engine::Transform>> trans_pool;
  int index = 1;

  // What one row shows, from the tier's check (RefreshItem draws it).
  struct RowState {
    bool tipsDaily = false, tipsTotal = false, tipsNewuser = false;
    std::string amount;        // "30.000"
    bool used = false;         // allowance used today (daily tiers only reach the list so)
    std::string label;         // "Tarik Dana" / "Sukses"
    bool showDisabled = false;
    bool showCondition = false;
    std::string condition;
    int real = 0;
    int limit = 0;
  };
  // The upper part.
  struct DollarState {
    float fill = 0;
    std::string limitText, processText;
  };

  // Refreshes everything; `foce` sets the token label at once, else it counts to the new value.
  void UpdateUI(bool foce);
  void UpdateList();
  // Fills `status` and `real` of every tier and sorts available tiers first (stable). The panel runs it
  // on its own copy of the current table.
  static void HandleData(std::vector<RedeemBean>& datas);
  void RefreshItem(engine::Transform* trans, RedeemBean& data, const RedeemCheck& check);
  static RowState ComputeRow(RedeemBean& data, const RedeemCheck& check);
  // Tiers that show their condition although another tier is on offer.
  static bool IsSpItem(int id);
  // A tier's tap, by its check: nothing (used), a toast (busy, another tier first, login days), the
  // token or the video dialog, or the cash-out.
  void OnClickItem(const RedeemCheck& check, const RedeemBean& data);
  static DollarState ComputeDollar();
  // The cash balance button's toast text.
  static std::string DollarToast();
  void OnClickDollarRedeem();
  void OnClickHistory();
  void OnClickBack();
  void StartScroll();
  // A row's tap: refreshes the list, then OnClickItem with tier `id`'s check of that moment.
  void OnTapTier(int id);
  // The values the last refresh gave tier `id`'s row (tests); false when not shown.
  bool ShownRow(int id, bool& canRedeem, int& real, int& limit) const;
  // The row showing tier `id` after the last refresh (null when hidden).
  engine::Transform* RowOf(int id) const;
  // The tier the last refresh showed as on offer (RedeemConfig::Offered then), or 0.
  int OfferedTier() const;

  static constexpr float kToastTime = 1.2f;
  // The notice strip: lines cross at this speed (canvas units a second), one after another this far apart.
  static constexpr float kNoticeSpeed = 100, kNoticeGap = 160;
  static constexpr float kNoticeEvery = 8;  // a new line at most this often (each draws its amount)

  void Configure(const nlohmann::json& j, engine::ContentContext& ctx) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void OnRedeemDone() { UpdateUI(true); }
  struct Shown {
    bool canRedeem;
    int real;
    int limit;
    engine::Ref<engine::Transform> row;
  };
  std::map<int, Shown> shown_;
  std::vector<RedeemBean> rows_;  // the current table as the last refresh sorted and filled it
};
