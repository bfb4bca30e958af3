// Read-out model: the strings shown beside the trace window and the protocol lines built from
// them.
#include "display/readout.h"

#include "display/format.h"
#include "display/tdisplay.h"
#include "ids/control_ids.h"
#include "texts/texts.h"

#include <cmath>
#include <cstdlib>

namespace k740 {

// The read-out's cursor slots index the display's cursors.
constexpr bool SameCursor(CursorSlot slot, Cursor cursor) {
    // The slots and cursors are compared by numeric value. The static_assert below stops the build
    // if any pair differs, so cursors_[slot] and display cursors stay aligned.
    return static_cast<int>(slot) == static_cast<int>(cursor);
}
static_assert(SameCursor(kCursorH1, CursorH1) && SameCursor(kCursorH2, CursorH2) &&
              SameCursor(kCursorV1, CursorV1) && SameCursor(kCursorV2, CursorV2) &&
              SameCursor(kCursorRef, CursorRef));

namespace {

// Only channels 0 and 1 have read-outs; every channel setter ignores other numbers.
bool ValidChannel(int channel) {
    return channel == 0 || channel == 1;
}

} // namespace

// controls_ holds channel 0's four items at 0..3, channel 1's at 4..7 and the time items at 8..11.
// ChannelControl and TimeControl rely on this layout.
ReadoutModel::ReadoutModel(FunctionQuery functions) : functions_(std::move(functions)) {
    for (int channel = 0; channel < 2; ++channel) {
        for (int item = 0; item < 4; ++item)
            controls_[channel * 4 + item].id = kControlChannelTexts[channel] + item;
    }
    for (int item = 0; item < 4; ++item)
        controls_[8 + item].id = kControlTimeTexts + item;
}

void ReadoutModel::SetControlListener(ControlListener listener) {
    listener_ = std::move(listener);
}

// The search is linear over all twelve controls and returns nullptr for an id that none carries.
const ReadoutControl* ReadoutModel::Control(int id) const {
    for (const auto& control : controls_) {
        if (control.id == id)
            return &control;
    }
    return nullptr;
}

// There is no bounds check: callers pass a channel already checked by ValidChannel.
ReadoutControl& ReadoutModel::ChannelControl(int channel, int item) {
    return controls_[channel * 4 + item];
}

ReadoutControl& ReadoutModel::TimeControl(int item) {
    return controls_[8 + item];
}

void ReadoutModel::SetControl(ReadoutControl& control, const std::string& text, bool visible) {
    control.text = text;
    control.visible = visible;
    // The listener is told about every call, even when text and visibility did not change.
    if (listener_)
        listener_(control);
}

// A reading that is switched off is cleared in strings_ as well, so the protocol lines show it
// empty. The control's visibility stays as it was.
void ReadoutModel::Publish(std::string& text, ReadoutControl& control, bool shown) {
    if (!shown)
        text.clear();
    SetControl(control, text, control.visible);
}

void ReadoutModel::SetRange(int channel, int range, int probeSeries) {
    if (!ValidChannel(channel) || range < 0 || range >= kRangeCount || probeSeries < 0 ||
        probeSeries >= kProbeSeriesCount)
        return;
    const VoltsPerDiv& entry = VoltsPerDivTable[probeSeries][range];
    strings_[channel][kVoltsPerDiv] = entry.text;
    millivoltsPerPixel_[channel] = entry.millivoltsPerPixel;
    auto& control = ChannelControl(channel, kVoltsPerDiv);
    SetControl(control, entry.text, control.visible);
    RecomputeLevelReadings(channel);
}

void ReadoutModel::SetDC(int channel, bool dc) {
    if (!ValidChannel(channel))
        return;
    dc_[channel] = dc;
    RebuildCoupling(channel);
}

void ReadoutModel::SetProbe(int channel, int probe) {
    if (!ValidChannel(channel))
        return;
    probe_[channel] = probe;
    RebuildCoupling(channel);
}

void ReadoutModel::RebuildCoupling(int channel) {
    const char* ratio = probe_[channel] == 0 ? "1:1" : probe_[channel] == 1 ? "1:10" : "1:100";
    std::string& text = strings_[channel][kCoupling];
    text = std::string(dc_[channel] ? "  DC " : "  AC ") + ratio;
    auto& control = ChannelControl(channel, kCoupling);
    SetControl(control, text, control.visible);
}

// Roll mode ignores zoom, while normal mode needs a zoom with a series. roll_ is set before the
// recompute, so that recompute takes the roll path.
void ReadoutModel::SetTimeBase(int index, int zoom, bool roll) {
    const int series = ZoomSeries(zoom);
    if (index < 0 || index >= kTimeBaseCount || (!roll && series < 0))
        return;
    const ScaleEntry& entry = roll ? SampleRateTable[index] : TimePerDivTable[series][index];
    roll_ = roll;
    timeFactor_ = entry.factor;
    timeExponent_ = entry.exponent;
    strings_[kTimeGroup][kTimePerDiv] = entry.text;
    auto& control = TimeControl(kTimePerDiv);
    SetControl(control, entry.text, control.visible);
    RecomputeTimeReadings();
}

void ReadoutModel::StoreCursor(int slot, int value) {
    if (slot < 0 || slot >= 5)
        return;
    cursors_[slot] = value;
    // V cursors only move time readings. H cursors and the reference move the level readings of
    // both channels.
    if (slot == kCursorV1 || slot == kCursorV2) {
        RecomputeTimeReadings();
    } else {
        RecomputeLevelReadings(0);
        RecomputeLevelReadings(1);
    }
}

void ReadoutModel::SetViewOffset(int pixels) {
    viewOffset_ = pixels;
    RecomputeTimeReadings();
}

void ReadoutModel::SetRollSamplesPerPixel(int n) {
    rollSamplesPerPixel_ = n;
    RecomputeRollV1Time();
    // Only the difference is cleared here; the frequency keeps its text.
    ClearTimeReading(kTimeDifference);
}

// The flags only take effect at the next recompute.
void ReadoutModel::SetReadingFlags(int channel, bool reference, bool difference) {
    if (!ValidChannel(channel))
        return;
    referenceShown_[channel] = reference;
    differenceShown_[channel] = difference;
}

void ReadoutModel::SetTimeFlags(bool v1Time, bool timeDifference, bool frequency) {
    v1TimeShown_ = v1Time;
    timeDifferenceShown_ = timeDifference;
    frequencyShown_ = frequency;
}

void ReadoutModel::RecomputeLevelReadings(int channel) {
    const double mvPerPixel = millivoltsPerPixel_[channel];
    const int h1 = cursors_[kCursorH1];
    const int h2 = cursors_[kCursorH2];
    const int ref = cursors_[kCursorRef];

    std::string& reference = strings_[channel][kReference];
    // A distance of 256 or more leaves the old text. For example, h1 100, ref 120 at 3.125 mV/px
    // gives 62.5 mV, printed " -62.5 mV" because h1 < ref.
    const int toRef = std::abs(h1 - ref);
    if (toRef < 256)
        FormatVoltage(toRef * mvPerPixel, reference, h1 >= ref);
    Publish(reference, ChannelControl(channel, kReference), referenceShown_[channel]);

    std::string& difference = strings_[channel][kDifference];
    const int between = std::abs(h1 - h2);
    if (between < 256) {
        FormatVoltage(between * mvPerPixel, difference, true);
        // The voltmeter copy changes only when a new difference was formatted.
        voltmeterTexts_[channel] = difference;
    }
    Publish(difference, ChannelControl(channel, kDifference), differenceShown_[channel]);
}

bool ReadoutModel::AnyChannelXY() const {
    if (!functions_)
        return false;
    for (int channel = 0; channel < 4; ++channel) {
        if (functions_(channel) == kFunctionXY)
            return true;
    }
    return false;
}

void ReadoutModel::RecomputeRollV1Time() {
    std::string& v1 = strings_[kTimeGroup][kV1Time];
    FormatRollTime(rollSamplesPerPixel_, timeFactor_, static_cast<int>(timeExponent_), v1);
    SetControl(TimeControl(kV1Time), v1, TimeControl(kV1Time).visible);
}

void ReadoutModel::ClearTimeReading(int item) {
    strings_[kTimeGroup][item].clear();
    SetControl(TimeControl(item), "", TimeControl(item).visible);
}

void ReadoutModel::RecomputeRollTime() {
    RecomputeRollV1Time();
    ClearTimeReading(kTimeDifference);
    ClearTimeReading(kFrequency);
}

void ReadoutModel::RecomputeTimeReadings() {
    if (roll_) {
        RecomputeRollTime();
        return;
    }
    std::string& v1 = strings_[kTimeGroup][kV1Time];
    std::string& difference = strings_[kTimeGroup][kTimeDifference];
    std::string& frequency = strings_[kTimeGroup][kFrequency];
    const int v1x = cursors_[kCursorV1];
    const int dx = cursors_[kCursorV2] - v1x;
    const int exponent = static_cast<int>(timeExponent_);

    if (AnyChannelXY()) {
        // The X-Y picture spreads the 256 levels of A over 400 pixels: one pixel is 0.64 level.
        Publish(v1, TimeControl(kV1Time), false);
        Publish(frequency, TimeControl(kFrequency), false);
        // For example, dx 100 at 3.125 mV/px is 100 * 0.64 * 3.125 = 200 mV, printed "  200 mV".
        FormatVoltage(std::abs(dx) * 32 * 0.02 * millivoltsPerPixel_[0], difference, true);
        Publish(difference, TimeControl(kTimeDifference), timeDifferenceShown_);
        return;
    }

    // A cursor outside 0..500 keeps the previous V1 text. Otherwise the view offset is added so
    // that the time counts from the record's start.
    if (v1x >= 0 && v1x <= 500)
        FormatTime((v1x + viewOffset_) * timeFactor_, exponent, v1);
    Publish(v1, TimeControl(kV1Time), v1TimeShown_);

    if (std::abs(dx) < 501)
        FormatTime(std::abs(dx) * timeFactor_, exponent, difference);
    Publish(difference, TimeControl(kTimeDifference), timeDifferenceShown_);

    if (dx == 0 || timeFactor_ == 0 || std::abs(dx) > 500)
        frequency = " N/A ";
    else
        FormatFrequency(1 / (dx * timeFactor_), static_cast<int>(9 - timeExponent_), frequency);
    Publish(frequency, TimeControl(kFrequency), frequencyShown_);
}

void ReadoutModel::ShowChannel(int channel, bool show) {
    if (!ValidChannel(channel))
        return;
    // Showing restores the stored strings. Hiding blanks the controls but keeps the strings for
    // later.
    for (int item = 0; item < 4; ++item)
        SetControl(ChannelControl(channel, item), show ? strings_[channel][item] : "", show);
}

void ReadoutModel::ShowFunctionName(int channel, int textId) {
    if (!ValidChannel(channel))
        return;
    // Unless the keep id is given, all four items are blanked and hidden first. Then the coupling
    // slot shows the function name visibly.
    if (textId != kKeepReadoutsTextId) {
        for (int item = 0; item < 4; ++item)
            SetControl(ChannelControl(channel, item), "", false);
    }
    SetControl(ChannelControl(channel, kCoupling), FunctionTextById(textId), true);
}

std::string ReadoutModel::TimeLine(bool withCursors) const {
    const auto& time = strings_[kTimeGroup];
    std::string line = time[kTimePerDiv];
    if (withCursors) {
        // The line is built from the stored strings, so readings cleared by Publish or
        // ClearTimeReading appear as empty fields.
        line += " , -| " + time[kV1Time] + " , |-| " + time[kTimeDifference] + " , 1/|-| " +
                time[kFrequency];
    }
    return line;
}

std::string ReadoutModel::ChannelLine(int channel, bool withDifference, bool withReference) const {
    if (channel < 0 || channel > 3)
        return {};
    const auto& group = strings_[channel];
    // For example, "  DC 1:10" + "  " + "100 mV/d", followed by the optional difference and
    // reference fields.
    std::string line = group[kCoupling] + "  " + group[kVoltsPerDiv];
    if (withDifference)
        line += " , = " + group[kDifference];
    if (withReference)
        line += " , T " + group[kReference];
    return line;
}

} // namespace k740
