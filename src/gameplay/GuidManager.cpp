/*
 * Runs the tutorial's steps and supplies the fixed pickup layouts read from content. Steps 1 and 2
 * only report and store progress. Step 3 puts up an overlay whose button stores the step, asks for
 * the step 4 overlay and removes its own; the step 4 button stores the last step and dispatches
 * GuideComplete. The button callbacks hold Refs instead of raw pointers, because the service, the
 * parent or the overlay may be gone by the time of the tap.
 */
#include "gameplay/GuidManager.h"

#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "native/Platform.h"
#include "native/TrackerManager.h"
#include "state/GameManager.h"
#include "foundation/EventCenter.h"
#include "foundation/EventConst.h"
#include "foundation/Timer.h"

VOSTREL_COMPONENT(GuidManager, "GuidManager");

namespace {

// Missing keys fall back to Gold at angle 0. A key of the wrong type would make value() throw,
// which is why Configure checks the entries before it converts them.
void from_json(const nlohmann::json& j, GuidRewardItem& r) {
  r.type = static_cast<ItemType>(j.value("type", static_cast<int>(ItemType::Gold)));
  r.agle = j.value("agle", 0);
}

void from_json(const nlohmann::json& j, GuideRewardAngle& a) {
  a.name = j.value("name", std::string());
  // Emptied first so that filling an already used layout replaces its pickups instead of adding to
  // them.
  a.angles.clear();
  if (auto it = j.find("angles"); it != j.end())
    for (const auto& e : *it) {
      GuidRewardItem r;
      from_json(e, r);
      a.angles.push_back(r);
    }
}

}  // namespace

void GuidManager::Configure(const nlohmann::json& j, engine::ContentContext& ctx) {
  ctx.ReadTemplate(j, "guideStep3", guideStep3);
  ctx.ReadTemplate(j, "guideStep4", guideStep4);
  // An absent or null list leaves rewardAngles as it is, while an empty list clears it.
  if (auto it = j.find("rewardAngles"); it != j.end() && !it->is_null()) {
    if (!it->is_array()) ctx.Fail("rewardAngles", "expected a list of {name, angles}");
    rewardAngles.clear();
    for (size_t i = 0; i < it->size(); ++i) {
      const auto& e = (*it)[i];
      // Error path with a zero-based index: a bad pickup in the second layout is reported under
      // "rewardAngles[1].angles".
      const std::string f = "rewardAngles[" + std::to_string(i) + "]";
      if (!e.is_object()) ctx.Fail(f, "expected {name, angles}");
      if (e.contains("angles") && !e["angles"].is_array()) ctx.Fail(f + ".angles", "expected a list");
      for (const auto& a : e.value("angles", nlohmann::json::array()))
        if (!a.is_object() || (a.contains("agle") && !a["agle"].is_number_integer()) ||
            (a.contains("type") && !a["type"].is_number_integer()))
          ctx.Fail(f + ".angles", "expected {\"type\":int, \"agle\":int} entries");
      GuideRewardAngle g;
      from_json(e, g);
      rewardAngles.push_back(std::move(g));
    }
  }
}

void GuidManager::Awake() {
  // A game scene loaded again brings its own service; the one from the previous load has nothing left
  // to do, so it goes instead of piling up under the persistent root.
  if (GuidManager* old = instance.Get(); old && old != this) {
    engine::GameObject* og = old->gameObject();
    // An object with at most two components and no children is taken to exist for the service
    // alone and goes whole. Otherwise only the old component is removed, so that whatever shares
    // its object survives.
    const bool alone = og->components().size() <= 2 && og->transform()->childCount() == 0;
    if (alone)
      engine::Destroy(og);
    else
      engine::Destroy(old);
  }
  instance = this;
  // Put it on a root object of its own: the whole root goes to the persistent root.
  engine::DontDestroyOnLoad(gameObject());
}

// Linear search in content order, so the first of two layouts with the same name wins. The pointer
// leads into rewardAngles and must not be kept across a new Configure, which rebuilds that list.
const GuideRewardAngle* GuidManager::FindRewardAngle(const std::string& name) const {
  for (const auto& r : rewardAngles)
    if (r.name == name) return &r;
  return nullptr;
}

