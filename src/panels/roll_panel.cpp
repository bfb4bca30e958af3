// The roll controls over roll mode, and the chart set up from the trace display.
#include "panels/roll_panel.h"

#include "display/tdisplay.h"
#include "settings/colour_table.h"

namespace k740 {

namespace {

RollColours ChartColours() {
    const ColourValues& table = ColourTable();
    RollColours colours;
    colours.trace = {table[Index(ColourSlot::TraceA)], table[Index(ColourSlot::TraceB)]};
    colours.grid = table[Index(ColourSlot::Grid)];
    colours.background = table[Index(ColourSlot::Background)];
    return colours;
}

} // namespace

RollPanel::RollPanel(TDisplay& display, RollPanelLinks links, const std::string& dataDirectory)
    : display_(display), links_(std::move(links)), view_(display.Picture()),
      mode_(*this, view_, dataDirectory) {}

void RollPanel::SetRecordingName(const std::string& name) {
    // Whole characters: a continuation byte (10xxxxxx) never starts one.
    std::size_t end = 0;
    for (int characters = 0; end < name.size(); ++end) {
        if ((static_cast<unsigned char>(name[end]) & 0xC0) != 0x80 &&
            characters++ == kRollNameLength) {
            break;
        }
    }
    name_ = name.substr(0, end);
}

void RollPanel::ModeSwitchModel::Toggle() {
    Flip();
    if (State() != 0) {
        panel_.mode_.Enter();
    } else {
        panel_.mode_.Leave();
    }
}

void RollPanel::Sink(const uint8_t* a, const uint8_t* b, int n, bool lost) {
    // The peak switches, the grid and the channel switches act on the chart from the next block.
    view_.SetPeakMode(display_.PeakMode());
    view_.SetGrid(display_.GridOn());
    for (int channel = 0; channel < 2; ++channel) {
        view_.ShowChannel(channel, links_.channelOn(channel));
    }
    view_.SetColours(ChartColours());
    mode_.Sink(a, b, n, lost);
}

void RollPanel::RedrawLevelMarks() {
    display_.StampLevelMarks();
}

void RollPanel::ShowRollControls(bool roll) {
    if (roll) {
        links_.switchHoldOff();
    }
    links_.showRollControls(roll);
}

// Entering starts the chart on an empty display; leaving brings the traces back.
void RollPanel::Repaint() {
    display_.Invalidate(true);
}

} // namespace k740
