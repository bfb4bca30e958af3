// The main window: the client of the frame, built from its dialog template. It owns the trace
// display, the read-out labels, the device lists and the acquisition cycle with its link test.
#pragma once
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/commands/command_targets.h"
#include "app/cycle/acquisition_cycle.h"
#include "app/panel_views/time_trigger_panels.h"
#include "app/shell/fft_companion.h"
#include "devices/device_registry.h"
#include "display/readout.h"
#include "panels/channel_switches.h"
#include "panels/settings_broadcast.h"
#include "panels/settings_commands.h"
#include "panels/vertical_operations.h"
#include "panels/vertical_panel.h"

class QComboBox;

namespace k740 {

class FileRollPanels;
class ReadoutLabels;
class TDisplayView;
class TTipix;
class MeasuringViews;

class TMainWindow : public QWidget,
                    public CommandClient,
                    private TriggerPanelControls,
                    private SetupPanelControls,
                    private VerticalPanelControls,
                    private RemoteNotices,
                    private RollSink,
                    private FunctionEngine,
                    private WindowState,
                    private DisplayEvents {
public:
    explicit TMainWindow(DeviceRegistry& registry);
    // Writes the device registry back.
    ~TMainWindow() override;

    // Builds the display, the read-out labels, the device lists, the panels and the measuring
    // controls inside the template; every panel control applies its stored key as it is made.
    // functionLibrary is the opened function plug-in or nullptr.
    void CreateChildren(const DisplayColours& colours, void* functionLibrary = nullptr);
    // Starts the link test, loads the default settings file once more and checks the dialog
    // font; false when the font is missing and the program cannot go on.
    bool SetUp();

    // One acquisition step; true when it brought something new (see AcquisitionCycle::Step).
    bool AcquisitionStep();
    void LinkCheck();
    // Before the children exist there is no cycle and nothing to enable.
    void SetAcquisitionEnabled(bool on) override {
        if (cycle_) {
            cycle_->SetAcquisitionEnabled(on);
        }
    }
    bool AcquisitionEnabled() const { return cycle_ && cycle_->AcquisitionEnabled(); }
    uint64_t RecordsTaken() const { return cycle_ ? cycle_->RecordsTaken() : 0; }
    TDisplayView* DisplayView() const override { return view_; }
    ReadoutModel& Readout() override { return readout_; }
    QWidget& Window() override { return *this; }
    // Every persistent control of the window, for the settings messages.
    SettingsBroadcast& Broadcast() { return broadcast_; }
    const SettingsCommands& Settings() const { return settings_; }
    VerticalPanel* Vertical() const { return vertical_.get(); }
    ChannelSwitches* Channels() const { return channels_.get(); }
    TTipix* Tipix() const { return tipix_; }
    // The help bubble's idle check, after each acquisition step.
    void ShowBubbleIfIdle();
    TimeTriggerPanels* TimeTrigger() const { return timeTrigger_.get(); }

    // Refills the device lists with the names and selects the entry in the list in use.
    void ShowDeviceList(const std::vector<std::string>& names, int selected) override;
    // The function host re-reads what the instrument in use offers.
    void RefreshFunctions() override;
    // Paints the channel colour bars and the window in the colours of the colour table.
    void ShowColours() override;
    // Sends the panels' settings to a freshly connected instrument, which InitHardware left at
    // its start ranges and time base.
    void ResendSettings() override;
    // Moves the time-base bar to the position and applies it, as a move by the user does.
    void MoveTimeBar(int position) override;
    // Panel values the instrument test sets before it clicks: the B-sweep step, the range index
    // of a channel, the next mode of the trigger mode switch.
    void SetSweepStep(int step) override;
    void SetRangeIndex(int channel, int range) override;
    void SetNextTriggerMode(int mode) override;
    // Where a received chat text goes.
    void SetChatHandler(std::function<void(const std::string&)> handler) {
        chatHandler_ = std::move(handler);
    }
    RecordSnapshot CurrentRecord() const override;
    void AddRecordListener(std::function<void()> listener) override {
        recordListeners_.push_back(std::move(listener));
    }
    MeasuringViews* Measuring() const { return measuring_.get(); }
    FileRollPanels* FileRoll() const { return fileRoll_.get(); }

    // The hourglass over the whole window, switches included, while the remote server works on a
    // setting (status 10); the arrow, and the display's own pointer, once it is done (status 11).
    void SetBusyPointer(bool busy) override;

    // Applies the cursor read-outs and the grid, which have no panel yet, and sends the time base
    // again.
    void ApplyStoredSettings();

private:
    // What the display asks of the window (main_window_display_roles.cpp).
    bool ApplyFunction(int function, uint8_t* destination, const uint8_t* const* inputRows,
                       int channel, int parameter) const override;
    bool DemoMode() const override;
    bool InternalMode() const override;
    bool CompensationGeneratorOn() const override;
    std::string CompensationText() const override;
    bool HoldActive() const override;
    bool RollModeActive() const override;
    bool AcquisitionRunning() const override;
    int CoarseOffset(int channel) const override;
    void SetTriggerLevel(int source, int level) override;
    void RecordLengthChanged(int samples) override;
    void RunAcquisitionStep() override;
    void StoreCursor(int slot, int value) override;
    void VoltmeterReading(int channel, int high, int low, bool clipped) override;

    // What the acquisition cycle drives: the trigger panel's lamps, mode and start button, the
    // setup and vertical panels, the remote notices and the roll chart.
    void SetStatusLed(int state) override;
    void ResetSecondLed() override;
    int TriggerMode() const override;
    int StartButtonState() const override;
    void SetStartButtonState(int state) override;
    bool AutoSetupOn() const override;
    void RunSetupAction() override;
    void AutoCentreDone(int rangeA, int rangeB) override;
    int ProbeIndex(int channel) const override;
    void ShowChatText() override;
    void RollAppend(const uint8_t* a, const uint8_t* b, int count, bool lost) override;
    void RollIdle() override;

    void SwitchDevice(int index);
    void BindReadoutLabels();
    void FillDeviceLists();
    void CreatePanels(void* functionLibrary);

    DeviceRegistry& registry_;
    QWidget* form_ = nullptr;
    TDisplayView* view_ = nullptr;
    TTipix* tipix_ = nullptr;
    QComboBox* deviceList_ = nullptr;
    InstrumentRecords records_;
    FftCompanion fft_;
    std::unique_ptr<AcquisitionCycle> cycle_;
    ReadoutModel readout_;
    std::unique_ptr<ReadoutLabels> readoutLabels_;
    // The settings messages reach the controls below; it outlives them.
    SettingsBroadcast broadcast_;
    SettingsCommands settings_;
    InstrumentVerticalOperations verticalOperations_;
    std::unique_ptr<VerticalPanel> vertical_;
    std::unique_ptr<ChannelSwitches> channels_;
    std::unique_ptr<MeasuringViews> measuring_;
    std::unique_ptr<TimeTriggerPanels> timeTrigger_;
    // Roll controls and data file panel: they reach the panels above, so they go first.
    std::unique_ptr<FileRollPanels> fileRoll_;
    QTimer linkTimer_;
    bool linkCheckBusy_ = false;
    std::function<void(const std::string&)> chatHandler_;
    std::vector<std::function<void()>> recordListeners_;
};

} // namespace k740
