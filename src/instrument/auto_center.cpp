// The centring sequence. Each iteration takes one forced 512-sample record into the
// equivalent-time accumulators and moves the coarse offset or steps the range.
#include "instrument/auto_center.h"

#include "instrument/acquisition_buffers.h"
#include "instrument/data.h"
#include "instrument/instrument_operations.h"
#include "instrument/register_access.h"
#include "platform/clock.h"

#include <algorithm>

namespace k740 {

// Kept between calls: a sequence can span several RunAutoCenter calls until both channels are
// done.
CenterState Centering;

namespace {

// Gain ratio between range r and range r - 1.
constexpr double kRangeStepFactor[9] = {0.0, 2.0, 2.5, 2.0, 2.0, 2.5, 2.0, 2.0, 2.5};
// Samples above 250 or below 5 count as off screen.
constexpr uint8_t kTopMargin = 250;
constexpr uint8_t kBottomMargin = 5;
constexpr int kScreenHeight = 256;
constexpr uint32_t kSettleCentiseconds = 10;

// Starts both channels at range 8 with no bracket yet.
void StartSequence() {
    InstrumentStateRecord& s = InstrumentState;
    s.AutoCenterRunning = true;
    Centering = CenterState{};
    SetRange(0, 8);
    SetRange(1, 8);
}

void EndSequence() {
    InstrumentState.AutoCenterRunning = false;
    ScopeStatus.AutoCenterRunning = 0;
}

// Takes one forced record of one block into the accumulators. False when none completed in time.
bool TakeCenteringRecord() {
    const uint32_t start = CentisecondsOfDay();
    DataOutputs out;
    uint8_t cycle = kDataStart;
    for (;;) {
        // Data is stepped through its cycles: any status that neither ends the loop nor means no
        // data is passed back as the next cycle, and no data restarts from kDataStart.
        const uint16_t status = Data(1, cycle, out);
        if (status == kDataReady) {
            return true;
        }
        if (status == kDataNotInitialised || status == kDataPortLent ||
            CentisecondsOfDay() - start > kCenterRecordTimeout) {
            return false;
        }
        cycle = status == kDataNoData ? kDataStart : static_cast<uint8_t>(status);
    }
}

void CenterChannel(int ch, uint8_t max, uint8_t min) {
    CenterState& c = Centering;
    const uint8_t coarse = InstrumentState.RegisterShadow[ch == 0 ? CoarseOffsetA : CoarseOffsetB];
    const bool over_top = max > kTopMargin;
    const bool under_bottom = min < kBottomMargin;
    if (over_top && under_bottom) {
        c.CenterDone[ch] = true; // overfills the screen even at this range
    }
    // Low and high both 0 means no bracket on the coarse offset yet; an off-screen record opens
    // the full bracket 0..255.
    if (c.CenterLow[ch] == 0 && c.CenterHigh[ch] == 0) {
        if (over_top || under_bottom) {
            c.CenterLow[ch] = 0;
            c.CenterHigh[ch] = 0xFF;
        }
    } else if (!over_top && !under_bottom) {
        // Fully on screen: move towards the side with more room.
        if (255 - max < min) {
            c.CenterHigh[ch] = coarse;
        } else {
            c.CenterLow[ch] = coarse;
        }
    } else {
        if (over_top) {
            c.CenterHigh[ch] = coarse;
        }
        if (under_bottom) {
            c.CenterLow[ch] = coarse;
        }
    }
    // A bracket under 2 wide, including the unopened 0..0, ends the offset search at this range.
    if (c.CenterHigh[ch] - c.CenterLow[ch] < 2) {
        const int16_t range = c.CenterRange[ch];
        const double factor = range >= 1 && range <= 8 ? kRangeStepFactor[range] : 0.0;
        // The channel is done when the signal would overfill the screen at the next range: a span
        // of 110 at range 8 is scaled by 2.5 to 275.
        if ((max - min) * factor >= kScreenHeight) {
            c.CenterDone[ch] = true;
        } else {
            c.CenterRange[ch] = static_cast<int16_t>(range - 1);
            // Stepping down from range 0 or below, where the factor is 0, ends the channel.
            if (range <= 0) {
                c.CenterDone[ch] = true;
            } else {
                SetRange(ch, c.CenterRange[ch]);
                c.CenterLow[ch] = 0;
                c.CenterHigh[ch] = 0;
            }
        }
    } else {
        // Otherwise the offset moves to the bracket's midpoint: bounds of 0 and 255 give 127.
        SetVert2(ch, static_cast<uint8_t>((c.CenterLow[ch] + c.CenterHigh[ch]) / 2));
    }
}

} // namespace

void ResetAutoCenterState() {
    Centering = CenterState{};
}

void RunAutoCenter() {
    InstrumentStateRecord& s = InstrumentState;
    CenterState& c = Centering;
    s.InsideAutoCenter = true;
    if (!s.AutoCenterRunning) {
        StartSequence();
    }
    const uint8_t saved_mode = s.TriggerMode;
    const uint8_t saved_factor = s.EtsFactor;
    // Factor 1 keeps equivalent time off, and trigger mode 4 is set for the records; both settings
    // are restored when the loop ends.
    s.EtsFactor = 1;
    SetTriggerMode(4);
    c.CenterIterations = 0;
    // Takes at most kCenterIterationsPerCall records per call; an unfinished sequence continues on
    // the next call.
    while (c.CenterIterations < kCenterIterationsPerCall) {
        // An exhausted budget ends both channels regardless of progress.
        if (c.CenterBudget == 0) {
            c.CenterDone[0] = c.CenterDone[1] = true;
        } else {
            --c.CenterBudget;
        }
        if (c.CenterDone[0] && c.CenterDone[1]) {
            EndSequence();
            break;
        }
        SettleCentiseconds(kSettleCentiseconds);
        if (!TakeCenteringRecord()) {
            EndSequence();
            break;
        }
        for (int ch = 0; ch < 2; ++ch) {
            if (c.CenterDone[ch]) {
                continue;
            }
            const uint8_t* record = EtsAccumulator(ch);
            // Only the first block of the accumulator holds the centring record.
            const auto [lo, hi] = std::minmax_element(record, record + kBlockSamples);
            CenterChannel(ch, *hi, *lo);
        }
        ++c.CenterIterations;
    }
    s.EtsFactor = saved_factor;
    SetTriggerMode(saved_mode);
    s.InsideAutoCenter = false;
}

} // namespace k740
