// Fixed switch colours and references into the colour table.
#include "app/widgets/switch_colour.h"

namespace k740 {

namespace {
// Static storage keeps the pointers handed out below valid for the whole run.
const std::uint32_t kBlackRgb = 0x000000;
const std::uint32_t kGreyRgb = 0x808080;
const std::uint32_t kLightGreyRgb = 0xC0C0C0;
} // namespace

SwitchColour SwitchColour::Black() {
    return SwitchColour(&kBlackRgb);
}
SwitchColour SwitchColour::Grey() {
    return SwitchColour(&kGreyRgb);
}
SwitchColour SwitchColour::LightGrey() {
    return SwitchColour(&kLightGreyRgb);
}
SwitchColour SwitchColour::Table(ColourSlot slot) {
    // Only a pointer into the table is kept, so a colour changed there later shows at the next
    // Value call.
    return SwitchColour(&ColourTable()[Index(slot)]);
}

QColor SwitchColour::Value() const {
    // Any top byte is overridden with 0xFF, so the colour is always opaque: 0x808080 gives
    // 0xFF808080.
    return QColor::fromRgb(static_cast<QRgb>(*rgb_ | 0xFF000000u));
}

} // namespace k740
