// Sections: state · raycast · handler lookup · dispatch · selection.
#include "engine/ui/EventSystem.h"

#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/scene/Canvas.h"
#include "engine/scene/CanvasGroup.h"
#include "engine/scene/Drawable.h"
#include "engine/scene/Graphic.h"
#include "engine/scene/RectMask.h"
#include "engine/scene/Screen.h"
#include "engine/ui/PointerEvents.h"

namespace engine {
namespace {

// ---- state ----

struct State {
  Ref<GameObject> hover, press, drag, selected;
  Ref<Canvas> pressCanvas;
  bool dragging = false;
  bool eligibleForClick = false;
  Vec2 lastScreen;
  Vec2 pressCanvasPoint;
  int64_t hoverFrame = -1;  // frame the hover was last raycast in
  double lastDown = -1e9;   // unscaled seconds of the last press anywhere
  double streakStart = -1e9;
  PointerEventData data;
  std::vector<Canvas*> canvases;
  // A stack shared by nested Execute calls; each works only on the entries above the size it
  // found.
  std::vector<Ref<Component>> receivers;
};

State& S() {
  static State s;
  return s;
}

// ---- raycast ----

// LocalMatrix without the sine and cosine of an unturned object (most of the UI): cos 0 and sin 0 are
// exactly 1 and 0, so the matrix is the same to the bit, signed zeros included.
Affine ChildMatrix(Transform* t) {
  const float deg = t->localRotation;
  if (deg != 0 || std::signbit(deg)) return LocalMatrix(t);
  if (t->IsRect()) static_cast<RectTransform*>(t)->ApplyLayout();
  const Vec2 s = t->localScale, p = t->localPosition;
  const float cs = 1.0f, sn = 0.0f;
  return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, p.x, p.y};
}

GameObject* HitUi(Transform* t, const Affine& m, Vec2 p) {
  GameObject* go = t->gameObject();
  bool inverted = false;
  Vec2 local;
  auto Local = [&]() {
    if (!inverted) local = m.Inverse().Apply(p), inverted = true;
    return local;
  };
  const Component* self = t;  // every object's own Transform: never a group, mask or graphic
  for (auto& c : go->components()) {
    if (c.get() == self || !c->enabled()) continue;
    if (auto* g = Component::AsRole<CanvasGroup>(c.get(), Component::kCanvasGroup); g && !g->blocksRaycasts)
      return nullptr;
    if (auto* rm = Component::AsRole<RectMask>(c.get(), Component::kRectMask); rm && !rm->ContainsLocal(Local()))
      return nullptr;
  }
  const auto& kids = t->children();
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
    GameObject* cg = (*it)->gameObject();
    if (!cg->activeSelf() || cg->IsDestroyed() || Canvas::DrawsApart(*it)) continue;
    if (GameObject* hit = HitUi(*it, m * ChildMatrix(*it), p)) return hit;
  }
  for (auto& c : go->components())
    if (c.get() != self)
      if (auto* g = Component::AsRole<Graphic>(c.get(), Component::kGraphic);
          g && g->enabled() && g->raycastTarget && g->ContainsLocal(Local()))
        return go;
  return nullptr;
}

// ---- handler lookup ----

// The first object from `from` upwards with an enabled component implementing I.
template <class I>
GameObject* HandlerObject(GameObject* from) {
  for (Transform* t = from ? from->transform() : nullptr; t; t = t->parent())
    for (auto& c : t->gameObject()->components())
      if (c->isActiveAndEnabled() && dynamic_cast<I*>(c.get())) return t->gameObject();
  return nullptr;
}

