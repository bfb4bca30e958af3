// The one call every control makes on a mouse or key action: hide the help bubble. The bubble
// window installs its hide function when it is made; until then the call does nothing.
#pragma once
#include <functional>

namespace k740 {

void HideHelpBubble();
// A pointer move over a control: the bubble goes when the pointer left the last remembered
// position, and the remembered position is cleared; otherwise the position is remembered.
void HideHelpBubbleOnMove(int& lastX, int& lastY, int x, int y);
void SetHelpBubbleHider(std::function<void()> hide);

} // namespace k740
