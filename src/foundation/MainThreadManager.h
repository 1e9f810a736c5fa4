// MainThreadManager: runs an action on the main thread and waits for it.
//
// Init() (start-up, on the main thread) captures the main thread and makes a small persistent pump object
// that runs waiting actions every frame. RunOnMainThread(action) called on the main thread runs the action
// at once; called from another thread, it blocks that thread until the main thread has run it (in the
// next frame's Update). If the pump goes away (the World ends) before running it, the waiting thread is
// released without the action having run.
#pragma once
#include <functional>
#include <memory>

class MainThreadManager {
 public:
  // Made when first used.
  static MainThreadManager& Instance();

  // Start-up, on the main thread: captures this thread as the main thread. Calling it again (a new
  // World) re-captures and makes a new pump.
  void Init();
  // Any thread: runs `runOnMain` on the main thread, synchronously. A missing action is skipped. Returns
  // whether the action ran. Needs Init().
  bool RunOnMainThread(std::function<void()> runOnMain);

  struct Context;

 private:
  std::shared_ptr<Context> m_mainThreadContext;
};
