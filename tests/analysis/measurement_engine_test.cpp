// The measurement engine against records whose answers are known exactly: sine, square of duty
// 25 %, trapezoid ramps, DC, noise only, clipped sine, one partial period.
#include "analysis/measurement_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace k740 {
namespace {

// 100 mV/div at probe 1:1 and 10 us/div: 3.125 mV per level, 0.2 us per sample.
const SampleScale kScale = ScaleOf(3, 0, 11);
constexpr double kVolt = 0.003125;
constexpr double kSample = 0.2e-6;
constexpr size_t kFullRecord = 32256;

std::vector<uint8_t> Generate(size_t n, const std::function<double(double)>& level) {
    std::vector<uint8_t> s(n);
    for (size_t i = 0; i < n; ++i) {
        s[i] = static_cast<uint8_t>(
            std::clamp(std::lround(level(static_cast<double>(i))), long{1}, long{255}));
    }
    return s;
}

std::vector<uint8_t> Sine(size_t n, double amplitude, double period, double centre = 128) {
    return Generate(n, [=](double i) {
        return centre + amplitude * std::sin(2 * std::numbers::pi * i / period);
    });
}

// Low for lowLength samples, a linear ramp up over up samples, high for highLength, a ramp
// down over down samples, again and again.
std::vector<uint8_t> Trapezoid(size_t n, double low, double high, double lowLength, double up,
                               double highLength, double down) {
    const double period = lowLength + up + highLength + down;
    return Generate(n, [=](double i) {
        const double t = std::fmod(i, period);
        if (t < lowLength) {
            return low;
        }
        if (t < lowLength + up) {
            return low + (high - low) * (t - lowLength) / up;
        }
        if (t < lowLength + up + highLength) {
            return high;
        }
        return high - (high - low) * (t - lowLength - up - highLength) / down;
    });
}

struct Expect {
    Measure what;
    std::optional<double> value; // nothing: the engine must give no value
    double tolerance = 0;        // absolute
};

struct Case {
    std::string name;
    std::vector<uint8_t> samples;
    std::vector<Expect> expected;
    bool clipped = false;
};

const double kSineRise = 2 * std::asin(0.8) / (2 * std::numbers::pi); // of a period, 10 to 90 %

std::vector<Case> Cases() {
    std::vector<Case> cases;
    // A level is 3.125 mV: the extremes are exact, averages are within quantisation noise.
    // 160 whole periods, so that the mean is that of whole periods.
    cases.push_back({"sine 25 kHz",
                     Sine(32000, 100, 200),
                     {{Measure::Maximum, 100 * kVolt, 1e-9},
                      {Measure::Minimum, -100 * kVolt, 1e-9},
                      {Measure::PeakToPeak, 200 * kVolt, 1e-9},
                      {Measure::Mean, 0, 0.01 * kVolt},
                      {Measure::RmsDc, 100 / std::sqrt(2) * kVolt, 0.05 * kVolt},
                      {Measure::RmsAc, 100 / std::sqrt(2) * kVolt, 0.05 * kVolt},
                      {Measure::Frequency, 25000, 2.5},
                      {Measure::Period, 200 * kSample, 200 * kSample * 1e-4},
                      {Measure::PositiveWidth, 100 * kSample, 0.05 * kSample},
                      {Measure::NegativeWidth, 100 * kSample, 0.05 * kSample},
                      {Measure::DutyCycle, 50, 0.05},
                      {Measure::RiseTime, kSineRise * 200 * kSample, 0.5 * kSample},
                      {Measure::FallTime, kSineRise * 200 * kSample, 0.5 * kSample}}});
    // A period that is no whole number of samples: the average over all periods finds it. The
    // part period left over moves the mean by at most amplitude / (pi x periods), 0.08 level.
    cases.push_back({"sine of 123.4 samples, offset",
                     Sine(kFullRecord, 60, 123.4, 160),
                     {{Measure::Period, 123.4 * kSample, 123.4 * kSample * 1e-4},
                      {Measure::Mean, 32 * kVolt, 0.08 * kVolt},
                      {Measure::RmsAc, 60 / std::sqrt(2) * kVolt, 0.05 * kVolt},
                      {Measure::DutyCycle, 50, 0.2}}});
    // 80 whole periods of 400 samples, high for the first 100 of each.
    cases.push_back({"square, duty 25 %",
                     Generate(32000, [](double i) { return std::fmod(i, 400) < 100 ? 200 : 60; }),
                     {{Measure::Maximum, 72 * kVolt, 1e-9},
                      {Measure::Minimum, -68 * kVolt, 1e-9},
                      {Measure::PeakToPeak, 140 * kVolt, 1e-9},
                      {Measure::Mean, (0.25 * 72 - 0.75 * 68) * kVolt, 1e-9},
                      {Measure::RmsDc, std::sqrt(0.25 * 72 * 72 + 0.75 * 68 * 68) * kVolt, 1e-9},
                      {Measure::RmsAc, std::sqrt(0.25 * 0.75) * 140 * kVolt, 1e-9},
                      {Measure::Frequency, 12500, 1e-6},
                      {Measure::PositiveWidth, 100 * kSample, 1e-12},
                      {Measure::NegativeWidth, 300 * kSample, 1e-12},
                      {Measure::DutyCycle, 25, 1e-9},
                      // A jump between two samples: 10 % to 90 % is 0.8 of the sample step.
                      {Measure::RiseTime, 0.8 * kSample, 1e-12},
                      {Measure::FallTime, 0.8 * kSample, 1e-12}}});
    // Ramps of 2 and 4 levels per sample; rounding moves an end by at most a quarter sample.
    cases.push_back({"trapezoid ramps",
                     Trapezoid(kFullRecord, 50, 210, 100, 80, 100, 40),
                     {{Measure::PeakToPeak, 160 * kVolt, 1e-9},
                      {Measure::RiseTime, 64 * kSample, 0.5 * kSample},
                      {Measure::FallTime, 32 * kSample, 0.5 * kSample},
                      {Measure::Period, 320 * kSample, 1e-3 * kSample},
                      // Mid-level to mid-level: half of each ramp plus the flat top.
                      {Measure::PositiveWidth, (40 + 100 + 20) * kSample, 0.5 * kSample}}});
    cases.push_back({"DC",
                     std::vector<uint8_t>(kFullRecord, 150),
                     {{Measure::Maximum, 22 * kVolt, 1e-9},
                      {Measure::Minimum, 22 * kVolt, 1e-9},
                      {Measure::PeakToPeak, 0, 1e-12},
                      {Measure::Mean, 22 * kVolt, 1e-9},
                      {Measure::RmsDc, 22 * kVolt, 1e-9},
                      {Measure::RmsAc, 0, 1e-9},
                      {Measure::Frequency, std::nullopt},
                      {Measure::Period, std::nullopt},
                      {Measure::DutyCycle, std::nullopt},
                      {Measure::RiseTime, std::nullopt},
                      {Measure::FallTime, std::nullopt}}});
    std::mt19937 random(7);
    std::uniform_int_distribution<int> noise(122, 134);
    std::vector<uint8_t> noisy(kFullRecord);
    for (uint8_t& s : noisy) {
        s = static_cast<uint8_t>(noise(random));
    }
    // Uniform over 13 levels: a standard deviation of sqrt((13^2 - 1) / 12) levels.
    cases.push_back({"noise only",
                     noisy,
                     {{Measure::PeakToPeak, 12 * kVolt, 1e-9},
                      {Measure::Mean, 0, 0.05 * kVolt},
                      {Measure::RmsAc, std::sqrt(14.0) * kVolt, 0.05 * kVolt},
                      {Measure::Frequency, std::nullopt},
                      {Measure::Period, std::nullopt},
                      {Measure::PositiveWidth, std::nullopt},
                      {Measure::NegativeWidth, std::nullopt},
                      {Measure::DutyCycle, std::nullopt},
                      {Measure::RiseTime, std::nullopt}}});
    // Twice the screen's height: the converter holds it at 1 and 255.
    cases.push_back({"clipped sine",
                     Sine(kFullRecord, 250, 200),
                     {{Measure::Maximum, 127 * kVolt, 1e-9},
                      {Measure::Minimum, -127 * kVolt, 1e-9},
                      {Measure::Frequency, 25000, 2.5},
                      {Measure::DutyCycle, 50, 0.05}},
                     true});
    // 600 samples of a sine of period 1000 from phase 0: up from the middle, the top at 250,
    // down to its level at 599. One whole pulse above the middle level, no whole period. The
    // slope there is 0.6 level a sample: rounding moves each crossing by up to 0.8 sample.
    const double partialLow = 128 + 100 * std::sin(2 * std::numbers::pi * 0.599);
    const double partialMid = (228 + std::round(partialLow)) / 2;
    const double partialUp = std::asin((partialMid - 128) / 100) / (2 * std::numbers::pi) * 1000;
    cases.push_back({"one partial period",
                     Sine(600, 100, 1000),
                     {{Measure::Maximum, 100 * kVolt, 1e-9},
                      {Measure::PeakToPeak, (228 - std::round(partialLow)) * kVolt, 1e-9},
                      {Measure::PositiveWidth, (500 - 2 * partialUp) * kSample, 1.7 * kSample},
                      {Measure::Frequency, std::nullopt},
                      {Measure::Period, std::nullopt},
                      {Measure::NegativeWidth, std::nullopt},
                      {Measure::DutyCycle, std::nullopt},
                      {Measure::RiseTime, std::nullopt}}});
    cases.push_back({"empty record",
                     {},
                     {{Measure::Maximum, std::nullopt},
                      {Measure::Mean, std::nullopt},
                      {Measure::RmsDc, std::nullopt},
                      {Measure::Frequency, std::nullopt}}});
    return cases;
}

TEST(MeasurementEngine, KnownSignals) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const Measurements m = MeasureRecord(c.samples.data(), c.samples.size(), kScale);
        EXPECT_EQ(m.clipped, c.clipped);
        for (const Expect& e : c.expected) {
            SCOPED_TRACE(InfoOf(e.what).name);
            const std::optional<double>& got = m.Value(e.what);
            if (!e.value) {
                EXPECT_FALSE(got.has_value()) << "gave " << got.value_or(0);
                continue;
            }
            ASSERT_TRUE(got.has_value());
            EXPECT_NEAR(*got, *e.value, e.tolerance);
        }
    }
}

