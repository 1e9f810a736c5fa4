#include "foundation/MainThreadManager.h"

#include <atomic>
#include <cassert>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

// The captured main thread and the actions waiting for it. Shared with the pump component and with
// waiting workers, so it outlives whichever of them goes first.
struct MainThreadManager::Context {
  struct Send {
    std::function<void()> action;
    bool done = false;
    bool ran = false;
  };
  std::thread::id mainThread;
  std::mutex mu;
  std::condition_variable cv;
  std::deque<std::shared_ptr<Send>> waiting;
  bool open = true;  // false once the pump is gone: nothing more will run
  std::atomic<bool> any{false};  // waiting is not empty (written under mu): the pump's check without the lock
  engine::Ref<engine::GameObject> pump;  // main thread only

  void RunAll() {
    if (!any.load(std::memory_order_acquire)) return;
    std::deque<std::shared_ptr<Send>> batch;
    {
      std::lock_guard<std::mutex> hold(mu);
      batch.swap(waiting);
      any.store(false, std::memory_order_release);
    }
    for (auto& s : batch) {
      s->action();
      std::lock_guard<std::mutex> hold(mu);
      s->done = s->ran = true;
    }
    if (!batch.empty()) cv.notify_all();
  }
  void Close() {
    std::lock_guard<std::mutex> hold(mu);
    open = false;
    for (auto& s : waiting) s->done = true;
    waiting.clear();
    any.store(false, std::memory_order_release);
    cv.notify_all();
  }
};

namespace {

// Runs the waiting actions once per frame on the main thread.
class MainThreadPump : public engine::Component {
 public:
  std::shared_ptr<MainThreadManager::Context> context;
  void Update() override {
    if (context) context->RunAll();
  }
  void OnDestroy() override {
    if (context) context->Close();
  }
};

}  // namespace

namespace {
// Guards m_mainThreadContext: Init (main thread) may replace it while a worker reads it.
// static: a lock or flag shared by the threads; it holds no game state
std::mutex g_contextMu;
}  // namespace

MainThreadManager& MainThreadManager::Instance() {
  // static: the one manager of the process; its context is set again by Init
  static MainThreadManager instance;
  return instance;
}

void MainThreadManager::Init() {
  auto ctx = std::make_shared<Context>();
  ctx->mainThread = std::this_thread::get_id();
  engine::GameObject* holder = engine::GameObject::Create("MainThreadManager");
  engine::World::Get().DontDestroyOnLoad(holder);
  holder->AddComponent<MainThreadPump>()->context = ctx;
  ctx->pump = holder;
  std::shared_ptr<Context> old;
  {
    std::lock_guard<std::mutex> hold(g_contextMu);
    old = std::exchange(m_mainThreadContext, ctx);
  }
  if (old) {
    old->Close();
    if (old->pump) engine::Destroy(old->pump.Get());
  }
}

bool MainThreadManager::RunOnMainThread(std::function<void()> runOnMain) {
  if (!runOnMain) return false;
  std::shared_ptr<Context> ctx;
  {
    std::lock_guard<std::mutex> hold(g_contextMu);
    ctx = m_mainThreadContext;
  }
  assert(ctx && "MainThreadManager::Init must run first");
  if (!ctx) {
    engine::Log::Error("MainThreadManager: RunOnMainThread before Init; action skipped");
    return false;
  }
  if (std::this_thread::get_id() == ctx->mainThread) {
    runOnMain();
    return true;
  }
  auto send = std::make_shared<Context::Send>();
  send->action = std::move(runOnMain);
  std::unique_lock<std::mutex> hold(ctx->mu);
  if (!ctx->open) return false;
  ctx->waiting.push_back(send);
  ctx->any.store(true, std::memory_order_release);
  ctx->cv.wait(hold, [&] { return send->done; });
  return send->ran;
}
