// The cash-out panel. Sections: set-up · upper part · the tier list · taps · notices.
#include "cashout/RedeemLayer.h"

#include <algorithm>
#include <cstdio>

#include "ads/ADManager.h"
#include "cashout/AndroidRedeem.h"
#include "cashout/F_Config.h"
#include "cashout/RNeedADLayer.h"
#include "cashout/RNeedTokenLayer.h"
#include "cashout/RedeemConfig.h"
#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/scene/UIImage.h"
#include "engine/scene/UIText.h"
#include "engine/tween/Tween.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "foundation/EventCenter.h"
#include "foundation/EventConst.h"
#include "foundation/GameTools.h"
#include "gameplay/IntNumAttr.h"
#include "state/GCache.h"
#include "state/GameManager.h"
#include "state/LocalDataTool.h"
#include "state/PlayerInfo.h"
#include "ui/DialogLayerManager.h"
#include "ui/LanguageManager.h"
#include "ui/Toast.h"
#include "ui/UITool.h"

VOSTREL_COMPONENT(RedeemLayer, "RedeemLayer");

namespace {

// Every "{n}" is replaced wherever it occurs, so "{0}/{1}" with "3" and "10" gives "3/10". The
// search resumes after the inserted text, so a value that contained its own tag could not loop
// forever.
std::string Format(std::string text, std::initializer_list<std::string> args) {
  int i = 0;
  for (const std::string& a : args) {
    const std::string tag = "{" + std::to_string(i++) + "}";
    for (auto at = text.find(tag); at != std::string::npos; at = text.find(tag, at + a.size())) text.replace(at, tag.size(), a);
  }
  return text;
}
std::string N(int64_t v) { return std::to_string(v); }
// Format "N0" with "," replaced by ".": 30000 -> "30.000".
std::string N0(int64_t v) { return GameTools::FormatIndNum(v); }

void SetText(engine::UIText* t, const std::string& s) {
  if (t) t->text = s;
}
// Counts may run past their limit: 25 of 20 videos gives 1.25, which is drawn as a full bar.
void SetFill(engine::UIImage* i, float f) {
  if (i) i->fillAmount = std::clamp(f, 0.0f, 1.0f);
}
// A limit of zero or less gives an empty bar instead of a division by zero; rows without progress
// carry 0/0.
float Fraction(int a, int b) { return b > 0 ? static_cast<float>(a) / static_cast<float>(b) : 0.0f; }

}  // namespace

// ---------------------------------------------------------------- set-up

void RedeemLayer::Configure(const nlohmann::json& j, engine::ContentContext& ctx) {
  ctx.ReadSprite(j, "btn_enable", btn_enable);
  ctx.ReadSprite(j, "btn_disable", btn_disable);
  ctx.BindComponent(j, "list_content", list_content);
  ctx.ReadTemplate(j, "redeem_item", redeem_item);
}

void RedeemLayer::Awake() {
  instance = this;
  engine::Transform* t = transform();
  text_dollar = TransformExt::FindText(t, "Bg/dollar_bg/text_dollar");
  text_dollar_limit = TransformExt::FindText(t, "Bg/dollar_bg/text_limit");
  imag_dollar_bar = TransformExt::FindImage(t, "Bg/dollar_bg/bar");
  text_dollar_process = TransformExt::FindText(t, "Bg/dollar_bg/text_process");
  text_token = TransformExt::FindT<IntNumAttr>(t, "Bg/token_bg/top/text_token");
  // A label that is already assigned is kept; otherwise the text on the same object is used.
  if (text_token && !text_token->label) text_token->label = text_token->GetComponent<engine::UIText>();
  text_token2money = TransformExt::FindText(t, "Bg/token_bg/top/text_rp");
  // The handlers hold this handle and test it before calling into the panel.
  engine::Ref<RedeemLayer> self(this);
  UITool::BindClick(t->Find("Bg/btn_back"), [self] { if (self) self->OnClickBack(); });
  UITool::BindClick(t->Find("Bg/dollar_bg/btn_redeem"), [self] { if (self) self->OnClickDollarRedeem(); });
  UITool::BindClick(t->Find("Bg/btn_history"), [self] { if (self) self->OnClickHistory(); });
}

void RedeemLayer::OnEnable() {
  EventCenter::Get(GameElement::Default).Add(EventConst::RedeemDone, this, &RedeemLayer::OnRedeemDone);
  UpdateUI(true);
  StartScroll();
}

void RedeemLayer::OnDisable() {
  EventCenter::Get(GameElement::Default).Remove(EventConst::RedeemDone, this, &RedeemLayer::OnRedeemDone);
  CancelInvoke("StartScroll");
  // A stopped line would stay where it stopped: the strip starts empty when the screen shows again.
  for (const char* line : {"Bg/bottom/1", "Bg/bottom/2"})
    if (engine::Transform* l = transform()->Find(line)) {
      engine::Tweens::Kill(l);
      SetText(l->gameObject()->GetComponent<engine::UIText>(), "");
    }
}

