// The simulated instrument: records follow the sine/cosine formulas of the settings, the trigger
// search places the record, and normal mode without a trigger delivers nothing.
#include "acquisition_test_fixture.h"
#include "instrument/simulation.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace k740::test {
namespace {

class SimulationTest : public ::testing::Test {
protected:
    void SetUp() override {
        FreshAcquisitionLayer();
        InstrumentState.NoHardware = true;
    }
    void TearDown() override { CloseAcquisitionLayer(); }

    void Settings(uint8_t fine, uint8_t coarse, uint8_t range, uint8_t time_base) {
        for (int ch = 0; ch < 2; ++ch) {
            ScopeStatus.FinePosition[ch] = fine;
            ScopeStatus.CoarseOffset[ch] = coarse;
            ScopeStatus.Range[ch] = range;
        }
        ScopeStatus.TimeBase = time_base;
    }
    void TriggerOnA(uint8_t level, bool rising, uint8_t mode) {
        InstrumentState.TriggerSourceOn[0] = 1;
        InstrumentState.TriggerSlope[0] = rising ? 1 : 0;
        InstrumentState.TriggerLevel[0] = level;
        InstrumentState.TriggerMode = mode;
    }

    // A slow signal can step onto the level itself, which counts as above it, and pass without
    // a trigger; the search starts afresh at every call, as the acquisition cycle repeats it.
    uint16_t DataUntilTriggered(uint16_t length_code) {
        uint16_t status = 0;
        for (int call = 0; call < 100 && status != kDataReady; ++call) {
            status = Data(length_code, static_cast<uint8_t>(status), out);
        }
        return status;
    }

    DataOutputs out;
};

constexpr double kFitTolerance = 1.1;

// Largest deviation of positions 2.. from offset + amp*12*(wave(t0 + i dt) + 1) - 1 for the best
// t0: the formula adds -1 plus noise of 0 or 1 and truncates, so a sample lies within one count
// of that (plus the fit's own step).
double FitError(const uint8_t* trace, size_t length, double dt, double amp, int offset, bool cosine,
                double* best_t0) {
    double best = 1e9;
    for (int step = 0; step < 6283; ++step) {
        const double t0 = step * 0.001;
        double worst = 0;
        for (size_t i = 2; i < length && worst < best; ++i) {
            const double t = t0 + i * dt;
            const double wave = cosine ? std::cos(t) : std::sin(t);
            const double ideal = std::clamp(offset + amp * 12 * (wave + 1) - 1, 0.0, 255.0);
            worst = std::max(worst, std::abs(trace[i] - ideal));
        }
        if (worst < best) {
            best = worst;
            *best_t0 = t0;
        }
    }
    return best;
}

struct FormulaCase {
    uint8_t fine, coarse, range, time_base;
    int offset;
    double amplitude;
};

TEST_F(SimulationTest, RecordsFollowTheSineAndCosineFormulas) {
    const FormulaCase cases[] = {
        {117, 128, 6, 3, 0, 5},   // offset 0 at coarse 128 / fine 117
        {127, 129, 6, 3, 20, 5},  // one coarse step is ten fine steps
        {117, 128, 7, 2, 0, 2.5}, // another range and time base
        {117, 140, 8, 4, 120, 1}, // small signal high on the screen
    };
    for (const FormulaCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "coarse " << int(c.coarse) << " range " << int(c.range)
                                          << " time base " << int(c.time_base));
        Settings(c.fine, c.coarse, c.range, c.time_base);
        TriggerOnA(static_cast<uint8_t>(c.offset + c.amplitude * 12), true, 1);
        ASSERT_EQ(DataUntilTriggered(4), kDataReady);
        const size_t length = 4 * 512;
        EXPECT_EQ(ReadTraceLengthWord(TraceBufferA), length);
        EXPECT_EQ(ReadTraceLengthWord(TraceBufferB), length);
        const double dt = SimulationPhaseStep(c.time_base);
        double t0a = 0, t0b = 0;
        EXPECT_LE(FitError(TraceBufferA, length, dt, c.amplitude, c.offset, false, &t0a),
                  kFitTolerance);
        EXPECT_LE(FitError(TraceBufferB, length, dt, c.amplitude, c.offset, true, &t0b),
                  kFitTolerance);
        // Both channels come from the same instants, and the record starts at the rising
        // crossing of the mid level on A, i.e. near t = 0.
        EXPECT_NEAR(t0a, t0b, 0.01);
        const double from_zero = std::remainder(t0a, 2 * std::numbers::pi);
        EXPECT_NEAR(from_zero, 0.0, 0.2 + dt);
    }
}

TEST_F(SimulationTest, OffsetFormula) {
    EXPECT_EQ(SimulationOffset(117, 128), 0);
    EXPECT_EQ(SimulationOffset(0, 0), -1397);
    EXPECT_EQ(SimulationOffset(255, 255), 255 + 2550 - 1397);
    EXPECT_EQ(SimulationClamp(255.0), 255);
    EXPECT_EQ(SimulationClamp(254.99), 254);
    EXPECT_EQ(SimulationClamp(0.0), 0);
    EXPECT_EQ(SimulationClamp(-3.0), 0);
}

TEST_F(SimulationTest, FallingSlopeOnBStartsAtTheFallingCrossingOfTheCosine) {
    Settings(117, 128, 6, 3);
    InstrumentState.TriggerSourceOn[1] = 1;
    InstrumentState.TriggerSlope[1] = 0;
    InstrumentState.TriggerLevel[1] = 60;
    InstrumentState.TriggerMode = 1;
    ASSERT_EQ(DataUntilTriggered(4), kDataReady);
    double t0 = 0;
    ASSERT_LE(FitError(TraceBufferB, 2048, SimulationPhaseStep(3), 5, 0, true, &t0), kFitTolerance);
    // cos falls through its middle at t = pi/2.
    EXPECT_NEAR(t0, std::numbers::pi / 2, 0.2);
}

TEST_F(SimulationTest, LevelAboveTheSignalWaitsInNormalModeAndFreeRunsInAutoMode) {
    Settings(117, 128, 8, 6); // the signal spans 0..24
    TriggerOnA(200, true, 1);
    std::fill_n(TraceBufferA, 512, 0xAA);
    std::fill_n(TraceBufferB, 512, 0xAA);
    for (int call = 0; call < 5; ++call) {
        EXPECT_EQ(Data(1, call == 0 ? 0 : 1, out), kDataInProgress);
    }
    EXPECT_EQ(std::count(TraceBufferA, TraceBufferA + 512, 0xAA), 512);
    EXPECT_EQ(std::count(TraceBufferB, TraceBufferB + 512, 0xAA), 512);

    InstrumentState.TriggerMode = 0;
    EXPECT_EQ(Data(1, 0, out), kDataReady);
    EXPECT_LE(*std::max_element(TraceBufferA + 2, TraceBufferA + 512), 24);
}

TEST_F(SimulationTest, LengthCodesOutsideTheBufferAreRefused) {
    Settings(117, 128, 8, 6);
    InstrumentState.TriggerMode = 0;
    std::fill_n(TraceBufferA, kTraceCapacity, 0xAA);
    for (uint16_t code : {0, 64, 65535}) {
        EXPECT_EQ(Data(code, 0, out), kDataNoData) << code;
    }
    EXPECT_EQ(std::count(TraceBufferA, TraceBufferA + kTraceCapacity, 0xAA), kTraceCapacity);
    EXPECT_EQ(Data(63, 0, out), kDataReady);
    EXPECT_EQ(ReadTraceLengthWord(TraceBufferA), 63 * 512);
}

} // namespace
} // namespace k740::test
