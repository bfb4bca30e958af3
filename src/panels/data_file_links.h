// The data file panel's host in the main window: what a save reads and a load applies, reached
// through the other panels' models and the trace display.
#pragma once
#include <functional>

#include "panels/data_file_panel.h"

namespace k740 {

class ChannelSwitches;
class SweepPanel;
class TDisplay;
class TimeBaseBar;
class TriggerPanel;
class VerticalPanel;

struct DataFilePanels {
    ChannelSwitches& channels;
    VerticalPanel& vertical;
    TimeBaseBar& timeBase;
    SweepPanel& sweep;
    TriggerPanel& trigger;
    TDisplay& display;
    std::function<bool()> rollModeActive;
};

class PanelsDataFileHost final : public DataFilePanelHost {
public:
    explicit PanelsDataFileHost(DataFilePanels panels) : p_(std::move(panels)) {}

    bool ChannelShown(int channel) const override;
    int Range(int channel) const override;
    int TimeBasePosition() const override;
    int BSweepState() const override;
    int SweepStep() const override;
    const uint8_t* LastData(int channel) const override;
    int BlocksToRead() override;
    bool RollModeActive() const override { return p_.rollModeActive(); }
    int TriggerMode() const override;
    void ApplyTimeBase(int position) override;
    void ApplyBSweep(int state, int step) override;
    void ApplyRange(int channel, int range) override;
    void ShowLoadedTrace(int channel, const uint8_t* samples) override;
    void HideLoadedTrace(int channel) override;
    void Repaint() override;

private:
    DataFilePanels p_;
};

} // namespace k740
