/*
 * Draws one check-in tile purely from the values passed in, so SignLayer can call it again after
 * each claim. The icon and the completed mark are switched as opposites, and a missing text child
 * is skipped.
 */
#include "rewards/SignItem.h"

#include <string>

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/scene/UIText.h"
#include "ui/UITool.h"

VOSTREL_COMPONENT(SignItem, "SignItem");

void SignItem::Init(int day, int amount, bool iscomplete) {
  engine::Transform* t = transform();
  if (engine::UIText* l = TransformExt::FindText(t, "text_title")) l->text = "Hari " + std::to_string(day);
  if (engine::UIText* l = TransformExt::FindText(t, "text_count")) l->text = "+" + std::to_string(amount);
  UITool::SetActive(t->Find("img_icon"), !iscomplete);
  UITool::SetActive(t->Find("img_complete"), iscomplete);
  gameObject()->SetName(std::to_string(day));
}
