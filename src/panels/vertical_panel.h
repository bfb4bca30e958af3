// The vertical panel of channels A (0) and B (1): probe ratio, coupling, ground, shielding,
// range steps, auto-vertical and the four position controls, with the ranges and probe ratios
// that other panels read. Every control calls its instrument operation at once and owns its key.
#pragma once
#include <array>
#include <memory>

#include "display/readout.h"
#include "panels/panel_links.h"
#include "panels/position_slider.h"
#include "panels/switch_model.h"
#include "panels/vertical_operations.h"

namespace k740 {

class VerticalPanel;

// The probe ratio: 1:1, 1:10, 1:100 and round again. Key Switch_1_10_X.
class ProbeSwitch final : public ThreePositionSwitch {
public:
    ProbeSwitch(VerticalPanel& panel, int channel) : panel_(panel), channel_(channel) {}
    ~ProbeSwitch() override { ProbeSwitch::SaveState(); }
    void Toggle() override;
    void LoadState() override;
    void SaveState() override;

private:
    VerticalPanel& panel_;
    int channel_;
};

// AC (off) or DC (on) coupling. Key ACDC_X.
class AcDcSwitch final : public SwitchModel {
public:
    AcDcSwitch(VerticalPanel& panel, int channel) : panel_(panel), channel_(channel) {}
    ~AcDcSwitch() override { AcDcSwitch::SaveState(); }
    void Toggle() override;
    void LoadState() override;
    void SaveState() override;

private:
    VerticalPanel& panel_;
    int channel_;
};

// Running-average shielding of the channel. Key Shield_X.
class ShieldSwitch final : public SwitchModel {
public:
    ShieldSwitch(VerticalPanel& panel, int channel) : panel_(panel), channel_(channel) {}
    ~ShieldSwitch() override { ShieldSwitch::SaveState(); }
    void Toggle() override;
    void LoadState() override;
    void SaveState() override;

private:
    VerticalPanel& panel_;
    int channel_;
};

// Input ground. No key: every load switches it off.
class GroundSwitch final : public SwitchModel {
public:
    GroundSwitch(VerticalPanel& panel, int channel) : panel_(panel), channel_(channel) {}
    void Toggle() override;

private:
    VerticalPanel& panel_;
    int channel_;
};

// Auto-vertical: a moved coarse offset recentres the fine position. Both channels share the key
// AutoVertical.
class AutoVerticalSwitch final : public SwitchModel {
public:
    AutoVerticalSwitch(PositionSlider& coarse) : coarse_(coarse) {}
    ~AutoVerticalSwitch() override { AutoVerticalSwitch::SaveState(); }
    void Toggle() override;
    void LoadState() override;
    void SaveState() override;

private:
    PositionSlider& coarse_;
};

// One volts/div step up (plus) or down (minus). The plus button owns the key Range_X.
class RangeStepSwitch final : public SwitchModel {
public:
    RangeStepSwitch(VerticalPanel& panel, int channel, int step)
        : panel_(panel), channel_(channel), step_(step) {}
    ~RangeStepSwitch() override { RangeStepSwitch::SaveState(); }
    void Toggle() override;
    void LoadState() override;
    void SaveState() override;

private:
    VerticalPanel& panel_;
    int channel_;
    int step_;
};

class VerticalPanel {
public:
    static constexpr int kRanges = 9;
    // Builds every control in the panel's order; each applies its stored key at once, which
    // drives the instrument, and joins the settings messages.
    VerticalPanel(VerticalOperations& ops, ReadoutModel& readout, SettingsBroadcast& broadcast);

    int Range(int channel) const { return range_[channel]; }
    int Probe(int channel) const { return probe_[channel]; }
    // A new range for the channel (a loaded waveform file's), applied as a refresh.
    void SetRange(int channel, int range);
    // Sends the range when it differs from the last one sent, shows it in the channel's label
    // and sends the trigger sources again.
    void RefreshRange(int channel);
    // Goes to the range as a range step does, in one step (a script's volts/div): sends it, takes
    // the positions the instrument sets with it, shows it, sends the trigger sources again and
    // marks the recordings. A range outside 0..8 changes nothing but the last two.
    void SelectRange(int channel, int range);
    // Automatic centring ended with these ranges: both are refreshed, and the position controls
    // take the positions the centring left in the instrument, without recentring.
    void CentringDone(int rangeA, int rangeB);
    // After the instrument was set up anew: every control sends its state again.
    void Reapply();

    void SetRollEvents(RollEvents& roll) { roll_ = &roll; }
    void SetTriggerSources(TriggerSources& trigger) { trigger_ = &trigger; }

    struct Channel {
        std::unique_ptr<ProbeSwitch> probe;
        std::unique_ptr<AcDcSwitch> acdc;
        std::unique_ptr<PositionSlider> fine;
        std::unique_ptr<PositionSlider> coarse;
        std::unique_ptr<AutoVerticalSwitch> autoVertical;
        std::unique_ptr<RangeStepSwitch> plus;
        std::unique_ptr<RangeStepSwitch> minus;
        std::unique_ptr<ShieldSwitch> shield;
        std::unique_ptr<GroundSwitch> ground;
    };
    Channel& Controls(int channel) { return channels_[channel]; }

private:
    friend class ProbeSwitch;
    friend class AcDcSwitch;
    friend class ShieldSwitch;
    friend class GroundSwitch;
    friend class RangeStepSwitch;

    void Step(int channel, int step);
    void SendRange(int channel);
    // The position controls take the instrument's fine positions and coarse offsets without
    // recentring.
    void TakeInstrumentPositions();

    VerticalOperations& ops_;
    ReadoutModel& readout_;
    NoRollEvents noRoll_;
    NoTriggerSources noTrigger_;
    RollEvents* roll_ = &noRoll_;
    TriggerSources* trigger_ = &noTrigger_;
    std::array<int, 2> range_{};
    std::array<int, 2> probe_{};
    // The first range is always sent.
    std::array<int, 2> lastRangeSent_{255, 255};
    std::array<Channel, 2> channels_;
};

} // namespace k740
