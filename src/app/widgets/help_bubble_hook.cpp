// The installed hide function of the help bubble.
#include "app/widgets/help_bubble_hook.h"

#include <map>

namespace k740 {

namespace {
// Function-local statics are built on first use, so calls from other files' static initialisers
// find them ready.
std::function<void()>& Hider() {
    static std::function<void()> hide;
    return hide;
}
std::map<int, std::string>& Notes() {
    static std::map<int, std::string> notes;
    return notes;
}
} // namespace

void HideHelpBubble() {
    if (Hider()) {
        Hider()();
    }
}

void HideHelpBubbleOnMove(int& lastX, int& lastY, int x, int y) {
    // (0,0) means nothing remembered: from (0,0), a move to (5,7) is remembered, and the next move
    // to (6,7) hides the bubble and clears the position again.
    if ((lastX != 0 || lastY != 0) && (x != lastX || y != lastY)) {
        HideHelpBubble();
        lastX = 0;
        lastY = 0;
    } else {
        lastX = x;
        lastY = y;
    }
}

void SetHelpBubbleHider(std::function<void()> hide) {
    Hider() = std::move(hide);
}

void SetHelpBubbleNote(int controlId, std::string note) {
    Notes()[controlId] = std::move(note);
}

const std::string& HelpBubbleNote(int controlId) {
    // operator[] adds an empty note for an unknown id, so every id yields a string reference.
    return Notes()[controlId];
}

} // namespace k740
