// The FFT window's spectrum computation: the peak of a sine lies at its frequency with its
// amplitude, the window keeps leakage low, and the span and scale follow the display.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "frequency_analysis.h"

namespace k740::fft {
namespace {

std::vector<uint8_t> SineSamples(int count, double hertz, double period, double amplitude) {
    std::vector<uint8_t> s(count);
    for (int i = 0; i < count; ++i) {
        s[i] = static_cast<uint8_t>(
            std::lround(128 + amplitude * std::sin(2 * std::numbers::pi * hertz * i * period)));
    }
    return s;
}

TEST(Spectrum, SineOfKnownFrequencyPeaksAtItsLineWithItsAmplitude) {
    struct {
        double hertz;
        double period;
        int count;
    } cases[] = {
        {25000, 1e-6, 4000},  // exactly on line 100
        {25370, 1e-6, 4000},  // between lines 101 and 102
        {1000, 20e-6, 32000}, // 1 kHz over a full memory at 1 ms/div
        {3.3e6, 10e-9, 500},  // one screen at 500 ns/div
    };
    const double voltsPerCount = 0.01;
    const double amplitudeCounts = 50; // 0.5 V peak: -6.02 dBV
    for (auto c : cases) {
        const auto samples = SineSamples(c.count, c.hertz, c.period, amplitudeCounts);
        const Spectrum s = ComputeSpectrum(samples.data(), c.count, c.period, voltsPerCount);
        ASSERT_EQ(s.dbv.size(), static_cast<size_t>(c.count / 2 + 1));
        EXPECT_DOUBLE_EQ(s.binHz, 1.0 / (c.count * c.period));
        const int peak = PeakLine(s);
        EXPECT_NEAR(peak * s.binHz, c.hertz, s.binHz) << c.hertz;
        // A Hann window loses at most 1.42 dB between two lines.
        EXPECT_NEAR(s.dbv[peak], 20 * std::log10(0.5), 1.5) << c.hertz;
        const int far = peak + 30 < static_cast<int>(s.dbv.size()) ? peak + 30 : peak - 30;
        EXPECT_LT(s.dbv[far], s.dbv[peak] - 60) << "leakage 30 lines away, " << c.hertz;
    }
}

TEST(Spectrum, OffsetDoesNotShowAsALine) {
    std::vector<uint8_t> flat(1000, 200);
    const Spectrum s = ComputeSpectrum(flat.data(), 1000, 1e-6, 0.01);
    for (double v : s.dbv) {
        EXPECT_LT(v, -100);
    }
    EXPECT_EQ(PeakLine(s), 0) << "a flat trace has no peak to name";
    EXPECT_TRUE(ComputeSpectrum(flat.data(), 3, 1e-6, 0.01).dbv.empty());
}

TEST(Spectrum, SpanFollowsTheCursorsZoomAndScroll) {
    struct {
        int v1, v2, zoom, scroll, length;
        Span expected;
    } cases[] = {
        {20, 380, 1, 0, 512, {20, 360}},        {380, 20, 8, 3, 4096, {163, 2880}},
        {100, 101, 1, 0, 512, {0, 500}},        // too narrow: the whole screen
        {20, 380, 64, 0, 32256, {1280, 23040}}, // full memory
        {0, 499, 1, 100, 512, {100, 412}},      // clipped to the record
    };
    for (auto c : cases) {
        const Span s = SpanOfColumns(c.v1, c.v2, c.zoom, c.scroll, c.length);
        EXPECT_EQ(s.first, c.expected.first);
        EXPECT_EQ(s.count, c.expected.count);
    }
}

TEST(Spectrum, ScalesComeFromTheTimeBaseAndRange) {
    EXPECT_NEAR(SamplePeriod(0), 1e-3, 1e-12);    // 50 ms/div over 50 pixels
    EXPECT_NEAR(SamplePeriod(14), 20e-9, 1e-15);  // 1 us/div
    EXPECT_NEAR(SamplePeriod(20), 0.2e-9, 1e-16); // 10 ns/div
    EXPECT_EQ(SamplePeriod(21), 0);
    EXPECT_NEAR(VoltsPerCount(0, 0), 10e-3 / 32, 1e-12);
    EXPECT_NEAR(VoltsPerCount(8, 0), 5.0 / 32, 1e-12);
    EXPECT_EQ(VoltsPerCount(9, 0), 0);
}

TEST(Spectrum, ScaleShowsEveryRangeFromItsTopDivision) {
    constexpr int kCount = 4096;
    constexpr double kPeriod = 1e-6;
    const double hertz = 64 / (kCount * kPeriod); // on a line
    // The strongest a trace can be: a square wave over the whole height.
    std::vector<uint8_t> square(kCount);
    for (int i = 0; i < kCount; ++i) {
        square[i] = (i / 32) % 2 == 0 ? 0 : 255;
    }
    for (int probe = 0; probe < 3; ++probe) {
        for (int range = 0; range < 9; ++range) {
            const double volts = VoltsPerCount(range, probe);
            const double top = ScaleTopDbv(volts);
            const auto peakOf = [&](const std::vector<uint8_t>& samples) {
                const Spectrum s = ComputeSpectrum(samples.data(), kCount, kPeriod, volts);
                return s.dbv[PeakLine(s)];
            };
            const double fullScale = peakOf(SineSamples(kCount, hertz, kPeriod, 127));
            EXPECT_LE(fullScale, top) << range << "/" << probe;
            // No room wasted above it: at most a division and a half from the top.
            EXPECT_GT(fullScale, top - 15) << range << "/" << probe;
            EXPECT_LE(peakOf(square), top) << range << "/" << probe;
            // A sine of one step stands well inside the scale.
            EXPECT_GT(peakOf(SineSamples(kCount, hertz, kPeriod, 1)), top - kScaleSpanDb + 20)
                << range << "/" << probe;
        }
    }
}

} // namespace
} // namespace k740::fft
