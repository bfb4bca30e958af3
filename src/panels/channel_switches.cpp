// What the channel and display-mode switches do to the display, the read-outs and the
// instrument.
#include "panels/channel_switches.h"

#include "settings/settings_keys.h"

namespace k740 {

// Every channel starts shown; the ChannelSwitches constructor then replaces this with the stored
// key through LoadState.
ChannelSwitch::ChannelSwitch(ChannelSwitches& panel, int channel)
    : panel_(panel), channel_(channel) {
    SetStateValue(1);
}

void ChannelSwitch::Toggle() {
    // Only C and D (channels 2 and 3) are checked against the channel functions; A and B flip
    // freely.
    if (channel_ >= 2 && !panel_.functions_->FunctionOn(channel_)) {
        // Nothing writes into C or D: the flip leaves the switch off.
        SetStateValue(1);
    }
    Flip();
    TDisplay& display = panel_.links_.display;
    // Only A and B have entries on the read-out panel, so C and D change the display alone.
    if (channel_ < 2) {
        panel_.links_.readout.ShowChannel(channel_, State() != 0);
    }
    // Switching a channel off hides it, turns on XOR drawing for it, releases the channel from the
    // functions object and sets the display's function for it to 0. Switching it on only shows it
    // again.
    if (State() == 0) {
        display.ShowChannel(channel_, false);
        display.SetXorDraw(channel_);
        panel_.functions_->ReleaseChannel(channel_);
        display.SetFunction(0, channel_);
    } else {
        display.ShowChannel(channel_, true);
    }
}

void ChannelSwitch::LoadState() {
    SetState(ReadSetting(key::ChannelShown, channel_));
}

void ChannelSwitch::SaveState() {
    WriteSetting(key::ChannelShown, channel_, State());
}

// In roll mode a click changes nothing: the state, the display and the instrument's shape
// prediction all stay as they were.
void LineModeSwitch::Toggle() {
    if (panel_.links_.rollModeActive()) {
        return;
    }
    Flip();
    panel_.links_.display.SetLineMode(State() != 0);
    panel_.links_.setShapePrediction(static_cast<std::uint8_t>(State()));
}

void LineModeSwitch::LoadState() {
    const int stored = ReadSetting(key::LineMode);
    if (stored != State()) {
        SetState(stored);
    }
}

void LineModeSwitch::SaveState() {
    WriteSetting(key::LineMode, State());
}

// As with line mode, a click in roll mode is ignored.
void ConverterLimitsSwitch::Toggle() {
    if (panel_.links_.rollModeActive()) {
        return;
    }
    Flip();
    panel_.links_.display.SetOverrangeVisible(State() != 0);
}

void ConverterLimitsSwitch::LoadState() {
    SetState(ReadSetting(key::BnMode));
}

void ConverterLimitsSwitch::SaveState() {
    WriteSetting(key::BnMode, State());
}

// Each switch reads its stored state before it joins the broadcast, in the order A, B, C, D, line
// mode, converter limits.
ChannelSwitches::ChannelSwitches(Links links, SettingsBroadcast& broadcast)
    : links_(std::move(links)) {
    auto join = [&broadcast](SwitchModel& control) {
        control.LoadState();
        broadcast.Add(control);
    };
    for (int ch = 0; ch < 4; ++ch) {
        channels_[ch] = std::make_unique<ChannelSwitch>(*this, ch);
        join(*channels_[ch]);
    }
    lineMode_ = std::make_unique<LineModeSwitch>(*this);
    join(*lineMode_);
    limits_ = std::make_unique<ConverterLimitsSwitch>(*this);
    join(*limits_);
}

// Only the shape prediction is sent again; the display's line mode is left as it is.
void ChannelSwitches::Reapply() {
    links_.setShapePrediction(static_cast<std::uint8_t>(lineMode_->State()));
}

} // namespace k740
