// The hooks a running game needs: each scope's empty callables are named in one line.
#include <gtest/gtest.h>

#include "app/HookCheck.h"

namespace {

void FillProcessGroups() {
  GameHooks::analytics = {nullptr, [](const std::string&) {}, [](const std::string&) {},
                          [](const std::string&) {}, [] { return std::string(); }};
  GameHooks::startup->isNewUser = [] { return false; };
  GameHooks::topBar = {nullptr, [](float) {}, [](int) {}, [](bool) {}, [](bool) {}, [] { return nullptr; }};
  GameHooks::energyDialogs->Open = [](const std::string&, int) { return nullptr; };
  GameHooks::rating->Open = [] {};
}

TEST(HookCheckTest, EveryProcessHookFilledPassesAndEachEmptyOneIsNamed) {
  FillProcessGroups();
  EXPECT_EQ(app::MissingHooksLine(GameHooks::Scope::Process), "");
  GameHooks::rating = {};
  GameHooks::topBar->TopPanel = nullptr;
  const std::string line = app::MissingHooksLine(GameHooks::Scope::Process);
  EXPECT_NE(line.find("topBar.TopPanel, rating.Open"), std::string::npos) << line;
  EXPECT_EQ(line.find("analytics"), std::string::npos) << line;
  EXPECT_EQ(line.find('\n'), std::string::npos);
}

TEST(HookCheckTest, TheGameSceneGroupsAreApartFromTheProcessOnes) {
  FillProcessGroups();
  const std::string line = app::MissingHooksLine(GameHooks::Scope::GameScene);
  EXPECT_NE(line.find("in the game scene"), std::string::npos) << line;
  EXPECT_NE(line.find("spLevel.OpenWheel"), std::string::npos) << line;
  EXPECT_NE(line.find("camera.mainCamera"), std::string::npos) << line;
}

}  // namespace
