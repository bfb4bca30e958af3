// Roll mode: the display-mode switch, the roll speed, the sink of the acquisition step's roll
// blocks (chart and recording) and the event records the panels add to an open recording.
#pragma once
#include <cstdint>
#include <string>

#include "files/roll_recorder.h"
#include "files/roll_view.h"
#include "panels/panel_links.h"

namespace k740 {

// What roll mode reads from and does to the rest of the main window.
class RollModeHost {
public:
    virtual ~RollModeHost() = default;
    virtual bool RecordingTicked() const = 0;
    virtual std::string RecordingName() const = 0; // at most 14 characters
    virtual int Range(int channel) const = 0;
    virtual int TimeBasePosition() const = 0;
    // Moves the time-base bar and applies the change (which comes back as TimeBaseChanged).
    virtual void MoveTimeBase(int position) = 0;
    virtual void ShowRollRate(int samplesPerPixel) = 0;
    virtual void RedrawLevelMarks() = 0;

    // The mode switch: HT off, hardware mode, time-base bar range, the panels' roll controls,
    // the process-wide flag, the switch caption and the menu command that opens the current
    // recording, then the re-applied time base and a repaint.
    virtual bool HtOn() const = 0;
    virtual bool HasHtSwitch() const = 0;
    virtual void SwitchHtOff() = 0;
    virtual void SetHardwareMode(int mode) = 0;
    virtual void SetTimeBaseRollRange(bool roll) = 0;
    virtual void ShowRollControls(bool roll) = 0;
    virtual void SetRollModeActive(bool active) = 0;
    virtual void SetModeCaption(const char* caption) = 0;
    virtual void EnableViewRecording(bool enable) = 0;
    virtual void ReapplyTimeBase() = 0;
    virtual void Repaint() = 0;
};

// Also the panels' link for event records: each reaches the open recording of its channel.
class RollMode final : public RollEvents {
public:
    RollMode(RollModeHost& host, TRollView& view, const std::string& dataDirectory)
        : host_(host), view_(view), dataDirectory_(dataDirectory) {}

    void Enter();
    void Leave();
    bool Active() const { return active_; }

    // The roll speed scroll bar (0..15) moved: a speed above the time base moves the bar up.
    void SpeedChanged(int speed);
    // The time base changed: a speed above it comes down to it, and the rate is worked out again.
    void FollowTimeBase();
    int Speed() const { return speed_; }

    // One block of the acquisition step; lost when the step reported it discarded.
    void Sink(const uint8_t* a, const uint8_t* b, int n, bool lost);

    // Event records of the panels, written into the open recording.
    void TimeBaseChanged(int timeBase);
    void RangeChanged(int channel, int range);
    void PositionChanged(int value);
    void Append(int channel, int kind, int value) override;

    const TRollRecorder& Recorder() const { return recorder_; }
    // The recording files' path without extension ("" when nothing is recorded).
    std::string RecordingBase() const;

private:
    void OpenRecording();
    // The chart's samples per pixel and the read-out's rate for the speed at this time base.
    void ShowSpeed(int timeBase);

    RollModeHost& host_;
    TRollView& view_;
    const std::string& dataDirectory_;
    TRollRecorder recorder_;
    std::string openedBase_;
    int speed_ = 0;
    bool active_ = false;
};

} // namespace k740
