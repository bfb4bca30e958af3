// Assigning and removing the functions of the switch row, and the extra behaviour of the special
// functions when they start and end.
#include "analysis/function_switches.h"

namespace k740 {

FunctionSwitches::FunctionSwitches(TDisplay& display, ReadoutModel& readout, FunctionPanels& panels,
                                   const FunctionLibrary& library)
    : display_(display), readout_(readout), panels_(panels), library_(library) {
    channel_.fill(-1);
}

void FunctionSwitches::Released(int n, int channel) {
    if (!Valid(n) || !Enabled(n)) {
        return;
    }
    // The pair shrinks on every release of this switch, whichever state it leads to.
    if (n == fn::kShrinkCursors) {
        display_.ShrinkHorizontalPair();
    }
    if (on_[n]) {
        Remove(n, false);
        return;
    }
    if (Assign(n, channel)) {
        Activate(n, channel);
    }
}

void FunctionSwitches::AssignByDialog(int n, int channel) {
    if (!Valid(n) || !Enabled(n) || on_[n]) {
        return;
    }
    if (Assign(n, channel)) {
        Activate(n, channel);
    }
}

// Puts function n on a channel; refused without a channel, on a channel that has a function,
// and for Average and MultiWave on C and D. A refused switch stays off.
bool FunctionSwitches::Assign(int n, int channel) {
    if (channel_[n] != -1) {
        // Switched off by closing its window, the voltmeter still sits on its old channel.
        Remove(n, false);
    }
    if (channel < 0 || channel >= kChannels || !display_.SetFunction(n, channel)) {
        return false;
    }
    on_[n] = true;
    channel_[n] = channel;
    if (n == fn::kMultiWave) {
        // Through the line switch, so that its face, shape prediction and key follow.
        if (panels_.LineSwitchOn()) {
            panels_.SetLineSwitch(false);
        }
        display_.UseCopyDraw(channel);
    }
    if (!display_.ChannelShown(channel)) {
        panels_.SwitchChannel(channel, true);
    }
    if (channel < 2) {
        readout_.ShowFunctionName(channel, kFunctionIdBase + n);
    }
    display_.Invalidate(false);
    return true;
}

void FunctionSwitches::Activate(int n, int channel) {
    switch (n) {
    case fn::kXY:
        if (panels_.LineSwitchOn()) {
            panels_.SetLineSwitch(false);
        }
        break;
    case fn::kFft:
        if (!panels_.LineSwitchOn()) {
            panels_.SetLineSwitch(true);
        }
        if (!panels_.VerticalCursorSwitchOn()) {
            panels_.SetVerticalCursorSwitch(true);
        }
        panels_.StartFft();
        break;
    case fn::kVoltmeter:
        panels_.OpenVoltmeter(channel);
        break;
    default:
        break;
    }
}

void FunctionSwitches::Remove(int n, bool byChannelSwitch) {
    const int channel = channel_[n];
    // Off first: the channel switch turned off below comes back through ReleaseChannel.
    on_[n] = false;
    channel_[n] = -1;
    if (channel < 0) {
        return;
    }
    // Switched off by its channel switch, the channel has hidden itself and its read-outs.
    if (!byChannelSwitch && display_.ChannelShown(channel)) {
        if (channel >= 2) {
            panels_.SwitchChannel(channel, false);
        } else {
            readout_.ShowChannel(channel, true);
        }
    }
    display_.SetXorDraw(channel);
    display_.SetFunction(0, channel);
    display_.Invalidate(false);
    if (n == fn::kFft) {
        panels_.StopFft();
    } else if (n == fn::kVoltmeter) {
        panels_.CloseVoltmeter();
    }
}

bool FunctionSwitches::FunctionOn(int channel) const {
    for (int n = 1; n <= kFunctionCount; ++n) {
        if (channel_[n] == channel) {
            return true;
        }
    }
    return false;
}

void FunctionSwitches::ReleaseChannel(int channel) {
    for (int n = 1; n <= kFunctionCount; ++n) {
        if (channel_[n] == channel) {
            Remove(n, true);
        }
    }
}

void FunctionSwitches::VoltmeterClosed() {
    on_[fn::kVoltmeter] = false;
}

} // namespace k740
