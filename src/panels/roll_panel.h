// The roll controls of the main window: the display-mode switch, the roll speed bar, the
// recording box and name. It is roll mode's host over the other panels (reached through links)
// and configures the chart from the trace display before each block.
#pragma once
#include <functional>
#include <string>

#include "files/roll_view.h"
#include "panels/roll_mode.h"
#include "panels/switch_model.h"

namespace k740 {

class TDisplay;

constexpr int kRollNameLength = 14;

// What the roll controls do to controls that other panels own.
struct RollPanelLinks {
    std::function<int()> timeBase;
    // Moves the time-base bar and applies the change.
    std::function<void(int position)> moveTimeBase;
    // 0..21 in roll mode, 0..20 otherwise.
    std::function<void(bool roll)> setTimeBaseRollRange;
    std::function<void()> reapplyTimeBase;
    std::function<int(int channel)> range;
    // The channel switches of A and B: the chart draws the channels switched on.
    std::function<bool(int channel)> channelOn;
    std::function<bool()> htOn;
    std::function<void()> switchHtOff;
    std::function<void()> switchHoldOff;
    std::function<void(int mode)> setHardwareMode;
    std::function<void(int samplesPerPixel)> showRollRate;
    // The panels' roll-only controls shown and their normal-mode ones hidden, or back.
    std::function<void(bool roll)> showRollControls;
    // The process-wide flag the panels and the acquisition step read.
    std::function<void(bool active)> setRollModeActive;
    // The menu command that opens the current recording.
    std::function<void(bool enable)> enableViewRecording;
};

class RollPanel final : private RollModeHost {
public:
    // dataDirectory is where recordings go; it must outlive the panel.
    RollPanel(TDisplay& display, RollPanelLinks links, const std::string& dataDirectory);

    // The display-mode switch: on enters roll mode, off leaves it; caption " R" or " N".
    SwitchModel& ModeSwitch() { return modeSwitch_; }
    const std::string& ModeCaption() const { return caption_; }
    // The roll speed bar (0..15) moved.
    void SpeedMoved(int speed) { mode_.SpeedChanged(speed); }
    int Speed() const { return mode_.Speed(); }
    // The time base changed in roll mode: a speed above it comes down to it.
    void FollowTimeBase() { mode_.FollowTimeBase(); }

    bool Recording() const { return ticked_; }
    void SetRecording(bool ticked) { ticked_ = ticked; }
    const std::string& Name() const { return name_; }
    // The name field's text (UTF-8), cut to 14 characters.
    void SetRecordingName(const std::string& name);

    // One roll block of the acquisition step.
    void Sink(const uint8_t* a, const uint8_t* b, int n, bool lost);

    // The panels' link for event records.
    RollEvents& Events() { return mode_; }
    const RollMode& Mode() const { return mode_; }

private:
    class ModeSwitchModel final : public SwitchModel {
    public:
        explicit ModeSwitchModel(RollPanel& panel) : panel_(panel) {}
        void Toggle() override;
        void LoadState() override {}

    private:
        RollPanel& panel_;
    };

    // RollModeHost
    bool RecordingTicked() const override { return ticked_; }
    std::string RecordingName() const override { return name_; }
    int Range(int channel) const override { return links_.range(channel); }
    int TimeBasePosition() const override { return links_.timeBase(); }
    void MoveTimeBase(int position) override { links_.moveTimeBase(position); }
    void ShowRollRate(int samplesPerPixel) override { links_.showRollRate(samplesPerPixel); }
    void RedrawLevelMarks() override;
    bool HtOn() const override { return links_.htOn(); }
    bool HasHtSwitch() const override { return true; }
    void SwitchHtOff() override { links_.switchHtOff(); }
    void SetHardwareMode(int mode) override { links_.setHardwareMode(mode); }
    void SetTimeBaseRollRange(bool roll) override { links_.setTimeBaseRollRange(roll); }
    void ShowRollControls(bool roll) override;
    void SetRollModeActive(bool active) override { links_.setRollModeActive(active); }
    void SetModeCaption(const char* caption) override { caption_ = caption; }
    void EnableViewRecording(bool enable) override { links_.enableViewRecording(enable); }
    void ReapplyTimeBase() override { links_.reapplyTimeBase(); }
    void Repaint() override;

    TDisplay& display_;
    RollPanelLinks links_;
    TRollView view_;
    RollMode mode_;
    ModeSwitchModel modeSwitch_{*this};
    std::string caption_ = " N";
    std::string name_;
    bool ticked_ = false;
};

} // namespace k740
