// The simulated instrument: records follow the sine/cosine formulas of the settings, the trigger
// search places the record, and normal mode without a trigger delivers nothing. The fast sine
// and cosine never change a byte: records equal the formulas evaluated sample by sample.
#include "acquisition_test_fixture.h"
#include "instrument/acquisition_trigger.h"
#include "instrument/simulation.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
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
            const double t = t0 + static_cast<double>(i) * dt;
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
    for (const uint16_t code : std::initializer_list<uint16_t>{0, 64, 65535}) {
        EXPECT_EQ(Data(code, 0, out), kDataNoData) << code;
    }
    EXPECT_EQ(std::count(TraceBufferA, TraceBufferA + kTraceCapacity, 0xAA), kTraceCapacity);
    EXPECT_EQ(Data(63, 0, out), kDataReady);
    EXPECT_EQ(ReadTraceLengthWord(TraceBufferA), 63 * 512);
}

// The record as the formulas give it: one sample at a time with the C library's sine and cosine,
// the noise taken from the same source in the same order (A before B at every sample).
struct FormulaRecord {
    uint16_t status = 0;
    std::vector<uint8_t> a, b;
};

FormulaRecord EvaluateFormulas(uint16_t length_code) {
    double offset[2], amplitude[2];
    for (int ch = 0; ch < 2; ++ch) {
        offset[ch] = ScopeStatus.FinePosition[ch] + ScopeStatus.CoarseOffset[ch] * 10 - 1397;
        amplitude[ch] = SimulationAmplitude(ScopeStatus.Range[ch]);
    }
    const double dt = SimulationPhaseStep(ScopeStatus.TimeBase);
    SimulationNoise noise;
    auto sample = [&](int ch, double t) {
        const double wave = ch == 0 ? std::sin(t) : std::cos(t);
        const double n = noise.Next();
        return SimulationClamp(offset[ch] + (n + amplitude[ch] * 12 * (wave + 1) - 1));
    };

    const SoftwareTriggerSettings trigger = CurrentSoftwareTrigger();
    TriggerSides sides;
    for (int ch = 0; ch < 2; ++ch) {
        sides.Above[ch] = trigger.Level[ch] <= sample(ch, 0);
        sides.Below[ch] = !sides.Above[ch];
    }
    double t = 0;
    bool triggered = false;
    while (t < 8.0) {
        const uint8_t s[2] = {sample(0, t), sample(1, t)};
        if (SoftwareTriggerHolds(trigger, sides, s)) {
            triggered = true;
            break;
        }
        for (int ch = 0; ch < 2; ++ch) {
            sides.Above[ch] = trigger.Level[ch] <= s[ch];
            sides.Below[ch] = !sides.Above[ch];
        }
        t += dt;
    }
    FormulaRecord record;
    if (!triggered) {
        if (InstrumentState.TriggerMode != 0) {
            record.status = kDataInProgress;
            return record;
        }
        t = AcquisitionRandom(4);
    }
    const size_t length = length_code * 512u;
    for (size_t i = 0; i < length; ++i) {
        record.a.push_back(sample(0, t));
        record.b.push_back(sample(1, t));
        t += dt;
    }
    WriteTraceLengthWord(record.a.data(), static_cast<uint16_t>(length));
    WriteTraceLengthWord(record.b.data(), static_cast<uint16_t>(length));
    record.status = kDataReady;
    return record;
}

// Every range at every time base (phases up to 4e8 radians), with offsets that keep at least part
// of the signal on the screen, random trigger settings and lengths up to the full memory.
TEST_F(SimulationTest, RecordsEqualTheFormulasEvaluatedSampleBySample) {
    std::mt19937 random(740);
    auto pick = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    int records = 0;
    for (uint8_t time_base = 0; time_base <= 22; ++time_base) {
        for (uint8_t range = 0; range <= 8; ++range) {
            for (int ch = 0; ch < 2; ++ch) {
                ScopeStatus.FinePosition[ch] = static_cast<uint8_t>(pick(0, 255));
                ScopeStatus.CoarseOffset[ch] = static_cast<uint8_t>(pick(112, 138));
                ScopeStatus.Range[ch] = ch == 0 ? range : static_cast<uint8_t>(pick(0, 8));
                InstrumentState.TriggerLevel[ch] = static_cast<uint8_t>(pick(0, 255));
                InstrumentState.TriggerSlope[ch] = static_cast<uint8_t>(pick(0, 1));
                InstrumentState.TriggerSourceOn[ch] = static_cast<uint8_t>(pick(0, 1));
            }
            ScopeStatus.TimeBase = time_base;
            InstrumentState.TriggerMode = static_cast<uint8_t>(pick(0, 1));
            const uint16_t length_code = time_base >= 20 ? 63 : static_cast<uint16_t>(pick(1, 63));
            const uint32_t seed = static_cast<uint32_t>(pick(0, 1 << 30));
            SCOPED_TRACE(::testing::Message() << "time base " << int(time_base) << " range "
                                              << int(range) << " seed " << seed);

            std::fill_n(TraceBufferA, kTraceCapacity, 0xAA);
            std::fill_n(TraceBufferB, kTraceCapacity, 0xAA);
            SeedAcquisitionRandom(seed);
            const uint16_t status = SimulatedData(length_code);
            SeedAcquisitionRandom(seed);
            const FormulaRecord expected = EvaluateFormulas(length_code);

            ASSERT_EQ(status, expected.status);
            if (status != kDataReady) {
                EXPECT_EQ(std::count(TraceBufferA, TraceBufferA + kTraceCapacity, 0xAA),
                          kTraceCapacity);
                continue;
            }
            ++records;
            const size_t length = expected.a.size();
            ASSERT_TRUE(std::equal(expected.a.begin(), expected.a.end(), TraceBufferA));
            ASSERT_TRUE(std::equal(expected.b.begin(), expected.b.end(), TraceBufferB));
            EXPECT_EQ(TraceBufferA[length], 0xAA); // nothing written past the record
        }
    }
    // Most settings deliver a record (auto mode always does), so the comparison covered them.
    EXPECT_GT(records, 23 * 9 / 2);
}

