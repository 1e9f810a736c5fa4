// The language tool on UI elements: texts from the table, language changes while shown or hidden, the
// child of the current language, and art swapped for its language variant.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/scene/SpriteRenderer.h"
#include "engine/scene/UIImage.h"
#include "engine/scene/UIText.h"
#include "harness/Harness.h"
#include "ui/LanguageManager.h"
#include "ui/LocalTool.h"

namespace {

using json = nlohmann::json;

// Gives each test its own content root with a few art files and a two-row table, and puts the real
// root back afterwards. Nodes are built from JSON, so the tools go through the same loading as
// real content.
class LocalToolTest : public ::testing::Test {
 protected:
  LocalToolTest() {
    real_ = engine::Content::Root();
    // The process id in the name keeps test processes running at the same time out of each other's
    // files.
    dir_ = std::filesystem::temp_directory_path() / ("vostrel-localtool-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    // Base art and its variants: an Indonesian one, an English one under the sub-path, and a world sprite.
    for (const char* f : {"btn_play", "Language/IND/btn_play", "Language/menu/btn_play", "flag", "Language/IND/flag"}) {
      // The English sub-path has a variant of btn_play but none of flag, which the missing-variant
      // test depends on.
      const auto p = dir_ / "art" / (std::string(f) + ".svg");
      std::filesystem::create_directories(p.parent_path());
      std::ofstream(p) << "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>";
    }
    engine::Content::SetRoot(dir_.string());
    // Cached content belongs to the old root, so the cache is cleared whenever the root changes,
    // here and in the destructor.
    engine::Content::ClearCache();
    lm = LanguageManager::Instance();
    lm->m_LanguageData = LanguageManager::ParseTable(
        "KEY,EN,IND\nstring_play,PLAY,MAIN\nstring_later,Later,\"Nanti, saja\"\n");
  }
  ~LocalToolTest() override {
    // The world goes first, so its objects are destroyed while the fixture's content root and
    // files are still in place.
    h.world.reset();
    engine::Content::SetRoot(real_);
    engine::Content::ClearCache();
    std::filesystem::remove_all(dir_);
  }
  engine::GameObject* Build(const json& node) { return engine::Content::BuildNode(node, nullptr, "local tool fixture"); }
  // The same node and its children as UI objects.
  engine::GameObject* BuildUi(json node) {
    // The node was taken by value, so adding the rects does not change the caller's JSON.
    AddRects(node);
    return Build(node);
  }
  // Gives the node and, by recursion, all its descendants the same 200 by 60 rect, replacing one
  // that is already there. Children need their own because a rect on the parent does not make them
  // UI objects.
  static void AddRects(json& node) {
    node["rect"] = {{"size", {200, 60}}};
    if (node.contains("children"))
      for (auto& c : node["children"]) AddRects(c);
  }
  // The object must have a Text component, since the result is dereferenced without a check.
  static std::string TextOf(engine::GameObject* go) { return go->GetComponent<engine::UIText>()->text; }

  engine::test::Harness h;
  LanguageManager* lm = nullptr;
  std::string real_;
  std::filesystem::path dir_;
};

TEST_F(LocalToolTest, LabelTakesItsTextFromTheTable) {
  engine::GameObject* own = BuildUi({{"name", "Play"},
                                   {"components", {{{"type", "Text"}, {"text", "literal"}},
                                                   {{"type", "LocalTool"}, {"text_key", "string_play"}}}}});
  // No frame has been stepped yet: the tool fills in the label while the node is being built, so
  // the literal text is already gone.
  EXPECT_EQ(TextOf(own), "MAIN") << "the Text on the tool's own object";
  engine::GameObject* named = BuildUi({{"name", "Later"},
                                     {"components", {{{"type", "LocalTool"}, {"text_key", "string_later"},
                                                      {"text_Target", {{"path", "./Label"}}}}}},
                                     {"children", {{{"name", "Label"}, {"components", {{{"type", "Text"}}}}}}}});
  // The target path is resolved from the tool's own object, so the tool can sit on a parent and
  // write to a child's label. The comma survives because the cell is quoted in the table.
  EXPECT_EQ(TextOf(named->Find("Label")), "Nanti, saja");
  engine::GameObject* missing = BuildUi({{"name", "Odd"},
                                       {"components", {{{"type", "Text"}, {"text", "x"}},
                                                       {{"type", "LocalTool"}, {"text_key", "string_unknown"}}}}});
  EXPECT_EQ(TextOf(missing), "string_unknown") << "a missing text shows its key";
  engine::GameObject* none = BuildUi({{"name", "Plain"},
                                    {"components", {{{"type", "Text"}, {"text", "kept"}}, {{"type", "LocalTool"}}}}});
  EXPECT_EQ(TextOf(none), "kept") << "no key: the label is left alone";
}

TEST_F(LocalToolTest, LanguageChangeRefreshesShownLabelsAndHiddenOnesWhenShownAgain) {
  engine::GameObject* shown = BuildUi({{"name", "A"},
                                     {"components", {{{"type", "Text"}}, {{"type", "LocalTool"}, {"text_key", "string_play"}}}}});
  engine::GameObject* hidden = BuildUi({{"name", "B"},
                                      {"components", {{{"type", "Text"}}, {{"type", "LocalTool"}, {"text_key", "string_play"}}}}});
  h.Step();  // the tools register on their first frame
  // Hidden only after it has registered, so the test covers a tool that is known to the manager
  // but inactive when the language changes.
  hidden->SetActive(false);

  lm->SetLanguage(Language::EN);
  EXPECT_EQ(TextOf(shown), "PLAY");
  EXPECT_EQ(TextOf(hidden), "MAIN") << "a hidden element waits";
  hidden->SetActive(true);
  // No further language change or frame is needed: becoming active is what makes the tool read the
  // table again.
  EXPECT_EQ(TextOf(hidden), "PLAY");

  engine::Destroy(shown);
  // The step lets the destruction take effect before the next change calls the remaining handlers.
  h.Step();
  lm->SetLanguage(Language::IND);  // the destroyed tool is no longer called
  EXPECT_EQ(TextOf(hidden), "MAIN");
}

TEST_F(LocalToolTest, OnlyTheChildOfTheCurrentLanguageIsShown) {
  // The children start the wrong way round, English shown and Indonesian hidden, so a tool that
  // did nothing would fail the checks.
  engine::GameObject* go = BuildUi({{"name", "Banner"},
                                  {"components", {{{"type", "LocalTool"}, {"mulGameObject", true}}}},
                                  {"children", {{{"name", "EN"}}, {{"name", "IND"}, {"active", false}}, {{"name", "Deco"}}}}});
  EXPECT_FALSE(go->Find("EN")->activeSelf());
  EXPECT_TRUE(go->Find("IND")->activeSelf());
  // Any child not named after the current language is hidden, so decoration under such an object
  // does not stay visible.
  EXPECT_FALSE(go->Find("Deco")->activeSelf());
  h.Step();
  lm->SetLanguage(Language::EN);
  EXPECT_TRUE(go->Find("EN")->activeSelf());
  EXPECT_FALSE(go->Find("IND")->activeSelf());
}

TEST_F(LocalToolTest, ImageTakesTheVariantOfItsLanguage) {
  engine::GameObject* go = BuildUi({{"name", "Btn"},
                                  {"components", {{{"type", "Image"}, {"sprite", "btn_play"}},
                                                  {{"type", "LocalTool"}, {"image_Target", {{"path", "."}}},
                                                   {"image_path", "menu"}}}}});
  auto* img = go->GetComponent<engine::UIImage>();
  EXPECT_EQ(img->sprite(), "Language/IND/btn_play");
  EXPECT_EQ(go->GetComponent<LocalTool>()->image_path, "menu/") << "the sub-path gets its slash after the first refresh";
  // The tool must have had its first frame, or it would not be registered and would miss the
  // language change.
  h.Step();
  lm->SetLanguage(Language::EN);
  // Built from the corrected sub-path: "Language/", "menu/" and "btn_play". Without the added
  // slash the name would not match the file.
  EXPECT_EQ(img->sprite(), "Language/menu/btn_play") << "English looks under the sub-path";
}

TEST_F(LocalToolTest, WorldSpriteSwappedOnlyWhenNoImageSpriteAndMissingVariantsKeepTheArt) {
  // Uses Build and not BuildUi, so the object has no rect and is a plain world object with a
  // SpriteRenderer.
  engine::GameObject* go = Build({{"name", "Flag"},
                                  {"components", {{{"type", "SpriteRenderer"}, {"sprite", "flag"}},
                                                  {{"type", "LocalTool"}, {"render_Target", {{"path", "."}}}}}}});
  EXPECT_EQ(go->GetComponent<engine::SpriteRenderer>()->sprite(), "Language/IND/flag");
  h.Step();
  lm->SetLanguage(Language::EN);  // no English variant: the Indonesian art stays
  // When no candidate exists the tool leaves the sprite as it is. It does not go back to the base
  // art "flag".
  EXPECT_EQ(go->GetComponent<engine::SpriteRenderer>()->sprite(), "Language/IND/flag");
}

}  // namespace
