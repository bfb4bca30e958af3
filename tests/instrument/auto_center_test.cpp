// Automatic centring on a scripted instrument whose records follow the coarse offset and range
// the layer has set: the search centres the trace, steps the range down while the signal still
// fits, and ends within its iteration budget.
#include "acquisition_test_fixture.h"
#include "instrument/auto_center.h"
#include "instrument/instrument_operations.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace k740::test {
namespace {

constexpr double kVoltsPerDivision[9] = {0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1, 2, 5};

class AutoCenterTest : public AcquisitionTest {
protected:
    void SetUp() override {
        AcquisitionTest::SetUp();
        // Every clock reading moves time on, so the settling waits end.
        SetCentisecondSource([this] { return ++now; });
        device.sample = [this](int ch, int i) { return Sample(ch, i); };
        Complete();
    }

    // 32 counts per division; the position moves the trace by coarse * 10 + fine - 1397 counts.
    uint8_t Sample(int ch, int i) {
        ++samples_taken;
        const uint8_t* shadow = InstrumentState.RegisterShadow;
        const int coarse = shadow[ch == 0 ? CoarseOffsetA : CoarseOffsetB];
        const int fine = shadow[ch == 0 ? FinePositionA : FinePositionB];
        const double volts = peak[ch] * std::sin(2 * std::numbers::pi * i / 128.0);
        const double counts = 128 + coarse * 10 + fine - 1397 +
                              volts / kVoltsPerDivision[InstrumentState.Range[ch]] * 32;
        return static_cast<uint8_t>(std::clamp(std::lround(counts), 0L, 255L));
    }

    // Runs acquisition cycles as the main window would until the sequence ends. Returns the
    // number of Data calls it took.
    int RunCentring(int max_calls) {
        AutoCenter();
        EXPECT_EQ(ScopeStatus.AutoCenterRunning, 1);
        uint16_t status = 0;
        int calls = 0;
        while (calls < max_calls) {
            ++calls;
            status = Data(
                1, static_cast<uint8_t>(status == kDataReady || status == kDataNoData ? 0 : status),
                out);
            if (!InstrumentState.AutoCenterRunning && !InstrumentState.AutoCenterRequest) {
                break;
            }
            EXPECT_EQ(ScopeStatus.AutoCenterRunning, 1);
        }
        return calls;
    }

    double peak[2] = {0.21, 1.0};
    long samples_taken = 0;
};

TEST_F(AutoCenterTest, OffCentreSignalsEndCentredAtTheMostSensitiveRangeThatFits) {
    SetVert1(0, 128);
    SetVert2(0, 140); // channel A starts at the top of the screen
    SetVert1(1, 128);
    SetVert2(1, 115); // channel B near the bottom
    const int calls = RunCentring(40);
    EXPECT_GT(calls, 1) << "a sequence spans several Data calls";
    EXPECT_EQ(ScopeStatus.AutoCenterRunning, 0);
    EXPECT_GT(Centering.CenterBudget, 0) << "finished before the budget ran out";
    // 0.42 V peak to peak: 134 counts at 0.1 V/div; a step further would overfill the screen.
    EXPECT_EQ(InstrumentState.Range[0], 3);
    // 2 V peak to peak: 128 counts at 0.5 V/div; 2.5 times that would not fit.
    EXPECT_EQ(InstrumentState.Range[1], 5);
    EXPECT_EQ(InstrumentState.TriggerMode, 0) << "the trigger mode is restored";
    EXPECT_EQ(InstrumentState.EtsFactor, 1);

    // The next ordinary record shows both traces centred.
    uint16_t status = 0;
    for (int i = 0; i < 4 && status != kDataReady; ++i) {
        status = Data(1, static_cast<uint8_t>(status == kDataNoData ? 0 : status), out);
    }
    ASSERT_EQ(status, kDataReady);
    for (int ch = 0; ch < 2; ++ch) {
        const uint8_t* trace = ChannelBuffer(ch);
        const auto [lo, hi] = std::minmax_element(trace, trace + 512);
        EXPECT_NEAR((*lo + *hi) / 2.0, 128, 12) << "channel " << ch;
        EXPECT_GE(*lo, 5) << "channel " << ch;
        EXPECT_LE(*hi, 250) << "channel " << ch;
    }
}

TEST_F(AutoCenterTest, RunsAtMostEightIterationsPerCall) {
    SetVert2(0, 140);
    SetVert2(1, 115);
    AutoCenter();
    samples_taken = 0;
    Data(1, 0, out);
    EXPECT_TRUE(InstrumentState.AutoCenterRunning);
    // Eight centring records of one block, plus the record of the call itself.
    EXPECT_LE(samples_taken, 9 * 2 * 512);
    EXPECT_GE(samples_taken, 8 * 2 * 512);
}

TEST_F(AutoCenterTest, SignalThatOverfillsTheScreenAtTheLeastSensitiveRangeIsDoneAtOnce) {
    peak[0] = 200;
    peak[1] = 200;
    RunCentring(5);
    EXPECT_EQ(ScopeStatus.AutoCenterRunning, 0);
    EXPECT_EQ(InstrumentState.Range[0], 8);
    EXPECT_EQ(InstrumentState.Range[1], 8);
    EXPECT_EQ(Centering.CenterBudget, kCenterBudget - 2);
}

TEST_F(AutoCenterTest, BudgetEndsASequenceThatNeverSettles) {
    // A channel pinned to full scale: every range step starts a new search that cannot succeed.
    device.sample = [this](int ch, int i) { return ch == 0 ? uint8_t{255} : Sample(ch, i); };
    const int calls = RunCentring(40);
    EXPECT_LT(calls, 40);
    EXPECT_EQ(Centering.CenterBudget, 0);
    EXPECT_EQ(ScopeStatus.AutoCenterRunning, 0);
    EXPECT_FALSE(InstrumentState.AutoCenterRunning);
    // Acquisition goes on normally afterwards.
    uint16_t status = 0;
    for (int i = 0; i < 4 && status != kDataReady; ++i) {
        status = Data(1, static_cast<uint8_t>(status == kDataNoData ? 0 : status), out);
    }
    EXPECT_EQ(status, kDataReady);
}

TEST_F(AutoCenterTest, DeadInstrumentEndsTheSequenceAfterOneTimeOut) {
    Running(false);
    AutoCenter();
    const uint32_t start = now;
    uint16_t status = Data(1, 0, out);
    EXPECT_TRUE(status == kDataWaiting || status == kDataInProgress) << status;
    EXPECT_FALSE(InstrumentState.AutoCenterRunning);
    EXPECT_EQ(ScopeStatus.AutoCenterRunning, 0);
    EXPECT_EQ(Centering.CenterBudget, kCenterBudget - 1);
    // One settling wait and one record time-out, then the call returned.
    EXPECT_LT(now - start, 10 + kCenterRecordTimeout + 50);
    for (int call = 0; call < 10; ++call) {
        status = Data(1, status == kDataNoData ? 0 : static_cast<uint8_t>(status), out);
        EXPECT_TRUE(status == kDataWaiting || status == kDataInProgress || status == kDataNoData)
            << status;
    }
    EXPECT_EQ(Centering.CenterBudget, kCenterBudget - 1) << "no further centring attempts";
}

} // namespace
} // namespace k740::test
