// CashoutSdkScreen: the cash-out SDK stand-in's own screens (template content/templates/CashoutSdk.json,
// its own top canvas under the persistent root, over the game and its dialogs).
//
// Pages: Account (the e-wallet number, checked before going on), Confirm, Result (the debit, the payout
// and, when the payout fails, the refund, step by step) and History (the stand-in's history file). A
// cash-out's screens end with one onCloseSDK(success) through CashoutStandin::Closed. Buttons have
// names of their own ("btnSdk..."), so the game's dialog habits never press them by accident.
// Main thread only; Open is called by the stand-in's SDK calls.
#pragma once
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "platform/CashoutStandin.h"

namespace engine {
class Button;
class UIText;
class InputField;
}  // namespace engine

class CashoutSdkScreen : public engine::Component {
 public:
  enum class Page { Account, Confirm, Result, History };
  static constexpr const char* kTemplate = "CashoutSdk";

  // Opens the screens on `page` (`product` for a cash-out; null for the history alone). False (logged)
  // when a screen is already open or the template cannot be made.
  static bool Open(std::shared_ptr<CashoutStandin> sdk, Page page, const CashoutStandin::Product* product);
  // The open screen, or null (the autoplay bot and tests).
  static CashoutSdkScreen* Current();

  // ---- configuration (content) ----
  engine::Ref<engine::GameObject> pageAccount, pageConfirm, pageResult, pageHistory;
  engine::Ref<engine::UIText> lblProduct, lblError, lblConfirm, lblResult, lblHistory;
  engine::Ref<engine::InputField> field;
  engine::Ref<engine::Button> btnNext, btnCancel, btnHistory, btnConfirm, btnBack, btnDone, btnHistoryClose;

  Page page() const { return page_; }
  // The last cash-out's outcome as its result page reports it (true once paid out).
  bool succeeded() const { return success_; }
  // True while the result page waits for the SDK thread or the payout.
  bool working() const { return working_; }

  // ---- button actions ----
  void OnNext();
  void OnCancel();
  void OnShowHistory();
  void OnConfirm();
  void OnBack();
  void OnDone();
  void OnHistoryClose();

  void Configure(const nlohmann::json& j, engine::ContentContext& ctx) override;
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  // "30.000": the SDK's own grouping of whole numbers.
  static std::string Group(int64_t n);

 private:
  void Show(Page p);
  void FillHistory();
  void Finish(bool success);
  void Payout();
  void Refund();

  std::shared_ptr<CashoutStandin> sdk_;
  const CashoutStandin::Product* product_ = nullptr;
  std::string account_;
  std::string transId_;
  Page page_ = Page::Account;
  bool historyOnly_ = false;
  bool working_ = false;
  bool success_ = false;
  bool closed_ = false;
  int refundTries_ = 0;
  static constexpr int kRefundTries = 3;
  static constexpr double kRefundRetrySeconds = 2.0;
};