void RedeemLayer::OnDestroy() {
  // Clears the shared handle only if it still points here, so a panel whose Awake ran later keeps
  // its own registration.
  if (instance.Get() == this) instance.Reset();
}

// ---------------------------------------------------------------- upper part

RedeemLayer::DollarState RedeemLayer::ComputeDollar() {
  const int d = PlayerInfo::UserLoginDays();
  const int level = GameManager::Level();
  const int v = GCache::GetTotalAds();
  DollarState s;
  if (d < 10) {
    s.fill = d / 10.0f;
    s.limitText = Format(LanguageManager::TextOr("string_login_days", "Total Hari Login {0}/{1}"), {N(d), N(10)});
    s.processText = Format("{0}/10", {N(d)});
  } else if (level <= 50) {
    s.fill = (level - 1) / 50.0f;
    s.limitText = Format(LanguageManager::TextOr("string_beat_boss_n", "Mengalahkan Boss {0}"), {N(50)});
    s.processText = Format("{0}/50", {N(level - 1)});
  } else {
    s.fill = Fraction(v, 5000);
    s.limitText = Format(LanguageManager::TextOr("string_watch_progress", "Total menonton {0}/{1} video"), {N0(v), N0(5000)});
    s.processText = Format("{0}/{1}", {N0(v), N0(5000)});
  }
  return s;
}

std::string RedeemLayer::DollarToast() {
  const int d = PlayerInfo::UserLoginDays();
  const int v = GCache::GetTotalAds();
  if (d <= 9) return Format(LanguageManager::TextOr("string_login_days_tip", "Total Hari Login: {0}/{1}!"), {N(d), N(10)});
  if (GameManager::Level() <= 50) return Format(LanguageManager::TextOr("string_beat_boss_tip", "Mengalahkan Boss {0}!"), {N(50)});
  if (v <= 4999) return Format(LanguageManager::TextOr("string_watch_progress_tip", "Total menonton {0}/{1} video!"), {N0(v), N0(5000)});
  if (GameManager::Money() < 100) return LanguageManager::TextOr("string_cash_short", "Uang tidak cukup, ayo berusaha lebih keras lagi");
  // Every stage met: the cash balance cannot be cashed out yet, and the player is told so plainly.
  return LanguageManager::Instance()->GetTextWithKey("string_dollar_not_available");
}

void RedeemLayer::UpdateUI(bool foce) {
  const DollarState s = ComputeDollar();
  SetFill(imag_dollar_bar.Get(), s.fill);
  SetText(text_dollar_limit.Get(), s.limitText);
  SetText(text_dollar_process.Get(), s.processText);
  SetText(text_dollar.Get(), GameTools::FormatMoney(GameManager::Money()));
  const int gold = GameManager::Gold();
  if (IntNumAttr* t = text_token.Get()) {
    if (foce)
      t->Init(gold, "");
    else
      t->SetTarget(gold, 0);
  }
  SetText(text_token2money.Get(), Format(LanguageManager::TextOr("string_token_value", "\xE2\x89\x88Rp {0}"), {N0(gold / 100)}));
  UpdateList();
}

// ---------------------------------------------------------------- the tier list

void RedeemLayer::HandleData(std::vector<RedeemBean>& datas) {
  // Overwrites both fields from the current rules, so values already in the table do not matter.
  for (RedeemBean& b : datas) {
    b.status = RedeemConfig::Available(b) ? 1 : 0;
    b.real = RedeemConfig::AdsFor(b);
  }
  // Stability keeps the table's order within each group: statuses 1, 0, 1 come out as first,
  // third, second. UpdateList relies on this, since it offers the first available tier it reaches.
  std::stable_sort(datas.begin(), datas.end(), [](const RedeemBean& a, const RedeemBean& b) { return a.status > b.status; });
}

// Picks the tiers that show their condition and progress even when they are not the one on offer.
// In group B tier 3 joins tier 2 only from login day 2, or once the daily allowances of tiers 1
// and 2 are both used. This affects display only; OnClickItem still turns away a tier that is not
// offered.
bool RedeemLayer::IsSpItem(int id) {
  if (RedeemConfig::GroupB()) {
    if (id == 2) return true;
    return id == 3 && (PlayerInfo::UserLoginDays() > 1 || (!GCache::GetDailyCanRedeem(2) && !GCache::GetDailyCanRedeem(1)));
  }
  return id == 2 || id == 3 || id == 4;
}

