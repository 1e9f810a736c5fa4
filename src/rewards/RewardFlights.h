// RewardFlights: the rewards folder's way to the top bar's icon flights (the shell's BalancePanel).
//
// The dialogs of this folder pay through Fly(): icons of the kind fly from `from` to the top bar and
// `land` runs when the first one arrives. Without a top bar (a scene without the shell, a test without
// one) `land` runs at once, so a reward is never lost for want of an animation. Main thread only.
#pragma once
#include <functional>

namespace engine {
class Transform;
}

namespace RewardFlights {
enum class Kind { Gold, Money, Fragment };
void Fly(Kind kind, engine::Transform* from, int min, int max, std::function<void()> land);
}  // namespace RewardFlights
