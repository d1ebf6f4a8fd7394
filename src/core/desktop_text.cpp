/*
 * Replaces the label's text on enabling, and leaves it as authored when the replacement is empty
 * or the input source isn't named desktop.
 */
#include "core/desktop_text.h"

#include "engine/scene/node.h"
#include "engine/scene/world.h"
#include "engine/ui/graphics.h"
#include "engine/xr/input.h"

namespace mw {

void DesktopText::OnEnable() {
  const XrInput* in = world().Find<XrInput>();
  if (text.empty() || !in || !in->source() || in->source()->name() != "desktop") return;
  if (auto* label = node().GetComponent<UiText>()) label->SetText(text);
}

}  // namespace mw

MW_REGISTER(mw::DesktopText)
