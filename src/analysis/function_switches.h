// The row of fourteen function switches: putting a math function on a display channel by drag
// and drop or through the "Set to" dialog, taking it off again, and what the special functions
// (X-Y, FFT, MultiWave, 80 % cursors, voltmeter) do besides.
#pragma once
#include <array>

#include "analysis/function_library.h"
#include "display/readout.h"
#include "display/tdisplay.h"

namespace k740 {

// Function numbers with behaviour of their own in the host.
namespace fn {
constexpr int kShrinkCursors = 9;
} // namespace fn

// What the function switches ask of the other controls of the main window.
class FunctionPanels {
public:
    virtual ~FunctionPanels() = default;
    // Switches a display channel on or off through its channel switch, as a click would.
    virtual void SwitchChannel(int channel, bool on) = 0;
    virtual bool LineSwitchOn() const = 0;
    virtual void SetLineSwitch(bool on) = 0;
    virtual bool VerticalCursorSwitchOn() const = 0;
    virtual void SetVerticalCursorSwitch(bool on) = 0;
    // The FFT display library's init and deinit calls.
    virtual void StartFft() = 0;
    virtual void StopFft() = 0;
    // The voltmeter window of a channel; closing one that is not open does nothing.
    virtual void OpenVoltmeter(int channel) = 0;
    virtual void CloseVoltmeter() = 0;
};

class FunctionSwitches {
public:
    FunctionSwitches(TDisplay& display, ReadoutModel& readout, FunctionPanels& panels,
                     const FunctionLibrary& library);

    // Switch n (1..14) can be used: its function is bound.
    bool Enabled(int n) const { return library_.Bound(n); }
    bool On(int n) const { return Valid(n) && on_[n]; }
    // Display channel 0..3 the function sits on, -1 when none.
    int Channel(int n) const { return Valid(n) ? channel_[n] : -1; }

    // The mouse button was released on switch n, over display channel `channel` (the channel
    // buttons; -1 over anything else). The switch flips its state and assigns or removes.
    void Released(int n, int channel);
    // The "Set to" dialog closed with OK and a chosen channel, for a switch that is off.
    void AssignByDialog(int n, int channel);
    // A function sits on the channel (0..3), also one whose switch its closed window turned off.
    bool FunctionOn(int channel) const;
    // The channel switch turned its channel off and takes its function away: the switch of that
    // function turns off, its FFT or voltmeter window closes.
    void ReleaseChannel(int channel);
    // The voltmeter window was closed: its switch shows off, the function stays on its channel.
    void VoltmeterClosed();

private:
    static bool Valid(int n) { return n >= 1 && n <= kFunctionCount; }
    bool Assign(int n, int channel);
    void Activate(int n, int channel);
    void Remove(int n, bool byChannelSwitch);

    TDisplay& display_;
    ReadoutModel& readout_;
    FunctionPanels& panels_;
    const FunctionLibrary& library_;
    std::array<bool, kFunctionCount + 1> on_{};
    std::array<int, kFunctionCount + 1> channel_{};
};

} // namespace k740
