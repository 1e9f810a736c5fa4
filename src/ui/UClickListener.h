// UClickListener: a tap listener that tells single taps from double taps, added to any UI object by code.
//
// With only `clickCallback` set, a tap within 0.3 s of real time after the last counted tap is ignored
// (a debounce), so a nervous double tap opens a dialog once. With a `doubleCallback` set, single taps
// never reach `clickCallback`: two taps at most 0.2 s apart call `doubleCallback` once; a slower second
// tap starts a new pair. Both handlers get the listener's object and `mData`. The object needs a raycast
// target (an Image or Text) for taps to reach it. Main thread only.
#pragma once
#include <functional>

#include "engine/core/Component.h"
#include "engine/ui/PointerEvents.h"

class UClickListener : public engine::Component, public engine::IPointerClickHandler {
 public:
  using Handler = std::function<void(engine::GameObject* go, int data)>;

  static constexpr float kGapime = 0.3f;           // single-tap debounce, real seconds
  static constexpr float kDuobleClickTime = 0.2f;  // double-tap window, real seconds

  Handler clickCallback;
  Handler doubleCallback;
  int mData = -1;                 // handed to the handlers
  float mLastClickTime = -1000;   // real time of the last counted tap (long ago: the first tap counts)
  int mClickCount = 0;

  // Screens: the object's listener, added when it has none; the forms with `data` set mData.
  static UClickListener* Get(engine::GameObject* go);
  static UClickListener* Get(engine::GameObject* go, int data);
  static UClickListener* Get(engine::Component* c);
  static UClickListener* Get(engine::Component* c, int data);

  void OnPointerClick(engine::PointerEventData& e) override;
  // A tap at real time `now` (the event system's taps come through here).
  void OnTap(float now);
  void OnDestroy() override;
};
