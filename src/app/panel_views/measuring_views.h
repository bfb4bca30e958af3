// The main window's measuring controls: cursor switches, the function host with its switch row,
// and the voltmeter window, wired to the display, the read-out panel and the FFT library.
#pragma once
#include <QPointer>
#include <functional>
#include <memory>

#include "analysis/function_library.h"
#include "analysis/function_switches.h"
#include "app/dialogs/voltmeter_window.h"
#include "panels/cursor_switches.h"
#include "panels/panel_links.h"

class QWidget;

namespace k740 {

class CursorSwitchesView;
class FunctionSwitchesView;

class MeasuringViews : public FunctionPanels, public ChannelFunctions {
public:
    // What the other panels of the main window offer; empty hooks fall back to the display.
    struct ChannelHooks {
        std::function<void(int channel, bool on)> switchChannel;
        std::function<bool()> lineSwitchOn;
        std::function<void(bool on)> setLineSwitch;
    };

    // form: the main window's template (areas area_cursors and area_functions); plugin: the
    // opened function library or nullptr; its functions are bound here, missing ones reported.
    MeasuringViews(QWidget* form, TDisplay& display, ReadoutModel& readout,
                   SettingsBroadcast& broadcast, void* plugin);
    ~MeasuringViews() override;

    void SetChannelHooks(ChannelHooks hooks) { hooks_ = std::move(hooks); }

    const FunctionLibrary& Library() const { return library_; }
    FunctionSwitches& Functions() { return *functions_; }
    CursorSwitches& Cursors() { return *cursors_; }
    TVoltmeter* Voltmeter() const { return voltmeter_; }
    FunctionSwitchesView* FunctionView() const { return functionView_.get(); }

    // The display's automatic placement for the voltmeter: the readings at once, then the
    // window's read-out.
    void VoltmeterReading(int channel, int high, int low, bool clipped);

    void SwitchChannel(int channel, bool on) override;
    bool LineSwitchOn() const override;
    void SetLineSwitch(bool on) override;
    bool VerticalCursorSwitchOn() const override;
    void SetVerticalCursorSwitch(bool on) override;
    void StartFft() override;
    void StopFft() override;
    void OpenVoltmeter(int channel) override;
    void CloseVoltmeter() override;

    bool FunctionOn(int channel) const override;
    void ReleaseChannel(int channel) override;

private:
    QWidget* form_;
    TDisplay& display_;
    ReadoutModel& readout_;
    ChannelHooks hooks_;
    FunctionLibrary library_;
    std::unique_ptr<CursorSwitches> cursors_;
    std::unique_ptr<CursorSwitchesView> cursorView_;
    std::unique_ptr<FunctionSwitches> functions_;
    std::unique_ptr<FunctionSwitchesView> functionView_;
    QPointer<TVoltmeter> voltmeter_;
};

} // namespace k740
