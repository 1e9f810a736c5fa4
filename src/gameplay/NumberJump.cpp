/*
 * Rolls a number from one value to another, digit by digit. Each place has two labels, one showing
 * and one spare; ShowDigits slides the spare in with the new digit and swaps their roles. Change
 * sets the start value and launches Run, which moves number by a fixed step every rollingTime
 * seconds and calls OnComplete at the end.
 */
#include "gameplay/NumberJump.h"

#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "engine/core/Transform.h"
#include "engine/scene/UIText.h"
#include "engine/tween/Tween.h"
#include "engine/tween/Tweens.h"

VOSTREL_COMPONENT(NumberJump, "NumberJump");

namespace {

// Decimal digit `k` (0 = ones) of |n|, or -1 past its leading digit (shown blank), but always a digit for
// the ones so zero reads "0".
int DigitAt(int64_t n, size_t k) {
  // The sign is dropped. For 305, k = 0, 1 and 2 give 5, 0 and 3, and k = 3 gives -1 because
  // nothing is left after the division.
  int64_t v = n < 0 ? -n : n;
  for (size_t i = 0; i < k; ++i) {
    v /= 10;
    if (v == 0) return -1;
  }
  return static_cast<int>(v % 10);
}

// Places a digit label at height y (a UI label keeps its anchored position in step).
void SetY(engine::Transform* t, float y) {
  t->localPosition.y = y;
  if (t->IsRect()) static_cast<engine::RectTransform*>(t)->SyncAnchoredFromLocal();
}

std::string DigitText(int d) { return d < 0 ? std::string() : std::string(1, static_cast<char>('0' + d)); }

}  // namespace

void NumberJump::Configure(const nlohmann::json& j, engine::ContentContext& ctx) {
  ctx.BindComponents(j, "numbers", _numbers);
  ctx.BindComponents(j, "unactiveNumbers", _unactiveNumbers);
  ctx.Read(j, "duration", duration);
  ctx.Read(j, "rollingTime", rollingTime);
  ctx.Read(j, "delay", delay);
  ctx.Read(j, "digitHeight", digitHeight);
}

// Puts every place back to rest. The running routine and the tweens are stopped first, since
// either could still move labels or change digits afterwards. Digits beyond the number of labels
// aren't shown.
void NumberJump::SetNumber(int64_t n) {
  if (running_) StopCoroutine(running_);
  running_ = 0;
  rolling = false;
  number = n;
  for (size_t k = 0; k < _numbers.size(); ++k) {
    if (engine::UIText* t = _numbers[k].Get()) {
      engine::Tweens::Kill(t->transform());
      t->text = DigitText(DigitAt(n, k));
      SetY(t->transform(), 0);
    }
    if (k < _unactiveNumbers.size())
      if (engine::UIText* s = _unactiveNumbers[k].Get()) {
        engine::Tweens::Kill(s->transform());
        s->text.clear();
        SetY(s->transform(), -digitHeight);
      }
  }
}

int64_t NumberJump::StepOf(int64_t from, int64_t to) const {
  if (to == from) return 0;
  const double steps = rollingTime > 0 ? duration / rollingTime : 1.0;
  auto step = static_cast<int64_t>(std::ceil(static_cast<double>(to - from) / steps));
  // A short way can round to zero: -3 over 4 steps is -0.75, which ceil turns into 0. Run would
  // then never reach its target, so the step is at least 1 in the right direction.
  if (step == 0) step = to > from ? 1 : -1;
  return step;
}

void NumberJump::Change(int64_t from, int64_t to) {
  SetNumber(from);
  rolling = true;
  running_ = StartCoroutine(Run(to));
}

engine::Routine NumberJump::Run(int64_t to) {
  const int64_t step = StepOf(number, to);
  while (number != to) {
    co_await engine::Seconds(rollingTime);
    int64_t next = number + step;
    // The last step is cut to land exactly on the target: from 0 to 10 by 3 the figures are 3, 6,
    // 9 and 10.
    if ((step > 0 && next > to) || (step < 0 && next < to)) next = to;
    ShowDigits(number, next);
    number = next;
  }
  // State is cleared before the callback, so OnComplete sees a finished roll and may start another
  // without SetNumber stopping the routine it is called from.
  rolling = false;
  running_ = 0;
  if (OnComplete) OnComplete();
}

void NumberJump::ShowDigits(int64_t from, int64_t to) {
  // Rising figures roll upward (the new digit comes from below), falling ones downward.
  const float dir = to >= from ? 1.f : -1.f;
  for (size_t k = 0; k < _numbers.size() && k < _unactiveNumbers.size(); ++k) {
    const int was = DigitAt(from, k), now = DigitAt(to, k);
    // Only places that differ move: from 129 to 130 the ones and tens roll and the hundreds stay
    // still.
    if (was == now) continue;
    engine::UIText* shown = _numbers[k].Get();
    engine::UIText* spare = _unactiveNumbers[k].Get();
    if (!shown || !spare) continue;
    engine::Transform* out = shown->transform();
    engine::Transform* in = spare->transform();
    engine::Tweens::Kill(out, true);
    engine::Tweens::Kill(in, true);
    spare->text = DigitText(now);
    SetY(in, -digitHeight * dir);
    SetY(out, 0);
    // Higher places start later: with a delay of 0.05 the ones start at once, the tens after 0.05
    // s and the hundreds after 0.1 s.
    const float d = delay * static_cast<float>(k);
    engine::DOLocalMoveY(out, digitHeight * dir, rollingTime).SetDelay(d).SetEase(engine::Ease::Linear);
    engine::DOLocalMoveY(in, 0, rollingTime).SetDelay(d).SetEase(engine::Ease::Linear);
    // After the swap _numbers again holds the label with the current digit, which the next step
    // and SetNumber rely on.
    std::swap(_numbers[k], _unactiveNumbers[k]);
  }
}
