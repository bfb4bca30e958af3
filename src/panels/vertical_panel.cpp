// The vertical panel's controls: what each click sends, in which order, and which keys it keeps.
#include "panels/vertical_panel.h"

#include "settings/settings_keys.h"

namespace k740 {

namespace {
std::uint8_t Byte(int value) {
    return static_cast<std::uint8_t>(value);
}
} // namespace

// probe_ must be stored before RefreshRange, because the readout's range label is built from
// range_ and probe_. RefreshRange also sends the trigger sources again, while the range itself is
// sent only if it differs from the last one sent.
void ProbeSwitch::Toggle() {
    ThreePositionSwitch::Toggle();
    panel_.ops_.Set110(channel_, Byte(Position()));
    panel_.readout_.SetProbe(channel_, Position());
    panel_.probe_[channel_] = Position();
    panel_.RefreshRange(channel_);
}

void ProbeSwitch::LoadState() {
    SetPosition(ReadSetting(key::ProbeRatio, channel_));
}

void ProbeSwitch::SaveState() {
    WriteSetting(key::ProbeRatio, channel_, Position());
}

void AcDcSwitch::Toggle() {
    Flip();
    // A nonzero state means DC. It goes to the instrument as a byte and to the readout as a flag.
    panel_.ops_.SetDC(channel_, Byte(State()));
    panel_.readout_.SetDC(channel_, State() != 0);
}

void AcDcSwitch::LoadState() {
    SetState(ReadSetting(key::AcDc, channel_));
}

void AcDcSwitch::SaveState() {
    WriteSetting(key::AcDc, channel_, State());
}

void ShieldSwitch::Toggle() {
    Flip();
    panel_.ops_.SetShielding(channel_, Byte(State()));
}

void ShieldSwitch::LoadState() {
    SetState(ReadSetting(key::Shield, channel_));
}

void ShieldSwitch::SaveState() {
    WriteSetting(key::Shield, channel_, State());
}

void GroundSwitch::Toggle() {
    Flip();
    panel_.ops_.SetGround(channel_, Byte(State()));
}

// Nothing is sent to the instrument here; the state only sets the coarse slider's auto flag.
void AutoVerticalSwitch::Toggle() {
    Flip();
    coarse_.SetAutoFlag(State() != 0);
}

// Both channels' switches read and write the same key without a channel index, so the switch saved
// last decides the stored value.
void AutoVerticalSwitch::LoadState() {
    SetState(ReadSetting(key::AutoVertical));
}

void AutoVerticalSwitch::SaveState() {
    WriteSetting(key::AutoVertical, State());
}

void RangeStepSwitch::Toggle() {
    // Both faces are the same picture: the flip is not seen.
    Flip();
    // Step asks for range plus one or minus one. At the ends, for example range 8 plus 1 = 9,
    // SelectRange rejects it, but it still re-sends the trigger sources and marks the recordings.
    panel_.Step(channel_, step_);
}

void RangeStepSwitch::LoadState() {
    // The range key belongs to the plus button. The minus button has nothing to load: a load
    // through its click would step the range down.
    if (step_ > 0) {
        // lastRangeSent_ starts at 255, so the first load always sends the range.
        panel_.range_[channel_] = ReadSetting(key::Range, channel_);
        panel_.RefreshRange(channel_);
    }
}

void RangeStepSwitch::SaveState() {
    // Only the plus button writes the range, so each channel's key is written once.
    if (step_ > 0) {
        WriteSetting(key::Range, channel_, panel_.range_[channel_]);
    }
}

VerticalPanel::VerticalPanel(VerticalOperations& ops, ReadoutModel& readout,
                             SettingsBroadcast& broadcast)
    : ops_(ops), readout_(readout) {
    // The order of set-up: each control applies its key as it is made.
    auto join = [&broadcast](auto& control) {
        // The control applies its stored key before joining the broadcast.
        control->LoadState();
        broadcast.Add(*control);
    };
    for (int ch = 0; ch < 2; ++ch) {
        channels_[ch].probe = std::make_unique<ProbeSwitch>(*this, ch);
        join(channels_[ch].probe);
    }
    for (int ch = 0; ch < 2; ++ch) {
        channels_[ch].acdc = std::make_unique<AcDcSwitch>(*this, ch);
        join(channels_[ch].acdc);
    }
    for (int ch = 0; ch < 2; ++ch) {
        Channel& c = channels_[ch];
        c.fine =
            std::make_unique<PositionSlider>(ops_, roll_, ch, PositionSlider::Kind::Fine, nullptr);
        broadcast.Add(*c.fine);
        c.coarse = std::make_unique<PositionSlider>(ops_, roll_, ch, PositionSlider::Kind::Coarse,
                                                    c.fine.get());
        broadcast.Add(*c.coarse);
        c.autoVertical = std::make_unique<AutoVerticalSwitch>(*c.coarse);
        join(c.autoVertical);
    }
    for (int ch = 0; ch < 2; ++ch) {
        // Plus is made first because it alone loads the stored range.
        channels_[ch].plus = std::make_unique<RangeStepSwitch>(*this, ch, 1);
        join(channels_[ch].plus);
        channels_[ch].minus = std::make_unique<RangeStepSwitch>(*this, ch, -1);
        join(channels_[ch].minus);
    }
    for (int ch = 0; ch < 2; ++ch) {
        channels_[ch].shield = std::make_unique<ShieldSwitch>(*this, ch);
        join(channels_[ch].shield);
    }
    for (int ch = 0; ch < 2; ++ch) {
        channels_[ch].ground = std::make_unique<GroundSwitch>(*this, ch);
        join(channels_[ch].ground);
    }
}

void VerticalPanel::SendRange(int channel) {
    // An unchanged range is not sent again. Reapply resets lastRangeSent_ to 255 so that the next
    // call sends.
    if (range_[channel] != lastRangeSent_[channel]) {
        ops_.SetRange(channel, range_[channel]);
        lastRangeSent_[channel] = range_[channel];
    }
}

void VerticalPanel::RefreshRange(int channel) {
    SendRange(channel);
    readout_.SetRange(channel, range_[channel], probe_[channel]);
    trigger_->Reapply();
}

void VerticalPanel::SetRange(int channel, int range) {
    // An out-of-range value is ignored entirely, unlike SelectRange, which still re-sends the
    // trigger sources.
    if (range < 0 || range >= kRanges) {
        return;
    }
    range_[channel] = range;
    RefreshRange(channel);
}

void VerticalPanel::CentringDone(int rangeA, int rangeB) {
    SetRange(0, rangeA);
    SetRange(1, rangeB);
    // The ranges come first because SetRange does not take the instrument's positions; the
    // positions are read afterwards.
    TakeInstrumentPositions();
}

void VerticalPanel::TakeInstrumentPositions() {
    for (int ch = 0; ch < 2; ++ch) {
        // All fine positions are taken before any coarse offset.
        channels_[ch].fine->SetValueKeepingPartner(ops_.FinePosition(ch));
    }
    for (int ch = 0; ch < 2; ++ch) {
        channels_[ch].coarse->SetValueKeepingPartner(ops_.CoarseOffset(ch));
    }
}

void VerticalPanel::Step(int channel, int step) {
    SelectRange(channel, range_[channel] + step);
}

void VerticalPanel::SelectRange(int channel, int range) {
    if (range >= 0 && range < kRanges) {
        range_[channel] = range;
        SendRange(channel);
        // The instrument sets the positions that go with the new range.
        TakeInstrumentPositions();
        readout_.SetRange(channel, range_[channel], probe_[channel]);
    }
    trigger_->Reapply();
    // The selected channel gets a range mark and the other channel an empty one, so both
    // recordings receive an entry.
    roll_->Append(channel, kRollMarkRange, range_[channel]);
    roll_->Append(1 - channel, kRollMarkNone, 0);
}

void VerticalPanel::Reapply() {
    // This method does not send the range itself; the reset makes the next SendRange for each
    // channel send even an unchanged range.
    lastRangeSent_ = {255, 255};
    for (Channel& c : channels_) {
        c.probe->SetPosition(c.probe->Position());
        c.acdc->SetState(c.acdc->State());
        c.fine->SetValue(c.fine->Value());
        // The coarse value is set keeping its partner, so the fine value set just before it stays.
        c.coarse->SetValueKeepingPartner(c.coarse->Value());
        c.shield->SetState(c.shield->State());
        c.ground->SetState(c.ground->State());
    }
}

} // namespace k740
