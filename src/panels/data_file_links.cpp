// The data file panel's host over the channel switches, vertical panel, time-base bar, sweep and
// trigger panels and the trace display.
#include "panels/data_file_links.h"

#include "display/tdisplay.h"
#include "panels/channel_switches.h"
#include "panels/sweep_panel.h"
#include "panels/time_base_bar.h"
#include "panels/trigger_panel.h"
#include "panels/vertical_panel.h"

namespace k740 {

bool PanelsDataFileHost::ChannelShown(int channel) const {
    return p_.channels.Channel(channel).State() != 0;
}

int PanelsDataFileHost::Range(int channel) const {
    return p_.vertical.Range(channel);
}

int PanelsDataFileHost::TimeBasePosition() const {
    return p_.timeBase.Position();
}

int PanelsDataFileHost::BSweepState() const {
    return p_.sweep.BSweepState();
}

int PanelsDataFileHost::SweepStep() const {
    return p_.sweep.SweepStep();
}

const uint8_t* PanelsDataFileHost::LastData(int channel) const {
    return channel == 0 ? p_.display.LastDataA() : p_.display.LastDataB();
}

int PanelsDataFileHost::BlocksToRead() {
    return p_.display.BlocksToRead();
}

int PanelsDataFileHost::TriggerMode() const {
    return p_.trigger.ModeInForce();
}

void PanelsDataFileHost::ApplyTimeBase(int position) {
    p_.timeBase.MoveTo(position);
}

// The switch is brought to the stored state as a click would, then the stored step applies.
void PanelsDataFileHost::ApplyBSweep(int state, int step) {
    p_.sweep.BSweep().SetState(state);
    p_.sweep.SetStep(step);
}

void PanelsDataFileHost::ApplyRange(int channel, int range) {
    p_.vertical.SetRange(channel, range);
}

void PanelsDataFileHost::ShowLoadedTrace(int channel, const uint8_t* samples) {
    p_.display.LoadTrace(channel, samples);
    p_.display.SetLoadedVisible(channel, true);
}

void PanelsDataFileHost::HideLoadedTrace(int channel) {
    p_.display.SetLoadedVisible(channel, false);
}

void PanelsDataFileHost::Repaint() {
    p_.display.Invalidate(true);
}

} // namespace k740
