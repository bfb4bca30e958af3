// The one call every control makes on a mouse or key action: hide the help bubble. The bubble
// window installs its hide function when it is made; until then the call does nothing.
#pragma once
#include <functional>

namespace k740 {

void HideHelpBubble();
void SetHelpBubbleHider(std::function<void()> hide);

} // namespace k740
