// The main window's panels that keep what was measured: the roll controls (with the roll chart
// and the recorder) and the data file panel, their models wired to the other panels and their
// views in areas area_roll and area_datafile of the main template.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

class QWidget;

namespace k740 {

class ChannelSwitches;
class DataFilePanel;
class DataFilePanelView;
class PanelsDataFileHost;
class ReadoutModel;
class RollEvents;
class RollPanel;
class RollPanelView;
class TDisplay;
class TimeTriggerPanels;
class VerticalPanel;

class FileRollPanels {
public:
    // Made before the other panels, which take its event records from the start.
    FileRollPanels(TDisplay& display, ReadoutModel& readout);
    ~FileRollPanels();

    // The panels made since, and the views in the template.
    void Attach(QWidget* form, TimeTriggerPanels& timeTrigger, VerticalPanel& vertical,
                ChannelSwitches& channels);

    RollEvents& Events();
    RollPanel& Roll() { return *roll_; }
    DataFilePanel* DataFile() const { return dataFile_.get(); }
    // The acquisition cycle's new record, saved when the data file panel saves each record.
    bool SavesEachRecord() const;
    void SaveRecord();
    // The time base changed in roll mode: the roll speed is worked out again.
    void FollowTimeBase();
    // The HT switch turned on: the display-mode switch goes to 0 as a click would.
    void EndRollMode();
    // Opening the current recording (a menu command) is enabled in roll mode and greyed outside it
    // through this switch.
    void SetViewRecordingSwitch(std::function<void(bool)> enable) {
        enableViewRecording_ = std::move(enable);
    }
    // One roll block of the acquisition step.
    void Sink(const uint8_t* a, const uint8_t* b, int n, bool lost);

private:
    TDisplay& display_;
    ReadoutModel& readout_;
    TimeTriggerPanels* timeTrigger_ = nullptr;
    VerticalPanel* vertical_ = nullptr;
    ChannelSwitches* channels_ = nullptr;
    std::function<void(bool)> enableViewRecording_;
    std::unique_ptr<RollPanel> roll_;
    std::unique_ptr<PanelsDataFileHost> dataFileHost_;
    std::unique_ptr<DataFilePanel> dataFile_;
    std::unique_ptr<RollPanelView> rollView_;
    std::unique_ptr<DataFilePanelView> dataFileView_;
};

} // namespace k740
