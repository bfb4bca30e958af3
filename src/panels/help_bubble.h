// When and where the help bubble appears: after the pointer has rested over a panel control for
// more than a second, beside the pointer, kept inside the panel's width.
#pragma once
#include <cstdint>

namespace k740 {

struct BubblePoint {
    int x = 0;
    int y = 0;
    bool operator==(const BubblePoint&) const = default;
};

class HelpBubbleIdle {
public:
    static constexpr std::int64_t kRestMs = 1000;

    // One idle check at time now (ms). pointer is in screen coordinates; controlUnderPointer
    // is the id of the control there, or -1 when no window is there. Returns the control id
    // whose bubble is to be shown now, or 0.
    int Check(std::int64_t now, BubblePoint pointer, bool bubbleVisible, int controlUnderPointer);
    // The bubble was hidden: the pointer must come to rest anew.
    void Forget() { remembered_ = {}; }

private:
    BubblePoint remembered_;
    std::int64_t time_ = 0;
};

// Panel controls have ids 5000..5999; others get no bubble.
constexpr bool HasHelpBubble(int controlId) {
    return controlId >= 5000 && controlId <= 5999;
}
// Ids below 5901 take their text from the text library, the function switches (5901 on) from
// the function library.
constexpr bool FunctionHelpText(int controlId) {
    return controlId >= 5901;
}
inline constexpr int kNoHelpTextId = 1001;
inline constexpr int kBubbleHeight = 17;

// The bubble's top-left corner: origin is the pointer minus (10, 20), each at least 0, already in
// the client's coordinates; x is then moved so the bubble stays within 2..638 and does not reach
// across x = 120 from the left.
BubblePoint PlaceBubble(BubblePoint origin, int width);

} // namespace k740