// Calls `f` on every enabled component of `go` implementing I. The list is taken first, so handlers may
// add or destroy components (or objects) as they run.
template <class I, class F>
void Execute(GameObject* go, F f) {
  if (!go) return;
  auto& rs = S().receivers;
  size_t base = rs.size();  // handlers may dispatch again (nested): keep the outer list
  for (auto& c : go->components())
    if (dynamic_cast<I*>(c.get())) rs.push_back(c.get());
  // By index, because a nested dispatch can grow `rs` and move its storage. With two receivers
  // here, a nested call starts at base 2, adds its own and shrinks back to 2. Each receiver is
  // checked just before its call, as an earlier one may have destroyed or disabled it.
  for (size_t i = base; i < rs.size(); ++i) {
    Component* c = rs[i].Get();
    if (c && c->isActiveAndEnabled()) f(dynamic_cast<I*>(c));
  }
  rs.resize(base);
}

void Hover(Vec2 px) {
  State& s = S();
  s.hover = EventSystem::Raycast(px).gameObject;
  s.hoverFrame = Time::frameCount();
}

Vec2 ToCanvas(Canvas* c, Vec2 px) { return c ? c->ScreenToCanvas(px) : Screen::ScreenToCanvas(px); }
Vec2 ToWorld(Canvas* c, Vec2 canvasPoint) { return c ? c->transform()->TransformPoint(canvasPoint) : canvasPoint; }

}  // namespace

void EventSystem::Install(World& world) {
  // Starts without a hover, press or selection left from an earlier world.
  Reset();
  auto& hooks = world.Hooks();
  // Its own phase, after FramePhase::Input: it reads this frame's pointer whatever the install order.
  auto prev = hooks.uiEvents;
  hooks.uiEvents = [prev] {
    if (prev) prev();
    EventSystem::Process();
  };
}

void EventSystem::Reset() {
  State& s = S();
  s.hover = s.press = s.drag = s.selected = nullptr;
  s.pressCanvas = nullptr;
  s.dragging = s.eligibleForClick = false;
  s.hoverFrame = -1;
  s.lastDown = s.streakStart = -1e9;
  s.data = {};
  s.receivers.clear();
}

RaycastHit EventSystem::Raycast(Vec2 px) {
  if (!World::Exists()) return {};
  auto& cs = S().canvases;
  Canvas::CollectSorted(cs);
  // The last canvas in sorted order is on top, so it is tried first. The point is converted for
  // each canvas, as each has its own mapping from the screen.
  for (auto it = cs.rbegin(); it != cs.rend(); ++it) {
    Vec2 p = (*it)->ScreenToCanvas(px);
    if (GameObject* go = HitUi((*it)->transform(), Affine{}, p)) return {go, *it, p};
  }
  return {};
}

bool EventSystem::IsPointerOverGameObject() { return hovered() != nullptr; }

GameObject* EventSystem::hovered() {
  State& s = S();
  // Raycasts only if neither Process nor an earlier call has done so this frame.
  if (s.hoverFrame != Time::frameCount()) Hover(Input::mousePosition());
  return s.hover.Get();
}

GameObject* EventSystem::pressed() { return S().press.Get(); }

// ---- dispatch ----

