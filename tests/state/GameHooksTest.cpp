// GameHooks: a scene component's hooks survive the late destroy of the component they replaced.
#include "state/GameHooks.h"

#include "state/StateFixture.h"

namespace {

class GameHooksTest : public statetest::StateFixture {};

TEST_F(GameHooksTest, ReleaseClearsOnlyTheOwnersGroup) {
  int oldLabels = 0, newLabels = 0;
  const int oldSession = 0, newSession = 0;  // stand-ins for two play controllers
  GameHooks::playSession->owner = &oldSession;
  GameHooks::playSession->UpdateLable = [&] { ++oldLabels; };
  // The next scene's controller registers before the old one's destroy arrives.
  GameHooks::playSession = {};
  GameHooks::playSession->owner = &newSession;
  GameHooks::playSession->UpdateLable = [&] { ++newLabels; };
  GameHooks::rating->owner = &oldSession;
  GameHooks::rating->Open = [] {};

  GameHooks::Release(GameHooks::playSession, &oldSession);  // late: no longer its group
  GameManager::SetStage(1);
  EXPECT_EQ(newLabels, 1);
  EXPECT_EQ(oldLabels, 0);
  EXPECT_TRUE(GameHooks::rating->Open);  // other groups untouched

  GameHooks::Release(GameHooks::playSession, &newSession);
  EXPECT_FALSE(GameHooks::playSession->UpdateLable);
  EXPECT_EQ(GameHooks::playSession->owner, nullptr);
  GameManager::SetStage(2);  // skipped now
  EXPECT_EQ(newLabels, 1);
}

}  // namespace
