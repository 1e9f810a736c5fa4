#include "app/autoplay/CashoutPlay.h"

#include "app/autoplay/Autoplay.h"

#include <cmath>
#include <set>
#include <string>

#include "cashout/RedeemConfig.h"
#include "cashout/RedeemLayer.h"
#include "cashout/RedeemLedger.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/time/Clock.h"
#include "engine/scene/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "gameplay/BalanceBox.h"
#include "gameplay/GamePlayManager.h"
#include "platform/CashoutSdkScreen.h"
#include "platform/CashoutStandin.h"
#include "platform/StandinVideo.h"
#include "shell/GeneralFunction.h"
#include "shell/MainMenu.h"
#include "state/GCache.h"
#include "state/GameManager.h"
#include "state/PlayerInfo.h"
#include "ui/DialogLayerManager.h"

namespace autoplay {

namespace {

// static: the built-in player's cash-out steps; cleared by CashoutPlay::Reset at Install
size_t g_historyAtStart = 0;
std::set<std::string> g_paidAtStart;  // transactions already paid before this run (a past run's open payout is not)
double g_lastVisit = -1e9;         // the panel was last opened by the bot at this time
bool g_tappedThisVisit = false;    // a tier was tapped since the panel opened
engine::Ref<engine::GameObject> g_videoDialog;  // the prerequisite dialog whose video was asked for
constexpr double kLookEvery = 90;  // seconds between looks at the panel for its videos

// A cash-out in progress: the tier tapped and the player's figures at that moment (tokens before the
// debit). The confirmation dialog opens only on a payout that went through, so seeing it confirms it.
struct Tapped {
  int tier = 0;
  int rupiah = 0;
  int64_t time = 0;
  int videos = 0, level = 0, tokens = 0;
};
// static: the built-in player's cash-out bookkeeping (one per process); cleared when it is installed
Tapped g_pending;
nlohmann::json g_paid = nlohmann::json::array();  // this run's confirmed cash-outs

// busyUntil belongs to the caller and moves only when the tap was made. Step does not hold itself
// back by it, so the caller has to.
bool Press(engine::Transform* t, double now, double& busyUntil, double cooldown = 0.5) {
  engine::Button* b = t ? t->gameObject()->GetComponent<engine::Button>() : nullptr;
  if (!ButtonReachable(b)) return false;
  engine::Input::InjectTapCanvas(CentreOf(b->transform()));
  busyUntil = now + cooldown;
  return true;
}

// Null both for a dialog that isn't there and for one that is hidden, so callers need a single
// test.
engine::Transform* OpenDialog(const char* name) {
  DialogLayerManager* m = DialogLayerManager::intance.Get();
  engine::Transform* t = m ? m->transform()->Find(name) : nullptr;
  return t && t->gameObject()->activeInHierarchy() ? t : nullptr;
}

bool DriveSdk(CashoutSdkScreen* s, double now, double& busyUntil) {
  using Page = CashoutSdkScreen::Page;
  switch (s->page()) {
    case Page::Account:
      // Only an empty field is filled, so further calls on this page do not type again.
      if (s->field && s->field->text().empty()) s->field->SetText(CashoutPlay::kTestAccount);
      Press(s->btnNext ? s->btnNext->transform() : nullptr, now, busyUntil);
      break;
    case Page::Confirm:
      Press(s->btnConfirm ? s->btnConfirm->transform() : nullptr, now, busyUntil);
      break;
    case Page::Result:
      // While the payment is working nothing is tapped, yet the call returns true and the bot
      // keeps waiting here.
      if (!s->working()) Press(s->btnDone ? s->btnDone->transform() : nullptr, now, busyUntil);
      break;
    case Page::History:
      Press(s->btnHistoryClose ? s->btnHistoryClose->transform() : nullptr, now, busyUntil);
      break;
  }
  return true;  // its screen covers everything: nothing else is pressed meanwhile
}

bool AnswerPrerequisite(bool watchAds, double now, double& busyUntil) {
  for (const char* name : {"RNeedTokenLayer", "RNeedADLayer"}) {
    engine::Transform* d = OpenDialog(name);
    if (!d) continue;
    engine::Transform* offer = d->Find("Bg/ad_enable");
    // The dialog object is the memory: its video is asked for once, and a different dialog gets
    // its own try.
    const bool asked = g_videoDialog.Get() == d->gameObject();
    if (watchAds && !asked && offer && offer->gameObject()->activeInHierarchy() &&
        Press(d->Find("Bg/ad_enable/btn_ad"), now, busyUntil, 1.0)) {
      // A tap at 100.0 sets busyUntil to 101.0, so the wait below lasts until 104.0 unless another
      // tap moves it; a dialog still open then is closed.
      g_videoDialog = d->gameObject();
      return true;
    }
    // No videos, none left, or the video did not come: close it.
    if (asked && now < busyUntil + 3.0) return true;
    // False when neither button can be tapped; Step then goes on to the screens underneath.
    return Press(d->Find("Bg/btn_close"), now, busyUntil) || Press(d->Find("Bg/btn_cool"), now, busyUntil);
  }
  return false;
}

bool PointerShows() {
  if (MainMenu* m = MainMenu::intance.Get())
    if (m->redeemGuide && m->redeemGuide->gameObject()->activeInHierarchy()) return true;
  if (GeneralFunction* g = GeneralFunction::intance.Get())
    if (g->redeemGuide && g->redeemGuide->gameObject()->activeInHierarchy()) return true;
  return false;
}

}  // namespace

void CashoutPlay::Begin() {
  const auto before = CashoutHistory(CashoutStandin::HistoryFile()).Entries();
  g_historyAtStart = before.size();
  g_paidAtStart.clear();
  for (const auto& e : before)
    if (e.status == "paid") g_paidAtStart.insert(e.trans_id);
  g_lastVisit = -1e9;
  g_tappedThisVisit = false;
  g_videoDialog.Reset();
  g_pending = {};
  g_paid = nlohmann::json::array();
}

bool CashoutPlay::Step(double now, bool watchAds, double& busyUntil) {
  if (CashoutSdkScreen* s = CashoutSdkScreen::Current()) return DriveSdk(s, now, busyUntil);
  if (StandinVideo::IsShowing()) return false;
  if (engine::Transform* tips = OpenDialog("RedeemTipsLayer")) {
    if (g_pending.tier) {
      g_paid.push_back({{"tier", g_pending.tier}, {"rupiah", g_pending.rupiah}, {"time", g_pending.time},
                        {"videos", g_pending.videos}, {"level", g_pending.level}, {"tokens", g_pending.tokens}});
      g_pending = {};
    }
    return Press(tips->Find("Bg/Btn_Ok"), now, busyUntil);
  }
  if (AnswerPrerequisite(watchAds, now, busyUntil)) return true;

  RedeemLayer* panel = RedeemLayer::instance.Get();
  if (panel && panel->gameObject()->activeInHierarchy()) {
    // The tier on offer, tapped when the tap can lead somewhere: the cash-out, or a prerequisite dialog.
    const int tier = RedeemConfig::Offered();
    const RedeemBlock block = RedeemConfig::Check(tier).block;
    const bool useful = block == RedeemBlock::None || block == RedeemBlock::Tokens ||
                        block == RedeemBlock::VideosToday || block == RedeemBlock::VideosTotal;
    if (!g_tappedThisVisit && tier && useful) {
      g_tappedThisVisit = true;
      g_pending = {};
      for (const RedeemBean& b : RedeemConfig::GetConfig())
        if (b.id == tier)
          g_pending = {tier, b.in_amount, engine::Clock::UnixSeconds(), GCache::GetTotalAds(), GameManager::Level(),
                       GameManager::Gold()};
      return Press(panel->RowOf(tier) ? panel->RowOf(tier)->Find("btn_redeem") : nullptr, now, busyUntil, 1.0);
    }
    return Press(panel->transform()->Find("Bg/btn_back"), now, busyUntil);
  }

  const bool look = watchAds && now - g_lastVisit > kLookEvery;
  if (MainMenu* m = MainMenu::intance.Get(); m && (PointerShows() || look)) {
    if (Press(m->transform()->Find("BaseScreen/Btns/redeem_btn"), now, busyUntil, 1.0)) {
      g_lastVisit = now;
      g_tappedThisVisit = false;
      return true;
    }
    return false;
  }
  // In play: go home between levels (nothing in the balance box, no tutorial) to cash out.
  GamePlayManager* gm = GamePlayManager::instance.Get();
  if (gm && PointerShows() && GameManager::GetGuideStatusByStage(4) && BalanceBox::inboxGolds() == 0 &&
      BalanceBox::inboxMoneys() <= 0 && !GameManager::isGameOver)
    return Press(gm->btnHome ? gm->btnHome->transform() : nullptr, now, busyUntil, 1.5);
  return false;
}

nlohmann::json CashoutPlay::Report() {
  const auto entries = CashoutHistory(CashoutStandin::HistoryFile()).Entries();
  int cashouts = 0;
  int64_t rupiah = 0, tokens = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    const auto& e = entries[i];
    // Paid in this run: its own cash-outs, and a payout a past run left open that this one's start ended.
    if (e.status == "paid" && !g_paidAtStart.count(e.trans_id)) {
      ++cashouts;
      rupiah += e.rupiah;
    }
    if (i < g_historyAtStart) continue;  // debited by a past run, counted in its report
    if (auto l = RedeemLedger::Find(e.trans_id); l && l->paid && l->currency == "token") tokens += l->units - l->returned;
  }
  const RedeemConfig::Block next = RedeemConfig::NextTierBlock();
  return {{"cashouts", cashouts},
          {"rupiah_paid", rupiah},
          {"tokens_debited", tokens},
          {"cashout_list", g_paid},
          {"next_tier", next.tier},
          {"next_tier_blocked_by", next.condition},
          {"videos_total", GCache::GetTotalAds()},
          {"videos_today", GCache::GetDailyAds()},
          {"login_days", PlayerInfo::UserLoginDays()}};
}

}  // namespace autoplay
