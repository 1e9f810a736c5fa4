// The knife counter: one icon per knife of the supply, the used ones dimmed from the front.
#include <gtest/gtest.h>

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/scene/UIImage.h"
#include "gameplay/KnifeCounter.h"
#include "harness/Harness.h"

namespace {

// Drives a KnifeCounter on its own, with no target or knives around it. SetUp points Content at
// the test content, adds the counter to a fresh object and gives it an icon and two colours that
// the tests compare against. The tests then call setUpCounter to build the row and setHitedKnife
// to dim it. Frames are stepped just where an object has to be destroyed.
class KnifeCounterTest : public ::testing::Test {
 protected:
  engine::test::Harness h;
  // Read before SetUp replaces the root, so TearDown can put it back for the tests that follow in
  // the same process.
  std::string prevRoot = engine::Content::Root();
  KnifeCounter* counter = nullptr;
  void SetUp() override {
    engine::Content::SetRoot(VOSTREL_CONTENT_DIR);
    counter = engine::GameObject::Create("Counter")->AddComponent<KnifeCounter>();
    counter->knifeIcon = "KnifeIcon";
    counter->activeColor = {1, 1, 1, 1};
    counter->deactiveColor = {0.2f, 0.2f, 0.2f, 0.5f};
  }
  void TearDown() override { engine::Content::SetRoot(prevRoot); }
};

TEST_F(KnifeCounterTest, DimsTheLeadingIconsOfTheUsedKnives) {
  counter->setUpCounter(7);
  ASSERT_EQ(counter->iconList.size(), 7u);
  // The counts go down as well as up, and past the row: 2 after 3 must turn icon 2 active again,
  // and 9 must dim all seven icons without reaching beyond the list.
  for (int used : {0, 3, 2, 7, 9}) {
    counter->setHitedKnife(used);
    for (int i = 0; i < 7; ++i)
      EXPECT_EQ(counter->IconColor(i), i < used ? counter->deactiveColor : counter->activeColor)
          << "icon " << i << " with " << used << " used";
  }
}

TEST_F(KnifeCounterTest, IconsAreImagesUnderTheCounterInOrder) {
  counter->setUpCounter(3);
  ASSERT_EQ(counter->transform()->childCount(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(counter->transform()->GetChild(i)->gameObject(), counter->iconList[i].Get());
    auto* img = counter->iconList[i]->GetComponent<engine::UIImage>();
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->color, counter->activeColor);
  }
}

TEST_F(KnifeCounterTest, ANewTargetReplacesTheIcons) {
  counter->setUpCounter(7);
  counter->setHitedKnife(5);
  // Copied before the second setUpCounter refills the list. Refs are needed because they can still
  // be asked about an object after it is destroyed.
  std::vector<engine::Ref<engine::GameObject>> old = counter->iconList;
  counter->setUpCounter(4);
  ASSERT_EQ(counter->iconList.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(counter->IconColor(i), counter->activeColor);
  h.Step();
  for (auto& o : old) EXPECT_FALSE(o) << "the old icons are gone";
  EXPECT_EQ(counter->transform()->childCount(), 4);
}

TEST_F(KnifeCounterTest, TheFirstCounterStaysTheOneAndADuplicateRemovesItself) {
  EXPECT_EQ(KnifeCounter::intance.Get(), counter);
  engine::GameObject* dupObj = engine::GameObject::Create("Counter2");
  dupObj->AddComponent<KnifeCounter>();
  engine::Ref<engine::GameObject> dup(dupObj);
  h.Step();
  EXPECT_FALSE(dup);
  EXPECT_EQ(KnifeCounter::intance.Get(), counter);
  engine::Destroy(counter->gameObject());
  h.Step();
  EXPECT_FALSE(KnifeCounter::intance) << "reads null once gone, so the next scene's counter registers";
  auto* next = engine::GameObject::Create("Counter3")->AddComponent<KnifeCounter>();
  EXPECT_EQ(KnifeCounter::intance.Get(), next);
}

}  // namespace