void GuidManager::TriggerGuideStep1(engine::GameObject*) {
  TrackerManager::GuideStep1();
  GameManager::SetGuideStatusByStage(1);
  // The hook is empty when no main menu has set it, and calling an empty std::function would
  // throw.
  if (mainMenuGuideHand) mainMenuGuideHand();
}

void GuidManager::TriggerGuideStep2() {
  TrackerManager::GuideStep2();
  GameManager::SetGuideStatusByStage(2);
}

// Step 3 is stored on the tap, not when the overlay appears, so an overlay that was never tapped
// leaves the step undone. The callback asks for step 4 before it destroys its own overlay. If the
// parent has gone meanwhile, parentRef gives null and step 4 is placed without a parent.
void GuidManager::TriggerGuideStep3(engine::GameObject* parent) {
  TrackerManager::GuideStep3();
  engine::Ref<GuidManager> self(this);
  engine::Ref<engine::GameObject> parentRef(parent);
  step3 = PlaceOverlay(guideStep3, parent, [self, parentRef] {
    GuidManager* g = self.Get();
    if (!g) return;
    GameManager::SetGuideStatusByStage(3);
    g->TriggerGuideStep4(parentRef.Get());
    Platform::SendEvent("new_teach_2");
    if (engine::GameObject* o = g->step3.Get()) engine::Destroy(o);
    g->step3.Reset();
  });
}

void GuidManager::TriggerGuideStep4(engine::GameObject* parent) {
  // Above level 1 step 4 is neither reported, shown nor stored here; the step 3 callback still
  // goes on to close its own overlay.
  if (GameManager::Level() > 1) return;
  TrackerManager::GuideStep4();
  engine::Ref<GuidManager> self(this);
  step4 = PlaceOverlay(guideStep4, parent, [self] {
    GuidManager* g = self.Get();
    if (!g) return;
    GameManager::SetGuideStatusByStage(4);
    EventCenter::Get(GameElement::Default).Dispatch(EventConst::GuideComplete);
    if (engine::GameObject* o = g->step4.Get()) engine::Destroy(o);
    g->step4.Reset();
  });
}

void GuidManager::DestroyDelay(engine::GameObject* obj) {
  // The Ref covers an object destroyed by something else within the 0.1 s: it then reads null and
  // the timer does nothing.
  engine::Ref<engine::GameObject> ref(obj);
  Timer::Schedule(this, 0.1f, [ref] {
    if (engine::GameObject* o = ref.Get()) engine::Destroy(o);
  });
}

// Returns the overlay, or null when the template is empty or can't be instantiated. In the null
// case onClick never runs, so the step it would have stored stays undone.
engine::GameObject* GuidManager::PlaceOverlay(const std::string& tmpl, engine::GameObject* parent,
                                              std::function<void()> onClick) {
  if (tmpl.empty()) {
    engine::Log::Error("GuidManager: no overlay template; the tutorial step is skipped");
    return nullptr;
  }
  engine::GameObject* go = engine::Instantiate(tmpl, parent ? parent->transform() : nullptr);
  if (!go) return nullptr;  // Instantiate logged the content error
  engine::Transform* t = go->transform();
  t->localScale = {1, 1};
  if (auto* rt = go->rectTransform()) {
    // Anchors at opposite corners with a zero sizeDelta make the overlay exactly as large as its
    // parent, whatever size the template was saved with.
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->pivot = {0.5f, 0.5f};
    rt->sizeDelta = {0, 0};
    rt->anchoredPosition = {0, 0};
  }
  // The pointing hand taps in place, so the overlay reads as "tap here".
  if (engine::Transform* hand = t->Find("hand"); hand && hand->IsRect())
    engine::DOAnchorPosY(static_cast<engine::RectTransform*>(hand),
                         static_cast<engine::RectTransform*>(hand)->anchoredPosition.y - 24, 0.45f)
        .SetEase(engine::Ease::InOutSine)
        .SetLoops(-1, engine::LoopType::Yoyo);
  // Only the first button found gets the callback, so a template with several buttons needs the
  // closing one first.
  if (auto* b = go->GetComponentInChildren<engine::Button>(true))
    b->onClick.AddListener(std::move(onClick));
  else
    engine::Log::Error("GuidManager: overlay '" + tmpl + "' has no button; it cannot be closed");
  return go;
}
