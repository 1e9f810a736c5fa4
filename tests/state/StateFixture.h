// StateFixture: a harness (virtual clock, scripted random, in-memory store, a World) with every state
// hook and event channel empty, plus recorders for what the state services send out.
#pragma once
#include "app/ProcessState.h"
#include "harness/LogCapture.h"
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "harness/Harness.h"
#include "state/GameHooks.h"
#include "state/GameManager.h"
#include "foundation/EventCenter.h"

namespace statetest {

// 2026-01-01 00:00:00 UTC; the UTC+8 day that holds it began 2025-12-31 16:00:00 UTC.
constexpr int64_t kJan1 = 1767225600;
constexpr int64_t kJan1DayStamp = 1767196800;
// 2026-01-01 16:00:00 UTC: the next UTC+8 day begins.
constexpr int64_t kJan1Rollover = kJan1 + 16 * 3600;

// Counts dispatches of one event id on the Default channel.
struct EventCounter {
  int n = 0;
  void On() { ++n; }
  explicit EventCounter(int id) { EventCenter::Get().Add(id, this, &EventCounter::On); }
};

using engine::test::LogCapture;  // log lines for the life of the object

class StateFixture : public ::testing::Test {
 protected:
  StateFixture() : h(kJan1) {
    engine::Log::EnableStderr(false);
    GameManager::SetStage(0);
    GameManager::SetCurrentLife(0);
    GameManager::SetLevelTimes(0);
    GameManager::SetPlayerPowerDisplay(0);
    GameManager::interstitialFc = 2;
  }
  ~StateFixture() override {
    app::ResetProcessState();  // before the world goes: no hook reads this fixture
    engine::Log::EnableStderr(true);
  }

  // Records analytics: plain events as sent, milestones as "AddedGold:<text>" / "AddedMoney:<text>".
  void RecordAnalytics() {
    GameHooks::analytics->SendEvent = [this](const std::string& e) { sent.push_back(e); };
    GameHooks::analytics->AddedGold = [this](const std::string& t) { sent.push_back("AddedGold:" + t); };
    GameHooks::analytics->AddedMoney = [this](const std::string& t) { sent.push_back("AddedMoney:" + t); };
  }
  void SetNow(int64_t unixSeconds) { h.clock->SetUnixSeconds(unixSeconds); }

  engine::test::Harness h;
  std::vector<std::string> sent;
};

}  // namespace statetest
