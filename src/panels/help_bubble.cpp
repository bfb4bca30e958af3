// The help bubble's idle check and placement.
#include "panels/help_bubble.h"

namespace k740 {

// Polls within 1000 ms of the last noted time do nothing; a pointer found elsewhere restarts that
// wait, so the bubble shows once two polls over a second apart find the same point.
int HelpBubbleIdle::Check(std::int64_t now, BubblePoint pointer, bool bubbleVisible,
                          int controlUnderPointer) {
    if (now - time_ <= kRestMs || bubbleVisible) {
        return 0;
    }
    if (!(pointer == remembered_)) {
        remembered_ = pointer;
        time_ = now;
        return 0;
    }
    if (controlUnderPointer < 0) {
        return 0;
    }
    time_ = now;
    return HasHelpBubble(controlUnderPointer) ? controlUnderPointer : 0;
}

BubblePoint PlaceBubble(BubblePoint origin, int width) {
    int x = origin.x;
    // Example: x 600 with width 60 ends at 660, so x becomes 578.
    if (x + width > 640) {
        x = 638 - width;
    }
    if (x < 120 && x + width > 120) {
        x = 120 - width;
    }
    if (x < 2) {
        x = 2;
    }
    return {x, origin.y};
}

} // namespace k740
