// CashoutWorld: a harness world for the cash-out suites.
//
// - The game's content with stand-in scenes (energytest::StandInContent) and the real Shell template
//   made persistent, so the cash-out panel, the dialog root and the toast are the game's own.
// - A brand-new player of RedeemNew group "A" (organic), pointer input, the text table loaded, every
//   hook and event channel empty, analytics events recorded, a main-thread queue for the SDK handler.
// - RecordingCashoutSdk: the cash-out SDK as a recorder of the bridge's calls.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ads/ADManager.h"
#include "cashout/AndroidRedeem.h"
#include "cashout/RedeemConfig.h"
#include "cashout/RedeemLayer.h"
#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/scene/Screen.h"
#include "engine/scene/UIImage.h"
#include "engine/scene/UIText.h"
#include "engine/store/PlayerPrefs.h"
#include "engine/ui/EventSystem.h"
#include "foundation/EventCenter.h"
#include "foundation/EventConst.h"
#include "foundation/MainThread.h"
#include "harness/Harness.h"
#include "native/Platform.h"
#include "platform/CashoutSdk.h"
#include "state/EnergyFixture.h"
#include "state/GCache.h"
#include "state/GameHooks.h"
#include "state/GameManager.h"
#include "state/LocalDataTool.h"
#include "state/PlayerInfo.h"
#include "ui/DialogLayerManager.h"
#include "ui/LanguageManager.h"
#include "ui/Toast.h"
#include "engine/ui/Button.h"

namespace cashouttest {

constexpr int64_t kNow = 1767225600;  // 2026-01-01 00:00 UTC, 08:00 in UTC+8

struct RecordingCashoutSdk : CashoutSdk {
  std::vector<std::string> calls;
  std::shared_ptr<CashoutSdkHandler> handler;
  void init(const std::string& key, const std::string&, std::shared_ptr<CashoutSdkHandler> h) override {
    calls.push_back("init " + key);
    handler = std::move(h);
  }
  void setDebug(bool d) override { calls.push_back(std::string("setDebug ") + (d ? "true" : "false")); }
  void setMode(const std::string& m) override { calls.push_back("setMode " + m); }
  void startCoupon(const std::string& t) override { calls.push_back("startCoupon " + t); }
  void startCouponToTarget(const std::string& id) override { calls.push_back("startCouponToTarget " + id); }
  void startCouponToHistory() override { calls.push_back("startCouponToHistory"); }
  void queryCoupon(const std::string& id) override { calls.push_back("queryCoupon " + id); }
};

// Counts UpdateRedeem.
struct RedeemEvents {
  int n = 0;
  void On() { ++n; }
};

class CashoutWorld : public ::testing::Test {
 protected:
  CashoutWorld() : h(kNow) {
    engine::Log::EnableStderr(false);
    engine::Log::SetSink([this](engine::LogLevel, const std::string& l) { logLines.push_back(l); });
    GameHooks::ClearAll();
    EventCenter::ClearData();
    ADManager::ResetForTests();
    AndroidRedeem::ResetForTests();
    Platform::ClearSinks();
    Platform::AddEventSink([this](const std::string& e) { events.push_back(e); });
    GameHooks::analytics->SendEvent = &Platform::SendEvent;
    sdk = std::make_shared<RecordingCashoutSdk>();
    CashoutSdk::Install(sdk);
    LanguageManager::Instance()->Setup();
    Group("A");
    GCache::SetIsOrganic(true);
    PlayerInfo::SetUserLoginDays(1);
    engine::Screen::Reset();
    engine::Input::Install(*h.world);
    engine::EventSystem::Install(*h.world);
    engine::GameObject* mt = engine::GameObject::Create("MainThread", nullptr, true);
    mt->AddComponent<MainThread>();
    engine::DontDestroyOnLoad(mt);
    shell = engine::Instantiate("Shell");
    EXPECT_NE(shell, nullptr);
    EXPECT_TRUE(h.world->LoadSceneNow("HomeScene"));
    EventCenter::Get(GameElement::Default).Add(EventConst::UpdateRedeem, &redeemEvents, &RedeemEvents::On);
    h.Step();
  }
  ~CashoutWorld() override {
    h.world.reset();
    engine::Input::Reset();
    engine::EventSystem::Reset();
    CashoutSdk::Install(nullptr);
    GameHooks::ClearAll();
    EventCenter::ClearData();
    ADManager::ResetForTests();
    AndroidRedeem::ResetForTests();
    Platform::ClearSinks();
    engine::Log::SetSink(nullptr);
    engine::Log::EnableStderr(true);
  }

  static void Group(const std::string& g) { LocalDataTool::SetString("AB_RedeemNew", g); }
  // Videos today and over the lifetime (the lifetime at least today's).
  static void Videos(int today, int lifetime = -1) {
    GCache::AddDailyAds(today);
    if (lifetime >= 0) engine::PlayerPrefs::SetInt("total_ads", lifetime);
  }
  static void Gold(int g) { GameManager::SetGold(g); }

  // The shell's cash-out panel, opened (OnEnable refreshes it).
  RedeemLayer* OpenPanel() {
    engine::Transform* t = shell->transform()->Find("RedeemLayer");
    EXPECT_NE(t, nullptr);
    t->gameObject()->SetActive(true);
    h.Step();
    return RedeemLayer::instance.Get();
  }
  // A text under a row of tier `id`, or "hidden" when the object is off.
  std::string RowText(int id, const std::string& path) {
    RedeemLayer* p = RedeemLayer::instance.Get();
    engine::Transform* row = p ? p->RowOf(id) : nullptr;
    if (!row) return "no row";
    engine::Transform* t = row->Find(path);
    if (!t || !t->gameObject()->activeInHierarchy()) return "hidden";
    auto* text = t->gameObject()->GetComponent<engine::UIText>();
    return text ? text->text : "shown";
  }
  bool RowShows(int id, const std::string& path) { return RowText(id, path) != "hidden" && RowText(id, path) != "no row"; }
  // Taps the centre of `t` (two frames), as a player who looked first: a dialog's buttons ignore the
  // taps of the moment they appear.
  void TapOn(engine::Transform* t) {
    ASSERT_NE(t, nullptr);
    h.StepSeconds(engine::Button::kAppearGuard);
    engine::Vec2 c[4];
    static_cast<engine::RectTransform*>(t)->GetWorldCorners(c);
    engine::Input::InjectTapCanvas((c[0] + c[2]) * 0.5f);
    h.Step(2);
  }
  void TapRow(int id) {
    RedeemLayer* p = RedeemLayer::instance.Get();
    ASSERT_TRUE(p && p->RowOf(id)) << "tier " << id << " has no row";
    TapOn(p->RowOf(id)->Find("btn_redeem"));
  }
  engine::GameObject* OpenDialog(const std::string& name) const {
    DialogLayerManager* d = DialogLayerManager::intance.Get();
    if (!d) return nullptr;
    for (engine::Transform* c : d->transform()->children())
      if (c->gameObject()->name() == name && !c->gameObject()->IsDestroyed() && c->gameObject()->activeSelf())
        return c->gameObject();
    return nullptr;
  }
  std::string ToastShown() { return Toast::instance ? Toast::instance->Current() : ""; }
  bool Sent(const std::string& e) const { return std::find(events.begin(), events.end(), e) != events.end(); }

  energytest::StandInContent content;
  engine::test::Harness h;
  std::shared_ptr<RecordingCashoutSdk> sdk;
  engine::GameObject* shell = nullptr;
  RedeemEvents redeemEvents;
  std::vector<std::string> events;
  std::vector<std::string> logLines;
};

}  // namespace cashouttest