void EventSystem::Process() {
  State& s = S();
  const bool down = Input::GetMouseButtonDown(0), held = Input::GetMouseButton(0), up = Input::GetMouseButtonUp(0);
  const Vec2 px = Input::mousePosition();
  if (!down && !held && !up) {
    s.lastScreen = px;
    return;  // nothing to dispatch; hovered() raycasts on demand
  }
  if (!down && !s.press && !s.drag && !s.dragging) {
    // Held or lifted with nothing holding the press (a tap on the play field): no receiver for a drag,
    // a release or a click, so nothing to dispatch either.
    s.lastScreen = px;
    return;
  }
  RaycastHit hit = Raycast(px);
  s.hover = hit.gameObject;
  s.hoverFrame = Time::frameCount();

  PointerEventData& e = s.data;
  if (down) {
    s.pressCanvas = hit.canvas;
    e = {};
  }
  Canvas* canvas = s.pressCanvas.Get();
  Vec2 cp = ToCanvas(canvas, px);
  e.delta = cp - (down ? cp : e.position);
  e.screenDelta = down ? Vec2{} : px - s.lastScreen;
  e.screenPosition = px;
  e.position = cp;
  e.worldPosition = ToWorld(canvas, cp);
  e.hovered = hit.gameObject;
  s.lastScreen = px;

  if (down) {
    // Presses closer together than the streak gap are one streak, wherever they land (the play field's
    // throws included): a button that appeared during it ignores it (Button).
    const double now = Time::unscaledTime();
    if (now - s.lastDown > EventSystem::kStreakGap) s.streakStart = now;
    s.lastDown = now;
    e.pressTime = now;
    e.streakStart = s.streakStart;
    e.pressPosition = cp;
    e.pressWorldPosition = e.worldPosition;
    s.dragging = false;
    s.eligibleForClick = true;
    GameObject* sel = HandlerObject<ISelectHandler>(hit.gameObject);
    if (sel != s.selected.Get()) SetSelectedGameObject(sel);
    GameObject* downGo = HandlerObject<IPointerDownHandler>(hit.gameObject);
    s.press = downGo ? downGo : HandlerObject<IPointerClickHandler>(hit.gameObject);
    e.pointerPress = s.press;
    Execute<IPointerDownHandler>(downGo, [&](IPointerDownHandler* h) { h->OnPointerDown(e); });
    s.drag = HandlerObject<IDragHandler>(hit.gameObject);
    Execute<IInitializePotentialDragHandler>(s.drag.Get(), [&](auto* h) { h->OnInitializePotentialDrag(e); });
    return;
  }

  bool moved = e.screenDelta.x != 0 || e.screenDelta.y != 0;
  if (GameObject* dg = s.drag.Get()) {
    if (!s.dragging && Vec2::Distance(cp, e.pressPosition) >= kDragThreshold) {
      s.dragging = e.dragging = true;
      s.eligibleForClick = false;
      Execute<IBeginDragHandler>(dg, [&](IBeginDragHandler* h) { h->OnBeginDrag(e); });
      // The drag takes the pointer: a press held by something else (a button in a list) lets go.
      if (GameObject* pg = s.press.Get(); pg && pg != dg) {
        Execute<IPointerUpHandler>(pg, [&](IPointerUpHandler* h) { h->OnPointerUp(e); });
        s.press = nullptr;
        e.pointerPress = nullptr;
      }
    }
    if (s.dragging && moved) Execute<IDragHandler>(s.drag.Get(), [&](IDragHandler* h) { h->OnDrag(e); });
  }

  if (up) {
    if (GameObject* pg = s.press.Get()) {
      Execute<IPointerUpHandler>(pg, [&](IPointerUpHandler* h) { h->OnPointerUp(e); });
      if (s.eligibleForClick && HandlerObject<IPointerClickHandler>(hit.gameObject) == pg)
        Execute<IPointerClickHandler>(pg, [&](IPointerClickHandler* h) { h->OnPointerClick(e); });
    }
    if (s.dragging)
      Execute<IEndDragHandler>(s.drag.Get(), [&](IEndDragHandler* h) { h->OnEndDrag(e); });
    s.press = s.drag = nullptr;
    s.dragging = e.dragging = false;
    s.eligibleForClick = false;
  }
}

// ---- selection ----

GameObject* EventSystem::currentSelectedGameObject() { return S().selected.Get(); }

void EventSystem::SetSelectedGameObject(GameObject* go) {
  State& s = S();
  GameObject* old = s.selected.Get();
  if (old == go) return;
  // Stored before the callbacks, so a handler asking for the current selection gets the new one,
  // and selecting `go` again from a handler returns at once.
  s.selected = go;
  Execute<IDeselectHandler>(old, [](IDeselectHandler* h) { h->OnDeselect(); });
  Execute<ISelectHandler>(go, [](ISelectHandler* h) { h->OnSelect(); });
}

}  // namespace engine