TEST(SimulationWaveTest, FastSineAndCosineStayFarInsideTheirBound) {
    std::mt19937_64 random(7);
    std::vector<double> phases;
    for (double top : {1.0, 8.0, 1e3, 1e6, 4.2e8}) {
        std::uniform_real_distribution<double> uniform(0, top);
        for (int i = 0; i < 20000; ++i) {
            phases.push_back(uniform(random));
        }
    }
    // Around the quadrant boundaries, where the reduction switches polynomials.
    for (double k : {1.0, 2.0, 3.0, 4.0, 1e3 + 1, 2.6e8 + 3}) {
        const double boundary = (2 * k + 1) * std::numbers::pi / 4;
        for (int ulps = -4; ulps <= 4; ++ulps) {
            phases.push_back(boundary + ulps * boundary * 0x1p-52);
        }
    }
    // Phases stepped by the slowest time base's step from deep into a full record.
    for (double t = 4e8, dt = SimulationPhaseStep(22); t < 4e8 + 2e4 * dt; t += dt) {
        phases.push_back(t);
    }
    double worst = 0;
    for (double t : phases) {
        const SineCosine fast = SimulationSinCos(t);
        worst = std::max(
            {worst, std::abs(fast.sine - std::sin(t)), std::abs(fast.cosine - std::cos(t))});
    }
    EXPECT_LT(worst, kSimulationWaveError * 1e-4);
}

// Levels placed on and just beside whole counts and the clamp limits: an approximate wave anywhere
// inside the error bound gives the exact byte, and only undecidable cases ask for the exact wave.
TEST(SimulationWaveTest, SampleBytesEqualTheExactWavesEvenOnWholeCounts) {
    struct Case {
        double offset, counts;
    };
    const Case cases[] = {{0, 12}, {-20, 30}, {40, 60}, {-1397, 6000}, {200, 120}, {13, 1200}};
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> error(-kSimulationWaveError, kSimulationWaveError);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "offset " << c.offset << " counts " << c.counts);
        int asked = 0;
        for (int level = -2; level <= 257; ++level) {
            for (double noise : {0.0, 1.0}) {
                // The wave whose level is the whole count, and its neighbours a few bits away.
                const double on_count = (level - c.offset - noise + 1) / c.counts - 1;
                if (on_count < -1 || on_count > 1) {
                    continue;
                }
                for (double nudge : {0.0, 1e-15, -1e-15, 3e-11, -3e-11}) {
                    const double exact = std::clamp(on_count + nudge, -1.0, 1.0);
                    const uint8_t expected =
                        SimulationClamp(c.offset + (noise + c.counts * (exact + 1) - 1));
                    bool exact_asked = false;
                    const uint8_t byte =
                        SimulationSampleByte(c.offset, c.counts, noise, exact + error(random), [&] {
                            exact_asked = true;
                            return exact;
                        });
                    ASSERT_EQ(byte, expected) << "level " << level << " wave " << exact;
                    asked += exact_asked;
                }
            }
        }
        EXPECT_GT(asked, 0);
        // Far from whole counts the fast values decide alone.
        bool exact_asked = false;
        const double wave = (0.5 - c.offset + 1) / c.counts - 1;
        if (wave > -1 && wave < 1) {
            SimulationSampleByte(c.offset, c.counts, 0, wave, [&] {
                exact_asked = true;
                return wave;
            });
            EXPECT_FALSE(exact_asked);
        }
    }
}

} // namespace
} // namespace k740::test
