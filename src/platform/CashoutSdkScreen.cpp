#include "platform/CashoutSdkScreen.h"

#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/core/Texts.h"
#include "engine/core/World.h"
#include "engine/scene/UIText.h"
#include "engine/time/Clock.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "platform/StandinHost.h"

VOSTREL_COMPONENT(CashoutSdkScreen, "CashoutSdkScreen");

namespace {
// static: a weak handle to the one live object; it reads null once the object is gone
engine::Ref<CashoutSdkScreen> g_current;

void SetText(engine::UIText* t, const std::string& s) {
  if (t) t->text = s;
}
void SetShown(engine::Button* b, bool on) {
  if (b) b->gameObject()->SetActive(on);
}
}  // namespace

std::string CashoutSdkScreen::Group(int64_t n) {
  std::string digits = std::to_string(n < 0 ? -n : n);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += engine::Texts::ThousandsSeparator();
    out += digits[i];
  }
  return n < 0 ? "-" + out : out;
}

bool CashoutSdkScreen::Open(std::shared_ptr<CashoutStandin> sdk, Page page, const CashoutStandin::Product* product) {
  if (Current()) {
    engine::Log::Warn("cash-out stand-in: its screen is already open");
    return false;
  }
  if (!engine::World::Exists()) return false;
  engine::GameObject* go = engine::Instantiate(kTemplate, engine::World::Get().PersistentRoot());
  CashoutSdkScreen* s = go ? go->GetComponent<CashoutSdkScreen>() : nullptr;
  if (!s) {
    engine::Log::Error("cash-out stand-in: template CashoutSdk cannot be made; no screen");
    if (go) engine::Destroy(go);
    return false;
  }
  g_current = s;
  s->sdk_ = std::move(sdk);
  s->product_ = product;
  s->historyOnly_ = page == Page::History;
  if (product)
    SetText(s->lblProduct.Get(), engine::Texts::Fill(engine::Texts::Get("string_sdk_product", "Tukar {0} token dengan Rp {1}"),
                                      {Group(product->tokens), Group(product->rupiah)}));
  s->Show(page);
  return true;
}

CashoutSdkScreen* CashoutSdkScreen::Current() {
  CashoutSdkScreen* s = g_current.Get();
  // A finished screen counts as gone even while its object still exists, so it does not block the
  // next Open.
  return s && !s->closed_ ? s : nullptr;
}

void CashoutSdkScreen::Configure(const nlohmann::json& j, engine::ContentContext& ctx) {
  ctx.BindObject(j, "pageAccount", pageAccount);
  ctx.BindObject(j, "pageConfirm", pageConfirm);
  ctx.BindObject(j, "pageResult", pageResult);
  ctx.BindObject(j, "pageHistory", pageHistory);
  ctx.BindComponent(j, "lblProduct", lblProduct);
  ctx.BindComponent(j, "lblError", lblError);
  ctx.BindComponent(j, "lblConfirm", lblConfirm);
  ctx.BindComponent(j, "lblResult", lblResult);
  ctx.BindComponent(j, "lblHistory", lblHistory);
  ctx.BindComponent(j, "field", field);
  ctx.BindComponent(j, "btnNext", btnNext);
  ctx.BindComponent(j, "btnCancel", btnCancel);
  ctx.BindComponent(j, "btnHistory", btnHistory);
  ctx.BindComponent(j, "btnConfirm", btnConfirm);
  ctx.BindComponent(j, "btnBack", btnBack);
  ctx.BindComponent(j, "btnDone", btnDone);
  ctx.BindComponent(j, "btnHistoryClose", btnHistoryClose);
}

