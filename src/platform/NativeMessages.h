// NativeMessages: the engine-side mailbox through which native code posts string messages to a named
// object's method (the SDK's "UnitySendMessage"). Posting may happen from any thread; the receiving
// component drains its own object's mail on the main thread, once per frame, so handlers may touch game
// state. Messages to a name nobody drains simply wait (a phone's engine drops them; waiting lets the
// receiver be created after an early post).
#pragma once
#include <cstddef>
#include <functional>
#include <string>

class NativeMessages {
 public:
  // Native side, any thread: queue `param` for `method` of the object named `objectName`.
  static void Post(const std::string& objectName, const std::string& method, const std::string& param);
  // The receiver, main thread (its Update): hands every queued message for `objectName` to `deliver` in
  // posting order. Messages posted by a handler wait for the next drain.
  static void Drain(const std::string& objectName,
                    const std::function<void(const std::string& method, const std::string& param)>& deliver);
  // Messages waiting for `objectName` (tests, the stand-ins).
  static size_t Pending(const std::string& objectName);
  // Tests: forget everything queued.
  static void Clear();
};
