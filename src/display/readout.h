// The read-out panel's model: coupling, range and cursor readings of channels A and B, the time
// base and the time-cursor readings, kept as texts that the panel's controls only display.
#pragma once
#include <array>
#include <functional>
#include <string>

#include "ids/control_ids.h"

namespace k740 {

// Items of a channel group (A..D) and of the time group.
enum ChannelItem { kCoupling = 0, kVoltsPerDiv = 1, kReference = 2, kDifference = 3 };
enum TimeItem { kTimePerDiv = 0, kV1Time = 1, kTimeDifference = 2, kFrequency = 3 };
constexpr int kTimeGroup = 4;

// Cursor slots of StoreCursor: levels are 255 - y, positions are display x.
enum CursorSlot { kCursorH1 = 0, kCursorH2 = 1, kCursorV1 = 2, kCursorV2 = 3, kCursorRef = 4 };

// The display-channel function that draws A against B.
constexpr int kFunctionXY = 6;
// The function-library text that leaves a channel's read-outs in place.
constexpr int kKeepReadoutsTextId = 5912;

struct ReadoutControl {
    int id = 0;
    std::string text;
    bool visible = true;
};

class ReadoutModel {
public:
    // Function number (0 = none) of display channel 0..3, asked whenever the time readings are
    // recomputed.
    using FunctionQuery = std::function<int(int channel)>;
    using ControlListener = std::function<void(const ReadoutControl&)>;

    explicit ReadoutModel(FunctionQuery functions = {});

    // Called after a control's text or visibility changed.
    void SetControlListener(ControlListener listener);

    void SetRange(int channel, int range, int probeSeries);
    void SetDC(int channel, bool dc);
    void SetProbe(int channel, int probe);
    void SetTimeBase(int index, int zoom, bool roll);
    void StoreCursor(int slot, int value);
    void SetRollSamplesPerPixel(int n);
    // Pixels by which the shown part of the memory starts after sample 0.
    void SetViewOffset(int pixels);
    // Set by the cursor switches; take effect at the next recomputation.
    void SetReadingFlags(int channel, bool reference, bool difference);
    void SetTimeFlags(bool v1Time, bool timeDifference, bool frequency);
    void ShowChannel(int channel, bool show);
    void ShowFunctionName(int channel, int textId);

    // Lines of the measuring protocol.
    std::string TimeLine(bool withCursors) const;
    std::string ChannelLine(int channel, bool withDifference, bool withReference) const;

    // group 0..3 = channels A..D, 4 = time; item by ChannelItem or TimeItem.
    const std::string& String(int group, int item) const { return strings_[group][item]; }
    const std::string& VoltmeterText(int channel) const { return voltmeterTexts_[channel]; }
    // Control by id (four from each of kControlChannelTexts and from kControlTimeTexts); nullptr
    // for any other id.
    const ReadoutControl* Control(int id) const;

    double MillivoltsPerPixel(int channel) const { return millivoltsPerPixel_[channel]; }
    double TimeFactor() const { return timeFactor_; }
    double TimeExponent() const { return timeExponent_; }

private:
    ReadoutControl& ChannelControl(int channel, int item);
    ReadoutControl& TimeControl(int item);
    void SetControl(ReadoutControl& control, const std::string& text, bool visible);
    // Puts the string into its control, or empties both when the reading is switched off.
    void Publish(std::string& text, ReadoutControl& control, bool shown);
    void RebuildCoupling(int channel);
    void RecomputeLevelReadings(int channel);
    void RecomputeTimeReadings();
    void RecomputeRollTime();
    void RecomputeRollV1Time();
    void ClearTimeReading(int item);
    bool AnyChannelXY() const;

    FunctionQuery functions_;
    ControlListener listener_;
    std::array<ReadoutControl, 12> controls_;
    std::array<std::array<std::string, 4>, 5> strings_;
    std::array<std::string, 2> voltmeterTexts_;
    std::array<bool, 2> referenceShown_{};
    std::array<bool, 2> differenceShown_{};
    bool v1TimeShown_ = false;
    bool timeDifferenceShown_ = false;
    bool frequencyShown_ = false;
    std::array<double, 2> millivoltsPerPixel_{};
    double timeFactor_ = 0;
    double timeExponent_ = 0;
    std::array<int, 5> cursors_{};
    std::array<bool, 2> dc_{};
    std::array<int, 2> probe_{};
    int viewOffset_ = 0;
    int rollSamplesPerPixel_ = 1;
    bool roll_ = false;
};

} // namespace k740