void CashoutSdkScreen::Awake() {
  // The listeners capture this Ref and not the bare pointer, and test closed_ as well, so a click
  // that arrives after Finish or destruction does nothing.
  engine::Ref<CashoutSdkScreen> self(this);
  auto bind = [&](engine::Ref<engine::Button>& b, void (CashoutSdkScreen::*fn)()) {
    if (engine::Button* button = b.Get())
      button->onClick.AddListener([self, fn] {
        if (CashoutSdkScreen* s = self.Get(); s && !s->closed_) (s->*fn)();
      });
  };
  bind(btnNext, &CashoutSdkScreen::OnNext);
  bind(btnCancel, &CashoutSdkScreen::OnCancel);
  bind(btnHistory, &CashoutSdkScreen::OnShowHistory);
  bind(btnConfirm, &CashoutSdkScreen::OnConfirm);
  bind(btnBack, &CashoutSdkScreen::OnBack);
  bind(btnDone, &CashoutSdkScreen::OnDone);
  bind(btnHistoryClose, &CashoutSdkScreen::OnHistoryClose);
}

void CashoutSdkScreen::Update() {
  // The answers to BeginDebit and BeginRefund run inside this call, so their callbacks may touch
  // the labels and buttons directly.
  if (sdk_) sdk_->DrainAnswers();
}

void CashoutSdkScreen::OnDestroy() {
  // Gone while a cash-out was still open (the game quit): the SDK reports the close as a failure.
  if (!closed_ && sdk_ && !historyOnly_) sdk_->Closed(false);
  closed_ = true;
}

void CashoutSdkScreen::Show(Page p) {
  page_ = p;
  if (pageAccount) pageAccount->SetActive(p == Page::Account);
  if (pageConfirm) pageConfirm->SetActive(p == Page::Confirm);
  if (pageResult) pageResult->SetActive(p == Page::Result);
  if (pageHistory) pageHistory->SetActive(p == Page::History);
  // The file is read again at each showing, so steps written since the last visit appear.
  if (p == Page::History) FillHistory();
}

void CashoutSdkScreen::FillHistory() {
  if (!sdk_) return;
  const auto entries = sdk_->History().Entries();
  std::string text;
  auto label = [](const std::string& status) -> std::string {
    if (status == "paid") return engine::Texts::Get("string_sdk_status_paid", "Pembayaran uji tercatat");
    if (status == "refunded") return engine::Texts::Get("string_sdk_status_refunded", "Gagal, token dikembalikan");
    if (status == "refund_refused") return engine::Texts::Get("string_sdk_status_refund_refused", "Gagal, hubungi dukungan");
    if (status == "refused") return engine::Texts::Get("string_sdk_status_refused", "Ditolak");
    return engine::Texts::Get("string_sdk_status_pending", "Diproses");
  };
  // The newest eight, newest first.
  int shown = 0;
  for (auto it = entries.rbegin(); it != entries.rend() && shown < 8; ++it, ++shown)
    text += engine::Texts::Fill(engine::Texts::Get("string_sdk_history_line", "Rp {0} ke {1} - {2}"), {Group(it->rupiah), it->account, label(it->status)}) +
            "\n" + it->trans_id + "\n";
  if (text.empty()) text = engine::Texts::Get("string_sdk_history_empty", "Belum ada penarikan.");
  SetText(lblHistory.Get(), text);
}

void CashoutSdkScreen::OnNext() {
  const std::string a = field ? field->text() : std::string();
  if (!CashoutStandin::ValidAccount(a)) {
    SetText(lblError.Get(), engine::Texts::Get("string_sdk_bad_number", "Nomor harus 10-13 angka dan diawali 08"));
    return;
  }
  account_ = a;
  SetText(lblError.Get(), "");
  if (product_)
    SetText(lblConfirm.Get(), engine::Texts::Fill(engine::Texts::Get("string_sdk_confirm", "Tukar {0} token dengan Rp {1}?\nE-wallet: {2}"),
                                   {Group(product_->tokens), Group(product_->rupiah), CashoutHistory::Mask(a)}));
  Show(Page::Confirm);
}

void CashoutSdkScreen::OnCancel() { Finish(false); }

void CashoutSdkScreen::OnShowHistory() { Show(Page::History); }

void CashoutSdkScreen::OnBack() { Show(Page::Account); }

