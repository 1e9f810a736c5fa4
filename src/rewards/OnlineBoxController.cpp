// OnlineBoxController: countdown, roll and refresh of the online reward box.
#include "rewards/OnlineBoxController.h"

#include "backend/ABTestManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "foundation/EventCenter.h"
#include "foundation/EventConst.h"
#include "foundation/GameTools.h"
#include "rewards/OnlineRewardLayer.h"
#include "state/G_Configs.h"
#include "state/GCache.h"
#include "ui/DialogLayerManager.h"

void OnlineBoxController::Init() {
  // Other groups leave before Restart, so they get neither a countdown nor a tick.
  if (ABTestManager::GetAB(ABType::Sign) != "B") return;
  Restart();
  // A second Init (a relaunch of the loading scene) restarts the one tick rather than adding another.
  CancelInvoke("ReduceTime");
  engine::Ref<OnlineBoxController> self(this);
  InvokeRepeating("ReduceTime", [self] {
    if (OnlineBoxController* c = self.Get()) c->ReduceTime();
  }, 0, 1);
}

void OnlineBoxController::Restart() {
  dailyBoxCount = GCache::DailyOnlineBoxCount();
  day_ = GameTools::GetTimeStampStart();
  leftTime = currentMax = (dailyBoxCount + 1) * G_Configs::OnlineBoxTime;
}

void OnlineBoxController::ReduceTime() {
  if (day_ != GameTools::GetTimeStampStart()) Restart();  // the day changed in play: today's boxes reopen
  if (leftTime > 0) --leftTime;
  EventCenter::Get().Dispatch(EventConst::UpdateOnlineBox);
}

// Uses the count copied by the last Restart, not the stored one.
bool OnlineBoxController::IsEnable() const { return dailyBoxCount < G_Configs::OnlineBoxCount; }

OnlineBoxReward OnlineBoxController::RollReward(int d, int t, const std::function<int(int, int)>& draw) {
  OnlineBoxReward r;
  if (d < kDailyFragmentCap && t < G_Configs::OnlineBoxReward) {
    const int c = draw(5, 10);
    // Trims the draw to the daily room, then to the lifetime room. With d = 46 and a draw of 8, x
    // becomes 4; if the lifetime room is only 2, sp becomes 2.
    const int x = d + c > kDailyFragmentCap ? kDailyFragmentCap - d : c;
    r.sp = t + x > G_Configs::OnlineBoxReward ? G_Configs::OnlineBoxReward - t : x;
  }
  // A box with fragments pays 500 to 1000 gold, one without pays 5000 to 10000. This draw follows
  // the fragment draw, an order that a scripted `draw` has to match.
  r.gold = 100 * (r.sp > 0 ? draw(5, 10) : draw(50, 100));
  return r;
}

void OnlineBoxController::GetOneReward() {
  DialogLayerManager* m = DialogLayerManager::intance.Get();
  engine::GameObject* go = m ? m->CreateLayerByName("OnlineRewardLayer") : nullptr;
  auto* layer = go ? go->GetComponent<OnlineRewardLayer>() : nullptr;
  if (!layer) {
    engine::Log::Error("OnlineBoxController: no OnlineRewardLayer to open");
    return;
  }
  // -1 in both fields means not rolled yet. Closing and reopening the dialog therefore shows the
  // same reward instead of a new roll.
  if (gold == -1 && sp == -1) {
    const OnlineBoxReward r = RollReward(GCache::DailyOnlineBoxReward(), GCache::TotalOnlineBoxReward(),
                                         [](int lo, int hi) { return GameTools::GetRandomByTween(lo, hi); });
    gold = r.gold;
    sp = r.sp;
  }
  layer->Init(gold, sp);
}

// The claim must already be counted, because Restart takes the length of the next wait from the
// stored count.
void OnlineBoxController::ClearReward() {
  gold = -1;
  sp = -1;
  Restart();
  EventCenter::Get().Dispatch(EventConst::UpdateOnlineBox);
}