void RedeemLayer::UpdateList() {
  // The screen sorts its own copy: the rules walk the tables in their own order, so the pointers never
  // depend on how the panel last sorted them (a daily tier cashed yesterday would otherwise stay last).
  rows_ = RedeemConfig::GetConfig();
  std::vector<RedeemBean>& table = rows_;
  HandleData(table);
  shown_.clear();
  const size_t n = std::max(trans_pool.size(), table.size());
  for (size_t p = 0; p < n; ++p) {
    engine::Transform* row = p < trans_pool.size() ? trans_pool[p].Get() : nullptr;
    if (p >= table.size()) {
      UITool::SetActive(row, false);
      continue;
    }
    RedeemBean& tier = table[p];
    const RedeemCheck check = RedeemConfig::Check(tier.id);
    // Not listed: the new-player tier after the first day, and once tiers used for good.
    if (check.block == RedeemBlock::NewPlayerOnly || (check.block == RedeemBlock::Used && !tier.daily())) {
      UITool::SetActive(row, false);
      continue;
    }
    if (!row) {
      engine::GameObject* go = engine::Instantiate(redeem_item, list_content.Get());
      if (!go) continue;
      row = go->transform();
      if (p < trans_pool.size())
        trans_pool[p] = row;
      else
        trans_pool.emplace_back(row);
    }
    UITool::SetActive(row, true);
    RefreshItem(row, tier, check);
  }
}

RedeemLayer::RowState RedeemLayer::ComputeRow(RedeemBean& data, const RedeemCheck& c) {
  RowState r;
  r.tipsDaily = data.daily() && !data.is_newuser;
  r.tipsTotal = !data.daily() && !data.is_newuser;
  r.tipsNewuser = data.is_newuser;
  r.amount = N0(data.in_amount);
  const std::string adText = data.daily() ? LanguageManager::TextOr("string_watch_today", "Total menonton {0} video hari ini")
                                           : LanguageManager::TextOr("string_watch_total", "Total menonton {0} video");
  const bool used = c.block == RedeemBlock::Used;
  if (used) {
    r.used = true;
    r.label = LanguageManager::TextOr("string_tier_done", "Sukses");
    r.showCondition = !data.is_newuser;
    data.real = c.limit;  // the bar is full
  } else {
    r.label = LanguageManager::TextOr("string_tier_cashout", "Tarik Dana");
    r.showCondition = c.offered || IsSpItem(data.id);
    r.showDisabled = !r.showCondition;
  }
  if (!r.showCondition && !used) return r;
  r.real = c.real;
  r.limit = c.limit;
  if (c.count == RedeemCheck::Count::LoginDays)
    r.condition = Format(LanguageManager::TextOr("string_login_days_tip", "Total Hari Login: {0}/{1}!"), {N(c.real), N(c.limit)});
  else if (c.count == RedeemCheck::Count::Videos)
    r.condition = Format(adText, {N0(c.limit)});
  return r;
}

void RedeemLayer::RefreshItem(engine::Transform* trans, RedeemBean& data, const RedeemCheck& check) {
  const RowState r = ComputeRow(data, check);
  UITool::SetActive(trans->Find("tips_daily"), r.tipsDaily);
  UITool::SetActive(trans->Find("tips_total"), r.tipsTotal);
  UITool::SetActive(trans->Find("tips_newuser"), r.tipsNewuser);
  SetText(TransformExt::FindText(trans, "rp_bg/text_amount"), r.amount);
  if (engine::UIImage* img = TransformExt::FindImage(trans, "btn_redeem"))
    img->SetSprite(r.used ? btn_disable : btn_enable);
  SetText(TransformExt::FindText(trans, "btn_redeem/Text"), r.label);
  UITool::SetActive(trans->Find("text_disabled"), r.showDisabled);
  UITool::SetActive(trans->Find("condition"), r.showCondition);
  if (r.showCondition) SetText(TransformExt::FindText(trans, "condition/text_condition"), r.condition);
  SetText(TransformExt::FindText(trans, "condition/text_process"), Format("{0}/{1}", {N(r.real), N(r.limit)}));
  SetFill(TransformExt::FindImage(trans, "condition/img_bar"), Fraction(r.real, r.limit));
  shown_[data.id] = {check.offered, r.real, r.limit, engine::Ref<engine::Transform>(trans)};
  if (engine::Button* b = TransformExt::FindButton(trans, "btn_redeem")) {
    b->onClick.RemoveAllListeners();
    engine::Ref<RedeemLayer> self(this);
    const int id = data.id;
    b->onClick.AddListener([self, id] {
      if (self) self->OnTapTier(id);
    });
  }
}

