/*
 * Turns pointer clicks into debounced single taps or into double taps, depending on whether
 * doubleCallback is set. Get finds or adds the listener on an object, and OnPointerClick feeds
 * each click to OnTap with the real time. Both modes share mLastClickTime.
 */
#include "ui/UClickListener.h"

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

VOSTREL_COMPONENT(UClickListener, "UClickListener");

UClickListener* UClickListener::Get(engine::GameObject* go) {
  if (!go) return nullptr;
  if (auto* l = go->GetComponent<UClickListener>()) return l;
  return go->AddComponent<UClickListener>();
}

UClickListener* UClickListener::Get(engine::GameObject* go, int data) {
  UClickListener* l = Get(go);
  if (l) l->mData = data;
  return l;
}

UClickListener* UClickListener::Get(engine::Component* c) { return c ? Get(c->gameObject()) : nullptr; }

UClickListener* UClickListener::Get(engine::Component* c, int data) {
  return c ? Get(c->gameObject(), data) : nullptr;
}

void UClickListener::OnPointerClick(engine::PointerEventData&) {
  OnTap(static_cast<float>(engine::Time::realtimeSinceStartup()));
}

void UClickListener::OnTap(float now) {
  if (!doubleCallback) {
    // An ignored tap does not move mLastClickTime: of taps at 1.0, 1.2 and 1.35 s, the first and
    // third count.
    if (now - mLastClickTime <= kGapime) return;
    mLastClickTime = now;
    if (clickCallback) {
      auto cb = clickCallback;  // the handler may replace itself or destroy the object
      cb(gameObject(), mData);
    }
    return;
  }
  ++mClickCount;
  const float d = now - mLastClickTime;
  // Taps at 1.0, 1.5 and 1.6 s: the second restarts the pair, and the third completes it.
  if (d > kDuobleClickTime && mClickCount == 2) {
    mClickCount = 1;  // too slow: this tap starts a new pair
  } else if (mClickCount > 1) {
    if (d <= kDuobleClickTime) {
      auto cb = doubleCallback;
      cb(gameObject(), mData);
    }
    mClickCount = 0;
  }
  mLastClickTime = now;
}

void UClickListener::OnDestroy() { clickCallback = nullptr; }
