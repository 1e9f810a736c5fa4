// Sections: content · playing · applying a frame.
#include "engine/scene/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/SpriteRenderer.h"
#include "engine/scene/UIImage.h"
#include "engine/tween/Fadable.h"

namespace engine {

VOSTREL_COMPONENT(Animator, "Animator");

namespace {

// ---- content ----

void ReadKeys(ContentContext& ctx, const nlohmann::json& clip, const char* field, int values,
              std::vector<Animator::Key>& out) {
  // A missing field leaves the track empty, and Apply then leaves that property alone.
  auto it = clip.find(field);
  if (it == clip.end()) return;
  std::string hint = values == 2 ? "[[time, x, y], ...]" : "[[time, value], ...]";
  if (!it->is_array()) ctx.Fail(field, "expected " + hint);
  float last = -1;
  for (const auto& k : *it) {
    if (!k.is_array() || static_cast<int>(k.size()) != values + 1 ||
        !std::all_of(k.begin(), k.end(), [](const auto& x) { return x.is_number(); }))
      ctx.Fail(field, "expected " + hint + ", got " + k.dump());
    Animator::Key key;
    key.t = k[0].get<float>();
    for (int i = 0; i < values; ++i) key.v[i] = k[i + 1].get<float>();
    // Equal times are allowed and make a jump: with values 10 and 20 both at time 1, Sample gives
    // 10 at exactly 1 and goes on from 20 just after.
    if (key.t < last) ctx.Fail(field, "key times must not go back");
    last = key.t;
    out.push_back(key);
  }
}

// The value of a track at time t (held before the first key and after the last).
void Sample(const std::vector<Animator::Key>& keys, float t, float out[2]) {
  // Needs at least one key; Apply checks for empty tracks before calling.
  if (t <= keys.front().t) {
    out[0] = keys.front().v[0], out[1] = keys.front().v[1];
    return;
  }
  for (size_t i = 1; i < keys.size(); ++i) {
    const Animator::Key &a = keys[i - 1], &b = keys[i];
    if (t <= b.t) {
      // Between keys (1, 10) and (3, 30), t = 1.5 gives u = 0.25 and the value 15.
      float u = b.t > a.t ? (t - a.t) / (b.t - a.t) : 1;
      out[0] = Lerp(a.v[0], b.v[0], u), out[1] = Lerp(a.v[1], b.v[1], u);
      return;
    }
  }
  out[0] = keys.back().v[0], out[1] = keys.back().v[1];
}

}  // namespace

// States are read before the bools and checked against defaultState last, because both refer to
// clips by name and are looked up in clips_.
void Animator::Configure(const nlohmann::json& j, ContentContext& ctx) {
  ctx.Read(j, "defaultState", defaultState);
  ctx.Read(j, "useUnscaledTime", useUnscaledTime);
  if (auto it = j.find("states"); it != j.end()) {
    if (!it->is_object()) ctx.Fail("states", "expected {\"name\": {clip}, ...}");
    for (auto& [name, cj] : it->items()) {
      std::string f = "states." + name;
      if (!cj.is_object()) ctx.Fail(f, "expected a clip object");
      Clip c;
      ctx.Read(cj, "length", c.length);
      ctx.Read(cj, "loop", c.loop);
      // Update wraps looping time with fmod, which has no usable result for a zero length.
      if (c.length <= 0) ctx.Fail(f + ".length", "must be positive");
      ReadKeys(ctx, cj, "position", 2, c.position);
      ReadKeys(ctx, cj, "scale", 2, c.scale);
      ReadKeys(ctx, cj, "rotation", 1, c.rotation);
      ReadKeys(ctx, cj, "alpha", 1, c.alpha);
      if (auto s = cj.find("sprites"); s != cj.end()) {
        if (!s->is_object()) ctx.Fail(f + ".sprites", "expected {\"fps\": n, \"frames\": [...]}");
        ctx.Read(*s, "fps", c.fps);
        if (c.fps <= 0) ctx.Fail(f + ".sprites.fps", "must be positive");
        ctx.ReadSprites(*s, "frames", c.frames);
      }
      clips_[name] = std::move(c);
    }
  }
  if (auto it = j.find("bools"); it != j.end()) {
    if (!it->is_object()) ctx.Fail("bools", "expected {\"name\": {\"true\": state, \"false\": state}}");
    for (auto& [name, bj] : it->items()) {
      std::pair<std::string, std::string> states;
      ctx.Read(bj, "true", states.first);
      ctx.Read(bj, "false", states.second);
      // An empty name is accepted and means that this value of the bool does not change the state.
      for (const std::string& s : {states.first, states.second})
        if (!s.empty() && !clips_.count(s)) ctx.Fail("bools." + name, "no state '" + s + "'");
      boolStates_[name] = states;
    }
  }
  if (!defaultState.empty() && !clips_.count(defaultState)) ctx.Fail("defaultState", "no state '" + defaultState + "'");
}

// ---- playing ----

void Animator::Play(const std::string& state) {
  auto it = clips_.find(state);
  if (it == clips_.end()) {
    Log::Warn("animator on '" + gameObject()->name() + "': no state '" + state + "'");
    return;
  }
  state_ = state;
  clip_ = &it->second;
  time_ = 0;
  completed_ = false;
  if (!isActiveAndEnabled()) chosenWhileInactive_ = true;
  Apply();
}

void Animator::SetBool(const std::string& name, bool value) {
  bool had = bools_.count(name) != 0;
  bool old = had && bools_[name];
  bools_[name] = value;
  auto it = boolStates_.find(name);
  // The first call for a name acts even when the value is false, since no earlier value exists;
  // later calls act only on a change. The test against state_ below keeps a running clip from
  // restarting.
  if (it == boolStates_.end() || (had && old == value)) return;
  const std::string& s = value ? it->second.first : it->second.second;
  if (!s.empty() && s != state_) Play(s);
}

// A bool that was never set reads as false.
bool Animator::GetBool(const std::string& name) const {
  auto it = bools_.find(name);
  return it != bools_.end() && it->second;
}

bool Animator::IsPlaying() const { return clip_ && (clip_->loop || !completed_); }

// Without a choice made while inactive, each enabling restarts defaultState. The flag is cleared
// last, so it holds off the default only once.
void Animator::OnEnable() {
  if (!chosenWhileInactive_ && !defaultState.empty()) Play(defaultState);
  chosenWhileInactive_ = false;
}

void Animator::OnDisable() { chosenWhileInactive_ = false; }

void Animator::Update() {
  if (!clip_ || completed_) return;
  const Clip& c = *clip_;
  time_ += useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
  if (time_ >= c.length) {
    if (c.loop) {
      time_ = std::fmod(time_, c.length);
    } else {
      time_ = c.length;
      completed_ = true;
    }
  }
  Apply();
  if (completed_) onComplete.Invoke(state_);
}

// ---- applying a frame ----

void Animator::Apply() {
  if (!clip_) return;
  const Clip& c = *clip_;
  Transform* t = transform();
  float v[2];
  if (!c.position.empty()) {
    Sample(c.position, time_, v);
    if (t->IsRect())
      static_cast<RectTransform*>(t)->anchoredPosition = {v[0], v[1]};
    else
      t->localPosition = {v[0], v[1]};
  }
  if (!c.scale.empty()) {
    Sample(c.scale, time_, v);
    t->localScale = {v[0], v[1]};
  }
  if (!c.rotation.empty()) {
    Sample(c.rotation, time_, v);
    t->localRotation = v[0];
  }
  if (!c.alpha.empty()) {
    Sample(c.alpha, time_, v);
    if (Fadable* f = FadeTarget()) f->SetAlpha(v[0]);
  }
  if (!c.frames.empty()) {
    size_t n = c.frames.size();
    size_t i = static_cast<size_t>(time_ * c.fps);
    i = c.loop ? i % n : std::min(i, n - 1);
    SetFrame(c.frames[i]);
  }
}

Fadable* Animator::FadeTarget() {
  if (fadeEpoch_ != GameObject::TreeEpoch()) {
    fadable_ = dynamic_cast<Fadable*>(gameObject()->FindRole(kFadable));
    fadeEpoch_ = GameObject::TreeEpoch();
  }
  return fadable_;
}

void Animator::SetFrame(const std::string& sprite) {
  if (spriteEpoch_ != GameObject::TreeEpoch()) {
    spriteRenderer_ = GetComponent<SpriteRenderer>();
    image_ = spriteRenderer_ ? nullptr : GetComponent<UIImage>();
    spriteEpoch_ = GameObject::TreeEpoch();
  }
  // Compared first: setting the name it already has would copy the string for nothing.
  if (spriteRenderer_) {
    if (spriteRenderer_->sprite() != sprite) spriteRenderer_->SetSprite(sprite);
  } else if (image_) {
    if (image_->sprite() != sprite) image_->SetSprite(sprite);
  }
}

}  // namespace engine