TEST(MeasurementEngine, ClippingMarksOnlyValuesFromLevels) {
    const std::vector<uint8_t> s = Sine(kFullRecord, 250, 200);
    const Measurements m = MeasureRecord(s.data(), s.size(), kScale);
    for (Measure level : {Measure::Maximum, Measure::PeakToPeak, Measure::RmsAc, Measure::RiseTime}) {
        EXPECT_TRUE(m.Clipped(level)) << InfoOf(level).name;
    }
    for (Measure timing : {Measure::Frequency, Measure::Period, Measure::DutyCycle}) {
        EXPECT_FALSE(m.Clipped(timing)) << InfoOf(timing).name;
    }
    // A trace that reaches 2 and 253 stays inside the converter's range.
    const std::vector<uint8_t> inside = Generate(1000, [](double i) {
        return std::fmod(i, 100) < 50 ? 253 : 2;
    });
    EXPECT_FALSE(MeasureRecord(inside.data(), inside.size(), kScale).clipped);
}

// The whole record counts, not the 500 samples on screen: a burst far from the start shows.
TEST(MeasurementEngine, MeasuresBeyondTheScreen) {
    std::vector<uint8_t> s(kFullRecord, 128);
    s[30000] = 240;
    const Measurements m = MeasureRecord(s.data(), s.size(), kScale);
    EXPECT_NEAR(*m.Value(Measure::Maximum), 112 * kVolt, 1e-9);
}

