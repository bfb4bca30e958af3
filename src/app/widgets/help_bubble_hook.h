// The one call every control makes on a mouse or key action: hide the help bubble (the bubble
// window installs its hide function when it is made; until then the call does nothing); and the
// values controls add to their bubble's text.
#pragma once
#include <functional>
#include <string>

namespace k740 {

void HideHelpBubble();
// A pointer move over a control: the bubble goes when the pointer left the last remembered
// position, and the remembered position is cleared; otherwise the position is remembered.
void HideHelpBubbleOnMove(int& lastX, int& lastY, int x, int y);
void SetHelpBubbleHider(std::function<void()> hide);
// A value that a control's bubble shows after its help text ("512 samples in view"), so that
// the control needs no second bubble of its own; empty for none.
void SetHelpBubbleNote(int controlId, std::string note);
const std::string& HelpBubbleNote(int controlId);

} // namespace k740
