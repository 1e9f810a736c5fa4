// Every table text of every template fits its label in both languages: a single-line label is at least as
// wide as its text, so no word runs past its button or panel ("Exchange" over its button's edge, a
// video button's caption under its icon).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Graphics.h"
#include "engine/scene/UIText.h"
#include "harness/Harness.h"
#include "ui/LanguageManager.h"
#include "ui/LocalTool.h"

namespace {

const bool kDummyVideo = (setenv("SDL_VIDEODRIVER", "dummy", 1), true);

std::string PathOf(engine::Transform* t) {
  std::string p;
  for (; t; t = t->parent()) p = t->gameObject()->name() + (p.empty() ? "" : "/" + p);
  return p;
}

TEST(TextFit, EveryTableTextFitsItsSingleLineLabelInBothLanguages) {
  (void)kDummyVideo;
  engine::test::Harness h;
  auto renderer = engine::CreateHeadlessRenderer(360, 640);
  ASSERT_TRUE(renderer);
  auto graphics = engine::Graphics::Install(*h.world, *renderer, engine::Content::Root());
  LanguageManager::Instance()->Setup();
  // Templates are built under an inactive holder: nothing wakes, the labels and their rects are there.
  engine::GameObject* holder = engine::GameObject::Create("Holder", nullptr, true);
  holder->SetActive(false);
  std::vector<std::string> faults;
  for (const auto& e : std::filesystem::directory_iterator(engine::Content::Root() + "/templates")) {
    if (e.path().extension() != ".json") continue;
    const std::string name = e.path().stem().string();
    engine::GameObject* go = engine::Instantiate(name, holder->transform());
    if (!go) continue;
    std::vector<LocalTool*> tools;
    go->GetComponentsInChildren<LocalTool>(tools, true);
    for (::Language lang : {::Language::IND, ::Language::EN}) {
      LanguageManager::Instance()->SetLanguage(lang);
      for (LocalTool* lt : tools) {
        engine::UIText* text = lt->text_Target.Get();
        if (!text) text = lt->GetComponent<engine::UIText>();  // the default target, set when it wakes
        lt->text_Target = text;
        if (!text || lt->text_key.empty() || text->wrap) continue;
        lt->Refresh();
        auto* rt = text->rectTransform();
        if (!rt) continue;
        const float room = rt->RectSize().x, need = text->PreferredSize().x;
        if (need > room + 2)
          faults.push_back(name + ": " + PathOf(text->transform()) + " (" + (lang == ::Language::EN ? "EN" : "IND") +
                           ") \"" + text->text + "\" needs " + std::to_string(static_cast<int>(need)) + " of " +
                           std::to_string(static_cast<int>(room)));
      }
    }
    LanguageManager::Instance()->SetLanguage(::Language::IND);
  }
  engine::Destroy(holder);
  h.Step();
  for (const std::string& f : faults) ADD_FAILURE() << f;
  graphics.reset();
}

}  // namespace
