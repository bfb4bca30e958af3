// The time base and sweep panel's model: the B-sweep zoom with its step and step buttons, the
// memory scroll bar, the three peak switches and full memory. None of them calls the instrument;
// they change the trace display and the time-base bar's texts.
#pragma once
#include <array>
#include <string>

#include "panels/panel_switch.h"
#include "panels/settings_broadcast.h"

namespace k740 {

class ReadoutModel;
class TDisplay;
class TimeBaseBar;

constexpr int kSweepNoZoom = 64;
constexpr int kSweepEnd = 32000;
constexpr int kSweepPage = 250;

// " 1:8" for step 8 and so on; "1:1" for 64 (no zoom).
std::string SweepStepLabel(int step);
int SweepStepPlus(int step);
int SweepStepMinus(int step);

// What the panel asks of the window around it.
class SweepHooks {
public:
    virtual ~SweepHooks() = default;
    virtual bool RollModeActive() const = 0;
    // The channel label window's samples per view.
    virtual void ShowViewLength(int samples) = 0;
    virtual void HideHelpBubble() = 0;
};

// The sweep scroll bar: where in the acquired memory the zoomed view lies.
class SweepScroll {
public:
    enum class Notification { LineUp, LineDown, PageUp, PageDown, Top, Bottom, ThumbPosition };

    // `readout` may be null (not built yet); its V1 time counts from the start of memory.
    SweepScroll(TDisplay& display, SweepHooks& hooks, ReadoutModel* readout)
        : display_(display), hooks_(hooks), readout_(readout) {}

    // The bar's set-up: at its end when the start-at-end flag is on, else at 0.
    void SetUp();
    void Notify(Notification what, int thumb = 0);
    // The thumb is being dragged.
    void Track(int thumb);
    void SetPosition(int position);
    // Set by the HT mode switch, which also moves the bar to the matching end.
    void SetStartAtEnd(bool on);
    void SetZoom(int zoom) { zoom_ = zoom; }
    void SetOffset(int offset) { offset_ = offset; }

    int Position() const { return position_; }
    // The first sample the display shows: the position limited so that the view stays in memory.
    int ViewStart() const;
    int Zoom() const { return zoom_; }
    bool StartAtEnd() const { return startAtEnd_; }

private:
    void ScrollDisplay();

    TDisplay& display_;
    SweepHooks& hooks_;
    ReadoutModel* readout_;
    int zoom_ = 1;
    int offset_ = 0;
    int position_ = 0;
    bool startAtEnd_ = false;
};

class SweepPanel final : public SettingsReceiver {
public:
    SweepPanel(TDisplay& display, TimeBaseBar& timeBase, SweepHooks& hooks, ReadoutModel* readout);

    // Set-up in construction order: the B-sweep's keys, the scroll bar, peak switch 1 on.
    void SetUp();

    void ToggleBSweep();
    // Applies a step as the step buttons do (the instrument test sets its step this way).
    void SetStep(int step) { ApplyStep(step); }
    void StepPlus();
    void StepMinus();
    void TogglePeak(int index);
    void ToggleFullMemory();

    // Keys B_Sweep and Sweep_Step (the B-sweep switch is the panel's only keeper of settings).
    void LoadSettings() override;
    void SaveSettings() override;

    int BSweepState() const { return bSweep_.State(); }
    int SweepStep() const { return sweepStep_; }
    const std::string& StepLabel() const { return stepLabel_; }
    int PeakState(int index) const { return peak_[index].State(); }
    int FullMemoryState() const { return fullMemory_.State(); }

    // The switches, for their views.
    PanelSwitch& BSweep() { return bSweep_; }
    PanelSwitch& Plus() { return plus_; }
    PanelSwitch& Minus() { return minus_; }
    PanelSwitch& Peak(int index) { return peak_[index]; }
    PanelSwitch& FullMemory() { return fullMemory_; }
    // The samples the display reads now: they follow the zoom, the scroll and the full-memory
    // switch.
    std::string MemoryLengthText() const;
    SweepScroll& Scroll() { return scroll_; }
    const SweepScroll& Scroll() const { return scroll_; }

private:
    void OnBSweep();
    void OnStepPlus();
    void OnStepMinus();
    void OnPeak(int index);
    void OnFullMemory();
    void ApplyStep(int step);
    void ApplyZoom();
    void SetPeakFlag(int index, int value);

    TDisplay& display_;
    TimeBaseBar& timeBase_;
    SweepHooks& hooks_;
    SweepScroll scroll_;
    PanelSwitch bSweep_;
    PanelSwitch plus_;
    PanelSwitch minus_;
    int sweepStep_ = 1;
    std::string stepLabel_ = SweepStepLabel(1);
    std::array<PanelSwitch, 3> peak_;
    std::array<int, 3> peakFlag_{};
    PanelSwitch fullMemory_;
};

// The display's peak mode for the flags of peak switches 0 (maximum), 1 (mean), 2 (minimum).
int PeakModeOf(int f0, int f1, int f2);

} // namespace k740