// When the tier is not shown, the three outputs are left as the caller set them.
bool RedeemLayer::ShownRow(int id, bool& canRedeem, int& real, int& limit) const {
  auto it = shown_.find(id);
  if (it == shown_.end()) return false;
  canRedeem = it->second.canRedeem;
  real = it->second.real;
  limit = it->second.limit;
  return true;
}

engine::Transform* RedeemLayer::RowOf(int id) const {
  auto it = shown_.find(id);
  return it == shown_.end() ? nullptr : it->second.row.Get();
}

int RedeemLayer::OfferedTier() const {
  for (const auto& [id, s] : shown_)
    if (s.canRedeem) return id;
  return 0;
}

// ---------------------------------------------------------------- taps

void RedeemLayer::OnTapTier(int id) {
  // The balances and counts of this moment decide, not those of the last refresh.
  UpdateList();
  if (!RowOf(id)) return;
  for (const RedeemBean& b : rows_)
    if (b.id == id) {
      const RedeemBean tier = b;
      OnClickItem(RedeemConfig::Check(id), tier);
      return;
    }
}

void RedeemLayer::OnClickItem(const RedeemCheck& c, const RedeemBean& data) {
  engine::Ref<RedeemLayer> self(this);
  auto refresh = [self](bool foce) {
    if (self) self->UpdateUI(foce);
  };
  switch (c.block) {
    case RedeemBlock::NotInTable:
    case RedeemBlock::Used:
    case RedeemBlock::NewPlayerOnly:
      return;
    case RedeemBlock::Pending:
      Toast::ShowMessage(LanguageManager::TextOr(AndroidRedeem::kBusyKey, AndroidRedeem::kBusyToast), kToastTime);
      return;
    case RedeemBlock::NotFirst:
      Toast::ShowMessage(LanguageManager::TextOr("string_redeem_pending", "Selesaikan penarikan dana sebelumnya"), kToastTime);
      return;
    case RedeemBlock::Tokens:
      if (DialogLayerManager* m = DialogLayerManager::intance.Get())
        if (engine::GameObject* go = m->CreateLayerByName("RNeedTokenLayer"))
          if (auto* l = go->GetComponent<RNeedTokenLayer>()) l->Init(data, refresh);
      return;
    case RedeemBlock::LoginDays:
      Toast::ShowMessage(Format(LanguageManager::TextOr("string_login_days_tip", "Total Hari Login: {0}/{1}!"), {N(c.real), N(c.limit)}),
                         kToastTime);
      return;
    case RedeemBlock::VideosToday:
    case RedeemBlock::VideosTotal:
      if (DialogLayerManager* m = DialogLayerManager::intance.Get())
        if (engine::GameObject* go = m->CreateLayerByName("RNeedADLayer"))
          if (auto* l = go->GetComponent<RNeedADLayer>()) l->Init(data, c.real, c.limit, refresh);
      return;
    case RedeemBlock::None:
      AndroidRedeem::OpenRedeem(data.id, data.sdk_id);
      return;
  }
}

void RedeemLayer::OnClickDollarRedeem() { Toast::ShowMessage(DollarToast(), kToastTime); }

void RedeemLayer::OnClickHistory() { AndroidRedeem::OpenRedeemHistory(); }

void RedeemLayer::OnClickBack() {
  gameObject()->SetActive(false);
  if (LocalDataTool::GetBool(RedeemConfig::kCloseRedeemInter)) {
    // Cleared before the ad is requested, so closing the panel again does not show a second one.
    LocalDataTool::SetBool(RedeemConfig::kCloseRedeemInter, false);
    ADManager::PlayInterAD(ADType::Redeem_B_Inter);
  }
}

// ---------------------------------------------------------------- notices

void RedeemLayer::StartScroll() {
  if (index >= 3) index = 1;
  engine::Transform* line = transform()->Find("Bg/bottom/" + std::to_string(index));
  if (!line || !line->IsRect()) return;
  SetText(line->gameObject()->GetComponent<engine::UIText>(), F_Config::GetOneRedeemInfo());
  auto* rt = static_cast<engine::RectTransform*>(line);
  const auto* strip = line->parent() && line->parent()->IsRect() ? static_cast<engine::RectTransform*>(line->parent()) : nullptr;
  const TickerRun run = UITool::PlanTicker(rt, strip ? strip->RectSize().x : 720.0f, kNoticeSpeed, kNoticeGap);
  engine::Tweens::Kill(line);
  rt->anchoredPosition.x = run.from;
  engine::DOAnchorPosX(rt, run.to, run.seconds).SetEase(engine::Ease::Linear);
  engine::Ref<RedeemLayer> self(this);
  Invoke("StartScroll", [self] {
    if (!self) return;
    self->index += 1;
    self->StartScroll();
  }, std::max(run.nextAfter, kNoticeEvery));
}