TEST(MeasurementEngine, ScaleFollowsRangeProbeAndTimeBase) {
    // 5 V/div at 1:1 is 156.25 mV per level; 1:100 multiplies by 100; 50 ms/div is 1 ms a
    // sample and 5 ns/div 0.1 ns.
    EXPECT_DOUBLE_EQ(ScaleOf(8, 0, 0).voltsPerLevel, 0.15625);
    EXPECT_DOUBLE_EQ(ScaleOf(8, 2, 0).voltsPerLevel, 15.625);
    EXPECT_DOUBLE_EQ(ScaleOf(0, 0, 0).secondsPerSample, 1e-3);
    EXPECT_NEAR(ScaleOf(0, 0, 21).secondsPerSample, 1e-10, 1e-22);
    EXPECT_EQ(ScaleOf(9, 0, 22).voltsPerLevel, 0);
    EXPECT_EQ(ScaleOf(9, 0, 22).secondsPerSample, 0);
}

TEST(MeasurementEngine, KeysNameEveryMeasureOnce) {
    for (int i = 0; i < kMeasureCount; ++i) {
        const Measure m = static_cast<Measure>(i);
        ASSERT_EQ(MeasureByKey(InfoOf(m).key), m);
    }
    EXPECT_FALSE(MeasureByKey("max").has_value());
}

} // namespace
} // namespace k740
