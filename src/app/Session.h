// Session: the app's side of recordings (engine/record/Recording.h) — what goes into a recording's
// header and what a replay takes from it, the clock and random sources of a recorded run, the frame
// hooks (inputs, window size, clock settings, crash knob, checkpoints) and the saved copies.
//
// A recording starts from the store and cash-out history the session found, with the random sources
// seeded from one session seed, so the same build and content play the same frames from it. A replay
// runs in a data dir of its own (never the player's), refuses another build or content with one line,
// and ends at the first checkpoint that differs with one line naming the frame and the parts.
// App calls it in this order: PrepareReplay, CheckReplay, InstallSources, RestoreStore / BeginRecording,
// then BeforeStep / AfterStep every frame, then Finish. Main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/Options.h"

namespace engine {
class Renderer;
class VirtualWallClock;
}  // namespace engine

namespace app {

class Session {
 public:
  // Frames between two checkpoints (5 s of game time).
  static constexpr int64_t kCheckpointFrames = 300;
  // Windowed sessions kept in DATA/recordings (the oldest go).
  static constexpr size_t kKeptSessions = 5;
  // An unseeded recorded run's clock follows the real one; it is set again when they drift this far apart.
  static constexpr int64_t kClockDriftMillis = 2000;

  // --replay: reads the recording, refuses another build or other content, and applies its options to
  // `opt` (seed, clock, player, crash knob, frames); gives the replay a fresh data dir of its own when
  // none is named. False with `error` (one line).
  bool PrepareReplay(Options& opt, std::string& error);
  // After the settings are read: puts the recorded behaviour settings in place (the backend off).
  bool CheckReplay(std::string& error);
  // Clock and random sources of the run (seeded, replayed, recorded, or the real ones).
  void InstallSources(const Options& opt, bool willRecord);
  // Replay: the store and cash-out history the session started from, into the replay's data dir.
  bool RestoreStore(const std::string& dataDir, std::string& error);
  // Starts the recording `path` ("" with a window: DATA/recordings/session-….rec). Logs and carries on
  // when it cannot be written: a recording never stops the game.
  void BeginRecording(const Options& opt, const std::string& dataDir, const engine::Renderer& renderer,
                      bool gameClock);
  // The recorded output size (replay), or 0.
  int ReplayWidth() const;
  int ReplayHeight() const;
  bool ReplayGameClock() const;

  // Before frame `frame` is stepped: the clock, the window size and the recorded inputs.
  void BeforeStep(int64_t frame, engine::Renderer& renderer);
  // After it: a checkpoint when due. False when a replay diverged (the line is printed).
  bool AfterStep(int64_t frame);
  // The last frame a replay plays (-1: not a replay).
  int64_t ReplayEndFrame() const;
  // At exit: the final checkpoint (recording) or the final comparison (replay, false when it differs).
  bool Finish(int64_t frames, bool normalEnd);
  // The final state digest (printed by a replay and compared by tests).
  const std::string& FinalDigest() const { return finalDigest_; }


 private:
  std::string DigestLine(bool& diverged, int64_t frame);

  nlohmann::json header_;
  bool replay_ = false;
  bool followWall_ = false;  // the clock follows the real one (unseeded recorded run)
  int lastW_ = 0, lastH_ = 0;
  int64_t lastMatch_ = -1;
  std::string finalDigest_;
  std::string ownDataDir_;  // the replay's own data dir when it made one
  std::shared_ptr<engine::VirtualWallClock> clock_;
};

}  // namespace app
