// LanguageTour: what a player reads on screen right now, checked against the text table: in English no
// visible label may carry a text of the Indonesian column (whole, or the fixed words of a format text).
#pragma once
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/scene/UIText.h"
#include "ui/LanguageManager.h"

namespace engine::test {

// The visible labels whose text comes from the Indonesian column ("path: text"), empty when none does.
inline std::vector<std::string> IndonesianOnScreen() {
  std::vector<std::string> found;
  LanguageManager* lm = LanguageManager::Instance();
  if (!lm || !lm->m_LanguageData) return {"the text table is not loaded"};
  std::vector<UIText*> texts;
  for (Transform* root : {World::Get().SceneRoot(), World::Get().PersistentRoot()})
    if (root) root->gameObject()->GetComponentsInChildren<UIText>(texts);
  for (UIText* t : texts) {
    if (!t->gameObject()->activeInHierarchy() || t->text.empty()) continue;
    for (const LanguageItem& row : lm->m_LanguageData->items) {
      if (row.IND.empty() || row.IND == row.EN) continue;
      // The fixed words before a format text's first placeholder ("Total menonton {0} video" -> "Total menonton ").
      const std::string head = row.IND.substr(0, row.IND.find('{'));
      const bool whole = t->text == row.IND;
      const bool formatted = head.size() >= 6 && head.size() < row.IND.size() && t->text.rfind(head, 0) == 0 &&
                             row.EN.rfind(head, 0) != 0;
      if (whole || formatted) {
        std::string path;
        for (Transform* p = t->transform(); p; p = p->parent()) path = p->gameObject()->name() + (path.empty() ? "" : "/" + path);
        found.push_back(path + ": \"" + t->text + "\" (" + row.KEY + ")");
        break;
      }
    }
  }
  return found;
}

}  // namespace engine::test
