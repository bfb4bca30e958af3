// The voltmeter window's read-out: the peak-to-peak text of one channel and whether the trace
// touched the converter limits, repainted only when either changes.
#pragma once
#include <string>

#include "display/raster.h"

namespace k740 {

class VoltmeterReadout {
public:
    static constexpr Rgb kClippedColour = 0xFF0000;
    static constexpr size_t kTextLength = 23;

    explicit VoltmeterReadout(int channel) : channel_(channel) {}

    int Channel() const { return channel_; }
    const std::string& Text() const { return text_; }
    bool Clipped() const { return clipped_; }

    // Stores a new reading (cut to 23 characters); true when the read-out must be repainted.
    bool SetVoltmeterText(const std::string& text, bool clipped);
    // The text colour: the channel's trace colour, red while clipped.
    Rgb TextColour(Rgb channelColour) const { return clipped_ ? kClippedColour : channelColour; }

private:
    int channel_;
    std::string text_;
    bool clipped_ = false;
};

} // namespace k740
