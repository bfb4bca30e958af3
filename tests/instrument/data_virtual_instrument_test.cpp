// Data on the virtual instrument, in process and in virtual time: real-time records of a known
// sine, equivalent-time reconstruction at every equivalent-time base, shielding on a noisy
// signal, centring, and roll streaming with decimation, software trigger, budget and overrun.
#include "acquisition_test_fixture.h"
#include "instrument/auto_center.h"
#include "instrument/instrument_operations.h"
#include "instrument/roll_step.h"
#include "virtual-instrument/virtual_port.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <vector>

namespace k740::test {
namespace {

constexpr int64_t kMicrosecond = 1000;
constexpr int64_t kMillisecond = 1000 * kMicrosecond;
// Equivalent-time interleave factors of time-base indexes 0..5.
constexpr int kEtsFactors[6] = {100, 50, 20, 10, 5, 2};
// Sample period of the sample clock code that time base 0..5 uses.
constexpr double kEtsBasePeriod = 20e-9;

class VirtualInstrumentData : public ::testing::Test {
protected:
    void SetUp() override {
        FreshAcquisitionLayer();
        options.channels[0] = SignalSettings{SignalShape::Sine, 1000.0, 1.0, 0.0, 0.0};
        options.channels[1] = SignalSettings{SignalShape::Dc, 0.0, 0.0, 0.0, 0.0};
        port.AddInstrument(0, options);
        AttachZulepbDevice(&port);
        // Every reading of the time of day lets some virtual time pass, so busy waits end.
        SetCentisecondSource([this] {
            clock.Advance(10 * kMicrosecond);
            return clock.CentisecondsOfDay();
        });
        clock.Advance(1000 * kMillisecond);
        ASSERT_EQ(InitHardware(0, 1), kResultOk);
        for (int ch = 0; ch < 2; ++ch) {
            SetDC(ch, 1);
        }
    }
    void TearDown() override { CloseAcquisitionLayer(); }

    SignalSource& Signal(int ch) { return port.Instrument(0)->Signal(ch); }
    void SetSignal(int ch, SignalSettings settings) { Signal(ch).SetSettings(settings); }

    // Range, then the position that puts 0 V on the middle of the screen.
    void Vertical(int ch, int range) {
        SetRange(ch, range);
        SetVert2(ch, 127);
        SetVert1(ch, 127);
    }

    void TriggerOnA(uint8_t level, bool rising) {
        SetTriggerSource(0, 0, 1);
        SetTriggerSource(1, 0, 0);
        SetTriggerLogic(0, 0, rising ? 1 : 0);
        SetTrigger(0, level);
    }

    // Runs acquisition cycles as the main window does, letting time pass between them, until a
    // record is delivered. Returns the last status.
    uint16_t NextRecord(uint16_t length_code, int64_t between_calls, int max_calls = 2000) {
        uint16_t status = 0;
        for (int call = 0; call < max_calls; ++call) {
            status =
                Data(length_code, status == kDataNoData ? 0 : static_cast<uint8_t>(status), out);
            if (status == kDataReady) {
                break;
            }
            clock.Advance(between_calls);
        }
        return status;
    }

