// Time: frame time as the game sees it. Written by the engine loop once per frame; read anywhere on the
// main thread. Scaled values stop while timeScale is 0; unscaled ones keep running (paused dialogs,
// real-time countdowns).
#pragma once
#include <cstdint>

namespace engine {

class Time {
 public:
  static float deltaTime() { return dt_; }
  static float unscaledDeltaTime() { return udt_; }
  static float fixedDeltaTime() { return 1.0f / 60.0f; }
  static double time() { return t_; }                    // scaled seconds since start
  static double unscaledTime() { return ut_; }           // real seconds since start (game-loop time)
  static double realtimeSinceStartup() { return ut_; }
  static void setTimeScale(float s) { scale_ = s < 0 ? 0 : s; }
  static int64_t frameCount() { return frames_; }

  // Engine loop only: advance by an unscaled frame length.
  static void Advance(float unscaledDt) {
    udt_ = unscaledDt;
    dt_ = unscaledDt * scale_;
    ut_ += unscaledDt;
    t_ += dt_;
    ++frames_;
  }
  // Tests and engine start: back to zero.
  static void Reset() { dt_ = udt_ = 0; t_ = ut_ = 0; scale_ = 1; frames_ = 0; }

 private:
  static inline float dt_ = 0, udt_ = 0, scale_ = 1;
  static inline double t_ = 0, ut_ = 0;
  static inline int64_t frames_ = 0;
};

}  // namespace engine
