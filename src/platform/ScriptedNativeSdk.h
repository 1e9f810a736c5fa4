// ScriptedNativeSdk: the native SDK fake for tests. It records every call and answers the retstring
// entry point from `answers` (by action code; "" otherwise). Callback messages are posted by the test
// (Reply, or NativeMessages::Post directly), exactly as the SDK would post them.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/NativeMessages.h"
#include "platform/NativeSdk.h"

class ScriptedNativeSdk : public NativeSdk {
 public:
  struct Call {
    std::string entry;  // "void", "void_callback" or "retstring"
    int action = 0;
    int tag = 0;
    std::string param;
  };
  std::vector<Call> calls;
  std::map<int, std::string> answers;

  void CallActionVoid(int action, const std::string& param) override { calls.push_back({"void", action, 0, param}); }
  void CallActionVoidCallback(int action, int tag, const std::string& param) override {
    calls.push_back({"void_callback", action, tag, param});
  }
  std::string CallActionRetString(int action, const std::string& param) override {
    calls.push_back({"retstring", action, 0, param});
    auto it = answers.find(action);
    return it == answers.end() ? std::string() : it->second;
  }

  // Calls of one action code, in order.
  std::vector<Call> CallsOf(int action) const {
    std::vector<Call> out;
    for (auto& c : calls)
      if (c.action == action) out.push_back(c);
    return out;
  }
  // Posts "tag#$#value#$#action" to "_OVLibraryUnity_", as the SDK does.
  static void Reply(int tag, const std::string& value, int action) {
    NativeMessages::Post("_OVLibraryUnity_", "Native_Callback",
                         std::to_string(tag) + "#$#" + value + "#$#" + std::to_string(action));
  }
};
