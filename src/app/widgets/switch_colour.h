// The colour of a switch's indicator and lamp: an entry of the display colour table (so the
// switch follows the colour dialog) or one of the fixed colours.
#pragma once
#include <QColor>
#include <cstdint>

#include "settings/colour_table.h"

namespace k740 {

class SwitchColour {
public:
    static SwitchColour Black();
    static SwitchColour Grey();
    static SwitchColour LightGrey();
    // The current value of a colour table entry, read each time the switch is drawn.
    static SwitchColour Table(ColourSlot slot);

    QColor Value() const;

private:
    explicit SwitchColour(const std::uint32_t* rgb) : rgb_(rgb) {}
    const std::uint32_t* rgb_;
};

inline const QColor kLightGrey(192, 192, 192);
inline const QColor kGrey(128, 128, 128);

} // namespace k740
