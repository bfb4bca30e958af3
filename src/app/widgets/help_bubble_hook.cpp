// The installed hide function of the help bubble.
#include "app/widgets/help_bubble_hook.h"

namespace k740 {

namespace {
std::function<void()>& Hider() {
    static std::function<void()> hide;
    return hide;
}
} // namespace

void HideHelpBubble() {
    if (Hider()) {
        Hider()();
    }
}

void SetHelpBubbleHider(std::function<void()> hide) {
    Hider() = std::move(hide);
}

} // namespace k740
