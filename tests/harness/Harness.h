// Harness: boots the engine for a test — a World with no drawing, a virtual wall clock, scripted random
// sources and an in-memory preference store — and steps frames.
//
//   engine::test::Harness h;          // 2026-01-01 00:00:00 UTC unless told otherwise
//   h.Step();                         // one 1/60 s frame
//   h.StepSeconds(2.5);               // frames until 2.5 s of game time passed; the wall clock follows
//   h.clock->SetUnixSeconds(...);     // move the calendar
#pragma once
#include <memory>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/random/Random.h"
#include "engine/store/PlayerPrefs.h"
#include "engine/time/Clock.h"

namespace engine::test {

class Harness {
 public:
  static constexpr int64_t kDefaultStart = 1767225600;  // 2026-01-01 00:00:00 UTC

  explicit Harness(int64_t unixSeconds = kDefaultStart, bool inMemoryPrefs = true)
      : clock(std::make_shared<VirtualWallClock>(unixSeconds * 1000, 0)),
        crypto(std::make_shared<ScriptedSource>(std::vector<uint32_t>{}, 7)),
        rng(std::make_shared<ScriptedSource>(std::vector<uint32_t>{}, 11)) {
    prevClock_ = Clock::Install(clock);
    Random::InstallCrypto(crypto);
    Random::InstallEngine(rng);
    if (inMemoryPrefs) PlayerPrefs::OpenInMemory();
    world = std::make_unique<World>();
  }
  ~Harness() {
    world.reset();
    PlayerPrefs::Close();
    Random::InstallCrypto(nullptr);
    Random::InstallEngine(nullptr);
    Clock::Install(prevClock_);
    Time::setTimeScale(1);
  }
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  // One frame; the wall clock advances with unscaled time, as on a device.
  void Step(float dt = 1.0f / 60.0f) {
    clock->AdvanceMillis(static_cast<int64_t>(dt * 1000.0f + 0.5f));
    world->Step(dt);
  }
  void Step(int frames, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < frames; ++i) Step(dt);
  }
  // Steps until `seconds` of unscaled time passed (whole frames, at least one).
  void StepSeconds(double seconds, float dt = 1.0f / 60.0f) {
    int frames = static_cast<int>(seconds / dt + 0.5);
    if (frames < 1) frames = 1;
    Step(frames, dt);
  }

  std::shared_ptr<VirtualWallClock> clock;
  std::shared_ptr<ScriptedSource> crypto;
  std::shared_ptr<ScriptedSource> rng;
  std::unique_ptr<World> world;

 private:
  std::shared_ptr<WallClock> prevClock_;
};

}  // namespace engine::test
