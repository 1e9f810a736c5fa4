// ABTool: which objects stay visible for which check-in group, built from content as a scene would.
#include "ui/ABTool.h"

#include <gtest/gtest.h>

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/store/PlayerPrefs.h"
#include "harness/Harness.h"

namespace {

TEST(ABToolTest, HidesTheObjectOutsideItsGroup) {
  struct Case {
    const char* stored;  // the player's Sign letter ("" = not assigned)
    nlohmann::json fields;
    bool visible;
  } cases[] = {
      {"B", {{"ab", "b"}}, true},  // compared in upper case
      {"B", {{"ab", "B"}}, true},
      {"B", nlohmann::json::object(), false},  // default "A"
      {"A", nlohmann::json::object(), true},
      {"B", {{"ab", "A"}, {"setEnable", false}}, true},
      {"", {{"ab", "A"}}, false},  // an empty slot matches neither letter
      {"", {{"ab", "B"}}, false},
  };
  for (const Case& c : cases) {
    engine::test::Harness h;
    engine::PlayerPrefs::SetString("AB_Sign", c.stored);
    nlohmann::json component = c.fields;
    component["type"] = "ABTool";
    nlohmann::json node = {{"name", "BtnSign"}, {"components", {component}}};
    engine::GameObject* go = engine::Content::BuildNode(node, nullptr, "fixture");
    ASSERT_NE(go, nullptr);
    ASSERT_NE(go->GetComponent<ABTool>(), nullptr);
    EXPECT_EQ(go->activeSelf(), c.visible) << "stored '" << c.stored << "', fields " << c.fields.dump();
  }
}

}  // namespace
