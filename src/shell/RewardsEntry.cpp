#include "shell/RewardsEntry.h"

#include "rewards/OnlineBoxController.h"
#include "shell/ShellHooks.h"

namespace RewardsEntry {

void Install() {
  if (!ShellHooks::onlineBox)
    ShellHooks::onlineBox = [] {
      OnlineBoxController* c = OnlineBoxController::Instance();
      return c ? OnlineBoxState{c->leftTime, c->currentMax, c->IsEnable()} : OnlineBoxState{};
    };
  if (!ShellHooks::GetOneReward)
    ShellHooks::GetOneReward = [] {
      if (OnlineBoxController* c = OnlineBoxController::Instance()) c->GetOneReward();
    };
  if (!ShellHooks::OnlineBoxSetup)
    ShellHooks::OnlineBoxSetup = [] {
      if (OnlineBoxController* c = OnlineBoxController::Instance()) c->Setup();
    };
  if (!ShellHooks::OnlineBoxInit)
    ShellHooks::OnlineBoxInit = [] {
      if (OnlineBoxController* c = OnlineBoxController::Instance()) c->Init();
    };
}

}  // namespace RewardsEntry