void CashoutSdkScreen::OnConfirm() {
  if (!sdk_ || !product_ || working_) return;
  working_ = true;
  SetShown(btnDone.Get(), false);
  SetText(lblResult.Get(), engine::Texts::Get("string_sdk_processing", "Memproses..."));
  Show(Page::Result);
  engine::Ref<CashoutSdkScreen> self(this);
  sdk_->BeginDebit(*product_, account_, [self](bool debited, const std::string& id) {
    CashoutSdkScreen* s = self.Get();
    if (!s) return;
    s->transId_ = id;
    if (!debited) {
      s->working_ = false;
      s->success_ = false;
      SetText(s->lblResult.Get(), engine::Texts::Get("string_sdk_short", "Saldo token tidak cukup.\nPenarikan dibatalkan."));
      SetShown(s->btnDone.Get(), true);
      return;
    }
    SetText(s->lblResult.Get(),
            engine::Texts::Fill(engine::Texts::Get("string_sdk_sending", "Pembayaran uji Rp {0}..."), {Group(s->product_->rupiah)}));
    StandinHost::After(s->sdk_->knobs().payout_seconds, [self] {
      if (CashoutSdkScreen* t = self.Get()) t->Payout();
    });
  });
}

void CashoutSdkScreen::Payout() {
  engine::Ref<CashoutSdkScreen> self(this);
  if (!sdk_->PayoutFails()) {
    sdk_->History().Append({transId_, product_->sdk_id, product_->rupiah, product_->tokens,
                            CashoutHistory::Mask(account_), "paid", engine::Clock::UnixSeconds()});
    working_ = false;
    success_ = true;
    SetText(lblResult.Get(), engine::Texts::Fill(engine::Texts::Get("string_sdk_done", "Pembayaran uji tercatat: Rp {0} untuk {1}.\nTidak ada uang yang dikirim."),
                                {Group(product_->rupiah), CashoutHistory::Mask(account_)}));
    SetShown(btnDone.Get(), true);
    return;
  }
  SetText(lblResult.Get(), engine::Texts::Get("string_sdk_failed_returning", "Pembayaran gagal.\nMengembalikan token..."));
  Refund();
}

void CashoutSdkScreen::Refund() {
  engine::Ref<CashoutSdkScreen> self(this);
  ++refundTries_;
  sdk_->BeginRefund(transId_, *product_, [self](bool refunded) {
    CashoutSdkScreen* s = self.Get();
    if (!s) return;
    // A refused refund changed nothing (the game was busy, say): ask again with the same id, which the
    // game's ledger answers once only.
    if (!refunded && s->refundTries_ < kRefundTries) {
      StandinHost::After(kRefundRetrySeconds, [self] {
        if (CashoutSdkScreen* t = self.Get()) t->Refund();
      });
      return;
    }
    s->working_ = false;
    s->success_ = false;
    SetText(s->lblResult.Get(),
            refunded ? engine::Texts::Get("string_sdk_failed_returned", "Pembayaran gagal.\nToken sudah dikembalikan.")
                     : engine::Texts::Get("string_sdk_refund_refused", "Pembayaran gagal.\nPengembalian ditolak, hubungi dukungan."));
    SetShown(s->btnDone.Get(), true);
  });
}

void CashoutSdkScreen::OnDone() {
  if (working_) return;
  Finish(success_);
}

void CashoutSdkScreen::OnHistoryClose() {
  // Opened on its own, the history is the whole visit and closing it ends the SDK call with false,
  // as nothing was paid out. Reached from the Account page, it leads back there.
  if (historyOnly_) {
    Finish(false);
    return;
  }
  Show(Page::Account);
}

void CashoutSdkScreen::Finish(bool success) {
  if (closed_) return;
  // Set before the object is destroyed, so that OnDestroy does not report a second close.
  closed_ = true;
  if (sdk_) sdk_->Closed(success);
  engine::Destroy(gameObject());
}
