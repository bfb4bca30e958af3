// The switches that decide what the trace display shows: channels A to D, line mode and the
// samples at the converter limits. Channels C and D carry only function results, so they turn
// on only while a function writes into them.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "display/readout.h"
#include "display/tdisplay.h"
#include "panels/panel_links.h"
#include "panels/switch_model.h"

namespace k740 {

class ChannelSwitches;

// Show or hide channel 0..3; on after construction. Key Channel_X of section Cursor.
class ChannelSwitch final : public SwitchModel {
public:
    ChannelSwitch(ChannelSwitches& panel, int channel);
    ~ChannelSwitch() override { ChannelSwitch::SaveState(); }
    int Channel() const { return channel_; }
    void Toggle() override;
    void LoadState() override;
    void SaveState() override;

private:
    ChannelSwitches& panel_;
    int channel_;
};

// Joined traces together with the instrument's shape prediction. Key Line_Mode.
class LineModeSwitch final : public SwitchModel {
public:
    explicit LineModeSwitch(ChannelSwitches& panel) : panel_(panel) {}
    ~LineModeSwitch() override { LineModeSwitch::SaveState(); }
    void Toggle() override;
    // Applies the stored state only when it differs, so an unchanged state sends nothing.
    void LoadState() override;
    void SaveState() override;

private:
    ChannelSwitches& panel_;
};

// Samples at the converter limits shown. Key Bn_Mode.
class ConverterLimitsSwitch final : public SwitchModel {
public:
    explicit ConverterLimitsSwitch(ChannelSwitches& panel) : panel_(panel) {}
    ~ConverterLimitsSwitch() override { ConverterLimitsSwitch::SaveState(); }
    void Toggle() override;
    void LoadState() override;
    void SaveState() override;

private:
    ChannelSwitches& panel_;
};

class ChannelSwitches {
public:
    struct Links {
        TDisplay& display;
        ReadoutModel& readout;
        // The instrument's shape prediction.
        std::function<void(std::uint8_t on)> setShapePrediction;
        // Set while the display runs in roll mode.
        std::function<bool()> rollModeActive;
    };
    // Builds A, B, C, D, line mode and converter limits; each applies its key at once.
    ChannelSwitches(Links links, SettingsBroadcast& broadcast);

    void SetChannelFunctions(ChannelFunctions& functions) { functions_ = &functions; }

    ChannelSwitch& Channel(int channel) { return *channels_[channel]; }
    LineModeSwitch& LineMode() { return *lineMode_; }
    ConverterLimitsSwitch& ConverterLimits() { return *limits_; }
    // The line mode's state and shape prediction sent again (after a new instrument set-up).
    void Reapply();

private:
    friend class ChannelSwitch;
    friend class LineModeSwitch;
    friend class ConverterLimitsSwitch;

    Links links_;
    NoChannelFunctions noFunctions_;
    ChannelFunctions* functions_ = &noFunctions_;
    std::array<std::unique_ptr<ChannelSwitch>, 4> channels_;
    std::unique_ptr<LineModeSwitch> lineMode_;
    std::unique_ptr<ConverterLimitsSwitch> limits_;
};

} // namespace k740
