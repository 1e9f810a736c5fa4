// RewardsEntry: opens the online-box doors (GameHooks::onlineBox) on the rewards folder's controller.
//
// The loading scene calls Install() once at start-up, before it sets the online box up. Doors a test (or
// another build) filled already are kept. Main thread only.
#pragma once

namespace RewardsEntry {
void Install();
}
