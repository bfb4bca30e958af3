// Roll mode over the roll chart and the recorder.
#include "panels/roll_mode.h"

#include "files/roll_format.h"
#include "files/roll_speed.h"

#include <algorithm>

namespace k740 {

namespace {

// Values passed to the host's SetHardwareMode: Enter uses the roll value, Leave chooses between
// the other two.
constexpr int kHardwareNormal = 0;
constexpr int kHardwareHt = 1;
constexpr int kHardwareRoll = 2;

} // namespace

void RollMode::OpenRecording() {
    RollRecordingStart start;
    start.directory = dataDirectory_;
    start.name = host_.RecordingName();
    start.range = {host_.Range(0), host_.Range(1)};
    start.timeBase = host_.TimeBasePosition();
    recorder_.Open(start);
    // The directory is joined to the name with no separator added; an empty name leaves the base
    // empty.
    openedBase_ = start.name.empty() ? "" : start.directory + start.name;
}

std::string RollMode::RecordingBase() const {
    // Empty once the recorder has nothing open, even though openedBase_ still holds the last path.
    return recorder_.AnyOpen() ? openedBase_ : "";
}

void RollMode::Enter() {
    // HT is turned off before the hardware mode changes, so roll mode never starts with HT on.
    if (host_.HtOn()) {
        host_.SwitchHtOff();
    }
    host_.SetHardwareMode(kHardwareRoll);
    host_.SetTimeBaseRollRange(true);
    host_.ShowRollControls(true);
    active_ = true;
    host_.SetRollModeActive(true);
    if (host_.RecordingTicked()) {
        OpenRecording();
    }
    host_.SetModeCaption(" R");
    host_.EnableViewRecording(true);
    host_.ReapplyTimeBase();
    host_.Repaint();
}

void RollMode::Leave() {
    // With no HT switch, or with HT on, the HT mode comes back; RollPanel always reports a switch,
    // so there it follows HtOn.
    host_.SetHardwareMode(!host_.HasHtSwitch() || host_.HtOn() ? kHardwareHt : kHardwareNormal);
    host_.SetTimeBaseRollRange(false);
    host_.ShowRollControls(false);
    active_ = false;
    host_.SetRollModeActive(false);
    recorder_.Close();
    host_.SetModeCaption(" N");
    host_.EnableViewRecording(false);
    host_.ReapplyTimeBase();
    host_.Repaint();
}

void RollMode::ShowSpeed(int timeBase) {
    view_.SetSamplesPerPixel(RollSamplesPerPixel(timeBase, speed_));
    host_.ShowRollRate(view_.SamplesPerPixel());
}

void RollMode::SpeedChanged(int speed) {
    // Example: speed 12 at time base 9 shows the rate for 9, then moves the bar to 12; that move
    // comes back through the host as a time-base change.
    speed_ = std::clamp(speed, 0, kRollSpeedLimit);
    const int timeBase = host_.TimeBasePosition();
    ShowSpeed(timeBase);
    if (timeBase < speed_) {
        host_.MoveTimeBase(speed_);
    }
}

void RollMode::FollowTimeBase() {
    const int timeBase = host_.TimeBasePosition();
    // Example: speed 12 when the time base drops to 7 becomes 7.
    speed_ = std::clamp(std::min(speed_, timeBase), 0, kRollSpeedLimit);
    ShowSpeed(timeBase);
}

void RollMode::Sink(const uint8_t* a, const uint8_t* b, int n, bool lost) {
    const bool ticked = host_.RecordingTicked();
    // Opening here too means ticking the box while in roll mode starts a recording at the next
    // block.
    if (ticked && !recorder_.BothOpen()) {
        OpenRecording();
    }
    // A lost or oversized block adds nothing: chart and recording each get a gap instead.
    if (lost || n > kRollLargestBlock) {
        view_.Gap();
        recorder_.Gap();
        host_.RedrawLevelMarks();
        return;
    }
    view_.Append(a, b, n);
    if (ticked) {
        recorder_.RecordBlock(a, b, n, host_.TimeBasePosition());
    } else {
        recorder_.SkipBlock();
    }
    host_.RedrawLevelMarks();
}

void RollMode::TimeBaseChanged(int timeBase) {
    recorder_.TimeBaseChanged(timeBase);
}

void RollMode::RangeChanged(int channel, int range) {
    recorder_.RangeChanged(channel, range);
}

void RollMode::PositionChanged(int value) {
    recorder_.PositionChanged(value);
}

void RollMode::Append(int channel, int kind, int value) {
    // Other channels and kinds are dropped silently; the value is cast to uint32_t, so -1 is
    // written as 4294967295.
    if (channel < 0 || channel > 1 || kind < RollMarkNone || kind > RollMarkRange) {
        return;
    }
    recorder_.Append(channel, static_cast<uint16_t>(kind), static_cast<uint32_t>(value));
}

} // namespace k740
