// The suite's one reset of process-wide state: before each test (after its suite's SetUpTestSuite) and
// after it (once its fixture is gone), app::ResetProcessState() starts a new game context (every folder's
// hooks, channels, sinks, requests and flags as a fresh process has them) and clears the weak handles and
// the engine's caches. Registered when the test program starts.
#include <gtest/gtest.h>

#include "app/ProcessState.h"

namespace {

class ProcessReset : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { app::ResetProcessState(); }
  void OnTestEnd(const ::testing::TestInfo&) override { app::ResetProcessState(); }
};

const bool kRegistered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new ProcessReset);
  return true;
}();

}  // namespace
