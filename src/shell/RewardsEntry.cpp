/*
 * Connects the online-box hooks to OnlineBoxController, which each hook looks up again on every
 * call.
 */
#include "shell/RewardsEntry.h"

#include "rewards/OnlineBoxController.h"
#include "state/GameHooks.h"

namespace RewardsEntry {

namespace {
const int kOwner = 0;  // the doors' owner: the rewards folder, for the life of the process
}

void Install() {
  OnlineBoxHooks& d = GameHooks::onlineBox;
  if (!d.owner) d.owner = &kOwner;
  // Each hook is tested by itself, so a build that filled only State still gets the other three,
  // and a second Install changes nothing.
  if (!d.State)
    d.State = [] {
      OnlineBoxController* c = OnlineBoxController::Instance();
      return c ? OnlineBoxState{c->leftTime, c->currentMax, c->IsEnable()} : OnlineBoxState{};
    };
  if (!d.GetOneReward)
    d.GetOneReward = [] {
      if (OnlineBoxController* c = OnlineBoxController::Instance()) c->GetOneReward();
    };
  if (!d.Setup)
    d.Setup = [] {
      if (OnlineBoxController* c = OnlineBoxController::Instance()) c->Setup();
    };
  if (!d.Init)
    d.Init = [] {
      if (OnlineBoxController* c = OnlineBoxController::Instance()) c->Init();
    };
}

}  // namespace RewardsEntry
