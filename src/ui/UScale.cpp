/*
 * Writes absolute local scales on press and release, so a tapped object ends at 1 whatever scale
 * it had.
 */
#include "ui/UScale.h"

#include "engine/core/Content.h"
#include "engine/core/Transform.h"

VOSTREL_COMPONENT(UScale, "UScale");

void UScale::OnPointerDown(engine::PointerEventData&) { transform()->localScale = {kPressedScale, kPressedScale}; }

void UScale::OnPointerUp(engine::PointerEventData&) { transform()->localScale = {1, 1}; }
