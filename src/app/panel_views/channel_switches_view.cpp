// Control ids, classes and colours of the channel and display-mode switches.
#include "app/panel_views/channel_switches_view.h"

#include "app/widgets/tswitch.h"
#include "ids/control_ids.h"

namespace k740 {

// Each channel's switch takes the trace colour slot of the same index, so channel 0 is drawn in
// TraceA's colour and channel 3 in TraceD's.
void CreateChannelSwitchesView(QWidget* form, ChannelSwitches& panel) {
    const ColourSlot traces[4] = {ColourSlot::TraceA, ColourSlot::TraceB, ColourSlot::TraceC,
                                  ColourSlot::TraceD};
    for (int ch = 0; ch < 4; ++ch) {
        new TPSwitch(form, kControlChannel[ch], &panel.Channel(ch),
                     SwitchColour::Table(traces[ch]));
    }
    // Unlike the four channel switches, the line-mode and converter-limits switches use grey
    // rather than a trace colour.
    new TSwitch(form, kControlLineMode, &panel.LineMode(), SwitchColour::Grey());
    new TSwitch(form, kControlConverterLimits, &panel.ConverterLimits(), SwitchColour::Grey());
}

} // namespace k740
