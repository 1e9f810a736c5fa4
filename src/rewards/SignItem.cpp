#include "rewards/SignItem.h"

#include <string>

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Texts.h"
#include "engine/scene/UIText.h"
#include "foundation/GameTools.h"
#include "ui/LanguageManager.h"
#include "ui/UITool.h"

VOSTREL_COMPONENT(SignItem, "SignItem");

void SignItem::Init(int day, int amount, bool iscomplete) {
  engine::Transform* t = transform();
  if (engine::UIText* l = TransformExt::FindText(t, "text_title")) 
    l->text = engine::Texts::Fill(LanguageManager::TextOr("string_day_n", "Hari {0}"), {std::to_string(day)});
  if (engine::UIText* l = TransformExt::FindText(t, "text_count")) l->text = "+" + GameTools::FormatIndNum(amount);
  UITool::SetActive(t->Find("img_icon"), !iscomplete);
  UITool::SetActive(t->Find("img_complete"), iscomplete);
  gameObject()->SetName(std::to_string(day));
}
