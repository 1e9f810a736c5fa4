// App: the running program — options, data dir, settings, store, renderer, the engine modules, the
// first scene and the frame loop. main() makes one and calls Run().
#pragma once
#include <memory>
#include <string>

#include "app/DataDirLock.h"
#include "app/Options.h"
#include "app/Session.h"

namespace engine {
class Renderer;
class World;
}  // namespace engine

namespace app {

class App {
 public:
  explicit App(Options o);
  ~App();
  // Runs until the window closes, the game quits, or the frame/second limit is reached.
  // Returns the process exit code; a start-up error prints one line and returns non-zero.
  int Run();

 private:
  bool Start(std::string& error);
  int CheckContentOnly();  // --check-content
  void WatchStore();       // retries a store file that could not be opened; tells the player meanwhile
  void Loop();
  void CheckHooks();  // after a frame: the first frame, and each frame a game scene became active
  void Shutdown();
  void WriteReport();

  Options opt_;
  std::string dataDir_;
  DataDirLock dataDirLock_;  // held from start to exit
  std::unique_ptr<engine::Renderer> renderer_;
  std::unique_ptr<engine::World> world_;
  int64_t frames_ = 0;
  double simSeconds_ = 0;
  double wallSeconds_ = 0;
  bool windowed_ = false;
  bool diverged_ = false;  // a replay left its recording's path
  Session session_;
  double processStart_ = 0;  // monotonic seconds when the App was made (start of main, in practice)
  double startupMs_ = 0;     // start to the end of the first frame
  std::string checkedScene_;  // the active scene at the last hook check
  std::string hookError_;    // a hook nobody filled: the loop stops and the run refuses (exit 2)
};

}  // namespace app
