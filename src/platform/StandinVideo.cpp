#include "platform/StandinVideo.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/Audio.h"
#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Texts.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/scene/UIImage.h"
#include "engine/scene/UIText.h"
#include "engine/ui/Button.h"

VOSTREL_COMPONENT(StandinVideo, "StandinVideo");

namespace {
constexpr float kKnifeStartY = -420;
constexpr float kKnifeHitY = -150;
constexpr double kKnifeCycle = 0.9;  // seconds per throw in the clip
}  // namespace

StandinVideo* StandinVideo::Show(StandinVideoSpec video) {
  if (IsShowing()) {
    engine::Log::Warn("ad stand-in: a video is already showing; the new one is not shown");
    return nullptr;
  }
  if (!engine::World::Exists()) return nullptr;
  engine::GameObject* go = engine::Instantiate(kTemplate, engine::World::Get().PersistentRoot());
  StandinVideo* v = go ? go->GetComponent<StandinVideo>() : nullptr;
  if (!v) {
    engine::Log::Error("ad stand-in: template StandinVideo cannot be made; no video shown");
    if (go) engine::Destroy(go);
    return nullptr;
  }
  v->Begin(std::move(video));
  return v;
}

// A closed video no longer counts, even if its object still exists, so a new one may be shown from
// onClosed.
bool StandinVideo::IsShowing() {
  StandinVideo* v = current_.Get();
  return v && !v->closed_;
}

void StandinVideo::Configure(const nlohmann::json& j, engine::ContentContext& ctx) {
  ctx.BindComponent(j, "btnClose", btnClose);
  ctx.BindComponent(j, "lblCountdown", lblCountdown);
  ctx.BindComponent(j, "imgRing", imgRing);
  ctx.BindComponent(j, "lblMessage", lblMessage);
  ctx.BindComponent(j, "lblCaption", lblCaption);
  ctx.BindComponent(j, "target", target);
  ctx.BindComponent(j, "knife", knife);
  ctx.BindComponent(j, "logo", logo);
}

void StandinVideo::Awake() {
  if (btnClose) btnClose->onClick.AddListener([this] { Close(); });
}

void StandinVideo::Begin(StandinVideoSpec video) {
  video_ = std::move(video);
  video_.seconds = std::max(0.1, video_.seconds);
  current_ = this;
  if (video_.muteAudio) {
    volumeBefore_ = engine::Audio::GetGlobalVolume();
    engine::Audio::SetGlobalVolume(0.0f);
    muted_ = true;
  }
  if (lblCaption) lblCaption->text = video_.caption;
  if (lblMessage) lblMessage->text =
        video_.rewarded ? engine::Texts::Get("string_ad_watch_to_end", "Tonton sampai habis untuk hadiahmu") : "";
  Animate();
  if (video_.onStart) video_.onStart();
}

double StandinVideo::Remaining() const { return std::max(0.0, video_.seconds - elapsed_); }

void StandinVideo::Update() {
  if (closed_) return;
  const double dt = engine::Time::unscaledDeltaTime();
  if (!ended_) {
    elapsed_ += dt;
    if (elapsed_ >= video_.seconds) {
      elapsed_ = video_.seconds;
      ended_ = true;
      if (lblMessage) lblMessage->text = video_.rewarded ? engine::Texts::Get("string_ad_rewarded", "Hadiah didapat!") : "";
      if (video_.rewarded && video_.onReward) video_.onReward();
      if (closed_) return;  // the reward handler closed it
    }
  } else {
    sinceEnd_ += dt;
    if (video_.autoCloseSeconds >= 0 && sinceEnd_ >= video_.autoCloseSeconds) {
      Finish(true);
      return;
    }
  }
  Animate();
}

void StandinVideo::Animate() {
  const double t = elapsed_;
  if (target) target->localRotation = static_cast<float>(-t * 140.0);
  if (knife) {
    // The phase runs from 0 to 1 in each cycle. At t = 1.0 it is 0.1 / 0.9 = 0.111, fly is 0.317
    // and the knife is at about -334; from 0.315 s into a cycle it stays at -150.
    const double phase = std::fmod(t, kKnifeCycle) / kKnifeCycle;
    const double fly = std::min(1.0, phase / 0.35);  // the throw, then it rests in the wood
    knife->anchoredPosition.y = static_cast<float>(kKnifeStartY + (kKnifeHitY - kKnifeStartY) * fly);
  }
  if (logo) {
    const float s = 1.0f + 0.06f * static_cast<float>(std::sin(t * 5.0));
    logo->localScale = {s, s};
    logo->anchoredPosition.y = 330.0f + 18.0f * static_cast<float>(std::fabs(std::sin(t * 3.0)));
  }
  const double left = Remaining();
  // Rounded up, so 14.2 s left shows 15 and the last second shows 1; the check mark replaces the
  // number instead of a 0.
  if (lblCountdown) lblCountdown->text = ended_ ? "\u2713" : std::to_string(static_cast<int>(std::ceil(left)));
  if (imgRing) imgRing->fillAmount = static_cast<float>(left / video_.seconds);
}

void StandinVideo::Close() {
  if (closed_) return;
  Finish(ended_);
}

void StandinVideo::Finish(bool watched) {
  // Set before any handler runs, so a Close called from onClosed returns at once and cannot report
  // twice.
  closed_ = true;
  if (muted_) {
    engine::Audio::SetGlobalVolume(volumeBefore_);
    muted_ = false;
  }
  if (current_.Get() == this) current_ = nullptr;
  engine::Destroy(gameObject());
  // Last: the handler may show the next video at once.
  auto done = std::move(video_.onClosed);
  // A moved-from std::function has an unspecified state, so it is emptied explicitly.
  video_.onClosed = nullptr;
  if (done) done(watched);
}

// After Finish muted_ is already false, so a late teardown does not undo the mute of a video
// opened from onClosed. The check on current_ likewise leaves that newer video registered.
void StandinVideo::OnDestroy() {
  // Torn down with the World while showing: give the sound back; nobody is left to hear the outcome.
  if (muted_) engine::Audio::SetGlobalVolume(volumeBefore_);
  muted_ = false;
  if (current_.Get() == this) current_ = nullptr;
}