    InstrumentOptions options;
    VirtualClock clock;
    VirtualPort port{clock.Source()};
    DataOutputs out;
};

// Positions where the trace crosses the level upwards.
std::vector<int> RisingCrossings(const uint8_t* trace, int length, int level) {
    std::vector<int> at;
    for (int i = 1; i < length; ++i) {
        if (trace[i - 1] < level && trace[i] >= level) {
            at.push_back(i);
        }
    }
    return at;
}

// Largest deviation from 128 + peak * sin(2 pi (i / cycle) + phi) for the best phi.
double SineFitError(const uint8_t* trace, int length, double cycle, double peak) {
    double best = 1e9;
    for (int step = 0; step < 3600; ++step) {
        const double phi = step * 2 * std::numbers::pi / 3600;
        double worst = 0;
        for (int i = 0; i < length && worst < best; ++i) {
            const double ideal = 128 + peak * std::sin(2 * std::numbers::pi * i / cycle + phi);
            worst = std::max(worst, std::abs(trace[i] - ideal));
        }
        best = std::min(best, worst);
    }
    return best;
}

TEST_F(VirtualInstrumentData, KiloHertzSineHasThePeriodAndAmplitudeOfTheTimeBaseAndRange) {
    struct Case {
        int time_base;
        double samples_per_period;
        int range;
        double peak_counts; // 1 V peak at 32 counts per division
    };
    const Case cases[] = {
        {14, 100, 5, 64}, // 10 us per sample, 0.5 V/div
        {15, 50, 6, 32},  // 20 us per sample, 1 V/div
        {13, 250, 5, 64}, // 4 us per sample
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "time base " << c.time_base);
        Vertical(0, c.range);
        SetTimeBase(c.time_base);
        TriggerOnA(128, true);
        SetTriggerMode(1);
        ASSERT_EQ(NextRecord(1, 1 * kMillisecond), kDataReady);
        const uint8_t* trace = TraceBufferA;
        const std::vector<int> crossings = RisingCrossings(trace, 512, 128);
        ASSERT_GE(crossings.size(), 2u);
        const double period = static_cast<double>(crossings.back() - crossings.front()) /
                              static_cast<double>(crossings.size() - 1);
        EXPECT_NEAR(period, c.samples_per_period, 1.0);
        const auto [lo, hi] = std::minmax_element(trace, trace + 512);
        EXPECT_NEAR((*hi - *lo) / 2.0, c.peak_counts, 2.0);
        EXPECT_NEAR((*hi + *lo) / 2.0, 128, 2.0);
        // The record starts at the trigger: on the level, rising.
        EXPECT_NEAR(trace[0], 128, 3);
        EXPECT_LT(trace[0], trace[5]);
    }
}

TEST_F(VirtualInstrumentData, TriggerModesWithALevelTheSignalNeverReaches) {
    Vertical(0, 6); // the 1 V sine spans 96..160
    SetTimeBase(14);
    TriggerOnA(230, true);
    struct Case {
        uint8_t mode;
        bool delivers; // without any start operation
    };
    const Case cases[] = {{0, true}, {1, false}, {2, false}, {3, false}, {4, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "trigger mode " << int(c.mode));
        SetTriggerMode(c.mode);
        // Two seconds of polling, every 10 ms.
        const uint16_t status = NextRecord(1, 10 * kMillisecond, 200);
        EXPECT_EQ(status == kDataReady, c.delivers) << status;
        if (!c.delivers) {
            EXPECT_EQ(status, kDataWaiting);
        }
    }
    // Single and manual mode take one record per start operation.
    SetTriggerMode(3);
    ASSERT_EQ(NextRecord(1, 10 * kMillisecond, 20), kDataWaiting);
    StartManualTrigger();
    EXPECT_EQ(NextRecord(1, 10 * kMillisecond, 20), kDataReady);
    EXPECT_EQ(NextRecord(1, 10 * kMillisecond, 20), kDataWaiting);
    SetTriggerMode(2);
    TriggerOnA(128, true);
    ASSERT_EQ(NextRecord(1, 10 * kMillisecond, 20), kDataWaiting);
    StartSingleTrigger();
    EXPECT_EQ(NextRecord(1, 10 * kMillisecond, 20), kDataReady);
    EXPECT_NEAR(TraceBufferA[0], 128, 3) << "a real trigger on the rising slope";
    EXPECT_EQ(NextRecord(1, 10 * kMillisecond, 20), kDataWaiting);
}

// Whole memory (63 blocks) at every time base without equivalent-time sampling, in auto mode, with
// a 1 kHz sine on A that overfills the screen and a flat B: whichever sources trigger (A alone
// finds edges; A blocked by B sitting on the wrong side, or flat B alone, never trigger and the
// auto trigger forces the record), each record arrives within two record lengths plus a second
// of polling at the program's longest rest.
TEST_F(VirtualInstrumentData, WholeMemoryArrivesWithinTwoRecordLengthsAndASecondAtSlowTimeBases) {
    constexpr uint16_t kWholeMemory = 63;
    constexpr double kSamplePeriod[] = {20e-9,  40e-9,  100e-9, 200e-9, 400e-9,
                                        1e-6,   2e-6,   4e-6,   10e-6,  20e-6,
                                        40e-6,  100e-6, 200e-6, 400e-6, 1e-3};
    struct Sources {
        const char* name;
        uint8_t a, b;
    };
    const Sources sources[] = {{"A", 1, 0}, {"A and B", 1, 1}, {"B", 0, 1}};
    Vertical(0, 0);
    Vertical(1, 5);
    SetTrigger(0, 128);
    SetTrigger(1, 100); // flat B at 128 sits above its rising slope's start
    SetTriggerMode(0);
    for (int time_base = 6; time_base <= 20; ++time_base) {
        SetTimeBase(time_base);
        const double record_seconds = kWholeMemory * 512 * kSamplePeriod[time_base - 6];
        const auto bound = static_cast<int64_t>((2 * record_seconds + 1) * 1e9);
        for (const Sources& s : sources) {
            SCOPED_TRACE(::testing::Message() << "time base " << time_base << ", trigger on "
                                              << s.name);
            SetTriggerSource(0, 0, s.a);
            SetTriggerSource(1, 0, s.b);
            // The first record after a change starts over; the two after it run as a user sees.
            for (int record = 0; record < 3; ++record) {
                const int64_t start = clock.Now();
                ASSERT_EQ(NextRecord(kWholeMemory, 4 * kMillisecond, 1'000'000), kDataReady);
                if (record > 0) {
                    EXPECT_LE(clock.Now() - start, bound)
                        << "record " << record << " took "
                        << static_cast<double>(clock.Now() - start) / 1e9
                        << " s of " << record_seconds << " s";
                }
            }
        }
    }
}

TEST_F(VirtualInstrumentData, HtRecordHoldsTheChosenPreTriggerPart) {
    ASSERT_EQ(SetHardwareMode(1), kResultOk);
    SetHTModeDataLength(16384); // 32 blocks before the trigger
    Vertical(0, 5);
    SetTimeBase(14); // 100 samples per period of the 1 kHz sine
    TriggerOnA(128, true);
    SetTriggerMode(1);
    ASSERT_EQ(NextRecord(1, 10 * kMillisecond), kDataReady);
    // The trigger sits at position 16384: the level is crossed upwards there.
    EXPECT_LT(TraceBufferA[16384 - 3], 128);
    EXPECT_NEAR(TraceBufferA[16384], 128, 4);
    EXPECT_GT(TraceBufferA[16384 + 3], 128);
    // The whole 32768-sample record is the sine, before and after the trigger.
    const std::vector<int> crossings = RisingCrossings(TraceBufferA, 32768, 128);
    EXPECT_NEAR(static_cast<double>(crossings.size()), 327, 2);
}

TEST_F(VirtualInstrumentData, EquivalentTimeFillsEveryPhaseAndRebuildsTheSineAtEveryIndex) {
    Vertical(0, 5); // 64 counts for 1 V peak
    TriggerOnA(128, true);
    SetTriggerMode(1);
    for (int index = 0; index <= 5; ++index) {
        SCOPED_TRACE(::testing::Message() << "time base " << index);
        const int factor = kEtsFactors[index];
        // Two periods across the 512 positions of the fine grid.
        const double position_seconds = kEtsBasePeriod / factor;
        const double frequency = 2.0 / (512 * position_seconds);
        SetSignal(0, SignalSettings{SignalShape::Sine, frequency, 1.0, 0.0, 0.0});
        SetTimeBase(index);
        ASSERT_EQ(InstrumentState.EtsFactor, factor);
        int records = 0;
        while (ScopeStatus.EtsFill[0] < 100 && records < 3000) {
            const uint16_t status = NextRecord(1, 100 * kMicrosecond);
            ASSERT_EQ(status, kDataReady);
            ++records;
        }
        EXPECT_EQ(ScopeStatus.EtsFill[0], 100) << records << " records";
        EXPECT_LE(SineFitError(TraceBufferA, 512, 256.0, 64.0), 4.0);
    }
}

TEST_F(VirtualInstrumentData, ShapePredictionRestartsEquivalentTimeWhenTheSignalChanges) {
    Vertical(0, 5);
    TriggerOnA(128, true);
    SetTriggerMode(1);
    const double frequency = 2.0 / (512 * kEtsBasePeriod / 10);
    SetSignal(0, SignalSettings{SignalShape::Sine, frequency, 1.0, 0.0, 0.0});
    SetTimeBase(3); // factor 10
    SetShapePrediction(1);
    auto fill_up = [&] {
        for (int records = 0; ScopeStatus.EtsFill[0] < 100 && records < 500; ++records) {
            ASSERT_EQ(NextRecord(1, 100 * kMicrosecond), kDataReady);
        }
        ASSERT_EQ(ScopeStatus.EtsFill[0], 100);
    };
    fill_up();
    for (int records = 0; records < 30; ++records) {
        ASSERT_EQ(NextRecord(1, 100 * kMicrosecond), kDataReady);
        ASSERT_EQ(ScopeStatus.EtsFill[0], 100) << "an unchanged signal keeps its accumulation";
    }
    // Three periods across the record instead of two: a different shape at the same trigger.
    SetSignal(0, SignalSettings{SignalShape::Sine, frequency * 1.5, 1.0, 0.0, 0.0});
    int records = 0;
    while (ScopeStatus.EtsFill[0] == 100 && records < 50) {
        ASSERT_EQ(NextRecord(1, 100 * kMicrosecond), kDataReady);
        ++records;
    }
    EXPECT_LT(ScopeStatus.EtsFill[0], 100) << "accumulation restarted";
    EXPECT_LE(records, 20);
    fill_up();
    EXPECT_LE(SineFitError(TraceBufferA, 512, 512.0 / 3, 64.0), 4.0);
}

TEST_F(VirtualInstrumentData, ShieldingDepthThreeCutsNoiseLikeAnEightRecordAverageAndFollowsAJump) {
    // 0.2 V of uniform noise on 0 V: about +-13 counts at 0.5 V/div.
    SetSignal(0, SignalSettings{SignalShape::Dc, 0.0, 0.0, 0.0, 0.2});
    Vertical(0, 5);
    SetTimeBase(14);
    SetTriggerMode(4); // forced records: a DC signal never triggers
    auto position_noise = [&](int records) {
        // Spread of one position over records, averaged over the positions.
        std::vector<double> sum(512, 0), sum2(512, 0);
        for (int r = 0; r < records; ++r) {
            EXPECT_EQ(NextRecord(1, 1 * kMillisecond), kDataReady);
            for (int i = 0; i < 512; ++i) {
                sum[i] += TraceBufferA[i];
                sum2[i] += TraceBufferA[i] * TraceBufferA[i];
            }
        }
        double spread = 0;
        for (int i = 0; i < 512; ++i) {
            const double mean = sum[i] / records;
            spread += std::sqrt(std::max(0.0, sum2[i] / records - mean * mean));
        }
        return spread / 512;
    };
    const double raw = position_noise(60);
    SetShieldingDepth(3);
    SetShielding(0, 1);
    position_noise(20); // let the average settle
    const double shielded = position_noise(120);
    EXPECT_NEAR(shielded / raw, std::sqrt(1.0 / 15.0), 0.08);

    // A jump of one volt (64 counts) restarts the average instead of creeping towards it.
    SetSignal(0, SignalSettings{SignalShape::Dc, 0.0, 0.0, 1.0, 0.2});
    ASSERT_EQ(NextRecord(1, 1 * kMillisecond), kDataReady);
    EXPECT_TRUE(InstrumentState.ShieldingRestart[0]);
    ASSERT_EQ(NextRecord(1, 1 * kMillisecond), kDataReady);
    const double mean = std::accumulate(TraceBufferA, TraceBufferA + 512, 0.0) / 512;
    EXPECT_NEAR(mean, 128 + 64, 3.0);
}

TEST_F(VirtualInstrumentData, AutoCenterCentresAnOffCentreSignalAndStepsTheRangeDown) {
    SetSignal(0, SignalSettings{SignalShape::Sine, 1000.0, 0.21, 0.0, 0.0});
    SetTimeBase(14);
    SetVert2(0, 140); // far above the middle
    SetVert1(0, 127);
    AutoCenter();
    uint16_t status = 0;
    int calls = 0;
    for (; calls < 40 && (InstrumentState.AutoCenterRunning || InstrumentState.AutoCenterRequest);
         ++calls) {
        EXPECT_EQ(ScopeStatus.AutoCenterRunning, 1);
        status = Data(
            1, static_cast<uint8_t>(status == kDataNoData || status == kDataReady ? 0 : status),
            out);
        clock.Advance(1 * kMillisecond);
    }
    ASSERT_LT(calls, 40);
    EXPECT_EQ(ScopeStatus.AutoCenterRunning, 0);
    EXPECT_GT(Centering.CenterBudget, 0);
    EXPECT_LT(InstrumentState.Range[0], 8);

    SetTriggerMode(4);
    ASSERT_EQ(NextRecord(1, 1 * kMillisecond), kDataReady);
    const auto [lo, hi] = std::minmax_element(TraceBufferA, TraceBufferA + 512);
    EXPECT_NEAR((*lo + *hi) / 2.0, 128, 16);
    EXPECT_GE(*lo, 5);
    EXPECT_LE(*hi, 250);
    // The most sensitive range that fits: one step more would not.
    const double step_factor[9] = {0, 2.0, 2.5, 2.0, 2.0, 2.5, 2.0, 2.0, 2.5};
    EXPECT_GE((*hi - *lo) * step_factor[InstrumentState.Range[0]], 256 - 8);
}

class VirtualRoll : public VirtualInstrumentData {
protected:
    void SetUp() override {
        VirtualInstrumentData::SetUp();
        ASSERT_EQ(SetHardwareMode(2), kResultOk);
        Vertical(0, 5);
    }

    // One roll step after letting time pass; adds the delivered samples of A to the recording.
    uint16_t RollStepAfter(int64_t wait, uint16_t status) {
        clock.Advance(wait);
        status = Data(1, status == kDataReady ? 2 : static_cast<uint8_t>(status), out);
        if (status == kDataReady) {
            const uint16_t n = ReadTraceLengthWord(TraceBufferA);
            recorded.insert(recorded.end(), TraceBufferA + 2, TraceBufferA + 2 + n);
        }
        return status;
    }

    std::vector<uint8_t> recorded;
};

TEST_F(VirtualRoll, StreamsAtTheRollRateAndDecimates) {
    struct Case {
        int time_base;
        double samples_per_second;
    };
    const Case cases[] = {{6, 500}, {7, 250}, {8, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "time base " << c.time_base);
        SetTimeBase(c.time_base);
        SetTriggerMode(0);
        recorded.clear();
        uint16_t status = RollStepAfter(0, 0);
        ASSERT_EQ(status, kDataNoData) << "the mode change costs one step";
        status = 0;
        for (int step = 0; step < 20; ++step) { // two seconds
            status = RollStepAfter(100 * kMillisecond, status);
            ASSERT_TRUE(status == kDataReady || status == kDataInProgress) << status;
        }
        EXPECT_NEAR(static_cast<double>(recorded.size()), 2 * c.samples_per_second,
                    c.samples_per_second * 0.1 + 2);
        EXPECT_EQ(RollStepAfter(0, kDataStopRoll), kDataNoData);
    }
}

TEST_F(VirtualRoll, SoftwareTriggerStartsTheRecordingAndTheBudgetEndsIt) {
    SetSignal(0, SignalSettings{SignalShape::Sine, 2.0, 1.0, 0.0, 0.0});
    SetTimeBase(6); // 500 samples per second
    SetRollModeTimeLength(1);
    ASSERT_EQ(InstrumentState.RollSamplesLeft, 500u);
    TriggerOnA(128, true);
    SetTriggerMode(1);
    uint16_t status = RollStepAfter(0, 0);
    ASSERT_EQ(status, kDataNoData);
    status = 0;
    int steps = 0;
    while (steps++ < 100) {
        status = RollStepAfter(50 * kMillisecond, status);
        if (status == kDataWaiting) {
            recorded.clear(); // samples before the start condition are not part of the recording
        }
        if (status == kDataNoData) {
            break;
        }
    }
    EXPECT_EQ(status, kDataNoData);
    ASSERT_EQ(recorded.size(), 500u);
    // The recording begins at the rising crossing and covers one second of the 2 Hz sine.
    EXPECT_NEAR(recorded[0], 128, 3);
    EXPECT_LT(recorded[0], recorded[10]);
    const std::vector<int> crossings = RisingCrossings(recorded.data(), 500, 128);
    ASSERT_FALSE(crossings.empty());
    EXPECT_NEAR(crossings[0], 250, 2);
}

TEST_F(VirtualRoll, ReadingTooSlowlyOverrunsAndEndsTheRecording) {
    SetTimeBase(0); // 50000 samples per second: the FIFO holds about 0.65 s
    SetTriggerMode(0);
    uint16_t status = RollStepAfter(0, 0);
    ASSERT_EQ(status, kDataNoData);
    status = RollStepAfter(0, 0);
    EXPECT_EQ(status, kDataInProgress) << "the stream starts with this step";
    status = RollStepAfter(100 * kMillisecond, status);
    EXPECT_EQ(status, kDataReady);
    EXPECT_NEAR(ReadTraceLengthWord(TraceBufferA), 5000, 10);
    status = RollStepAfter(1000 * kMillisecond, status);
    EXPECT_EQ(status, kDataReady) << "the samples still in the FIFO are delivered";
    EXPECT_EQ(ReadTraceLengthWord(TraceBufferA), kRollBlockCapacity);
    EXPECT_EQ(RollStepAfter(1 * kMillisecond, status), kDataNoData) << "then the gap is reported";
    EXPECT_FALSE(InstrumentState.RollRunning);
}

} // namespace
} // namespace k740::test
