// The generator's series form gives exactly the pointwise voltages, which repeat after a whole
// number of picoseconds and follow the instrument's time in seconds.
#include "virtual-instrument/signal_source.h"

#include <gtest/gtest.h>

#include <vector>

namespace k740 {
namespace {

// The series form must equal the pointwise form bit for bit, so the comparison uses != rather than
// a tolerance. The cases cover start times as late as 10,000 s (1e16 ps) and records of 32,768
// samples. Any drift between the two paths over a long record would show as a nonzero count.
TEST(SignalSource, SeriesGivesExactlyThePointwiseValuesOverLongRecords) {
    struct Case {
        SignalShape shape;
        double frequency;
        Picoseconds t0;
        Picoseconds dt;
    };
    const Case cases[] = {
        {SignalShape::Sine, 1000.0, 0, 10'000'000},
        {SignalShape::Sine, 2e6, 12'345'000'000'000, 20'000},
        {SignalShape::Sine, 3.3e6, 10'000'000'000'000'000, 1'000'000},
        {SignalShape::Square, 500.0, 100'000'000'000, 10'000'000},
        {SignalShape::Triangle, 2000.0, 7'000'000'000'000, 3'000'000},
        {SignalShape::Compensation, 0.0, 200'000'000'000, 10'000'000},
        {SignalShape::Dc, 0.0, 0, 1'000'000'000},
        // A sample period longer than the signal period, from before time 0.
        {SignalShape::Sine, 3e6, -5'000'001, 1'000'000},
    };
    for (const Case& c : cases) {
        // Following the last test, the fields are shape, frequency, amplitude, offset and noise
        // peak. Noise is kept at 0.0 here so that both forms are deterministic.
        SignalSource source({c.shape, c.frequency, 0.8, 0.1, 0.0});
        constexpr int kCount = 32768;
        std::vector<double> series(kCount);
        // The flag is true, the setting that the compensation test contrasts with the false case
        // it labels "generator off".
        source.PeriodicSeries(c.t0, c.dt, kCount, true, series.data());
        int differing = 0;
        for (int k = 0; k < kCount; ++k) {
            // k * c.dt reaches at most 32,767 × 1e9 ps, which is about 3.3e13 and well inside the
            // Picoseconds range.
            if (series[k] != source.PeriodicAt(c.t0 + k * c.dt, true))
                ++differing;
        }
        EXPECT_EQ(differing, 0) << SignalShapeName(c.shape) << " at " << c.frequency << " Hz";
    }
}

// The period is a whole number of picoseconds. For example, 1e12 / 3e6 = 333,333.3 becomes
// 333,333, and 1e12 / 1234.5 = 810,044,552.4 becomes 810,044,552. Zero frequency and noise report
// a period of 1. Values outside the representable range are clamped: 1e15 Hz would give 0.001 ps
// and is raised to 1, while 1e-30 Hz is capped at 1e18 ps.
TEST(SignalSource, PeriodicPartRepeatsAfterTheWholePicosecondPeriod) {
    struct Case {
        SignalShape shape;
        double frequency;
        Picoseconds period;
    };
    const Case cases[] = {
        {SignalShape::Sine, 1000.0, 1'000'000'000},
        {SignalShape::Square, 500.0, 2'000'000'000},
        {SignalShape::Triangle, 3e6, 333'333},
        {SignalShape::Sine, 1234.5, 810'044'552},
        {SignalShape::Sine, 0.0, 1},
        {SignalShape::Noise, 1000.0, 1},
        // Beyond what picoseconds can tell apart either way: clamped, never overflowing.
        {SignalShape::Sine, 1e15, 1},
        {SignalShape::Sine, 1e-30, 1'000'000'000'000'000'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frequency);
        SignalSource source({c.shape, c.frequency, 0.7, 0.0, 0.0});
        EXPECT_EQ(source.Period(false), c.period);
        // The sample times include a negative time and one near 1e15 ps, and each is shifted three
        // periods forward and one period back.
        for (const Picoseconds t : {Picoseconds{0}, Picoseconds{123'456'789}, Picoseconds{-42},
                                    Picoseconds{987'654'321'000'000}}) {
            EXPECT_EQ(source.PeriodicAt(t, false), source.PeriodicAt(t + 3 * c.period, false));
            EXPECT_EQ(source.PeriodicAt(t, false), source.PeriodicAt(t - c.period, false));
        }
    }
    // The shape within the period: the sine peaks at a quarter, the square is low in the second
    // half, and time in seconds lands on the same picoseconds.
    SignalSource sine({SignalShape::Sine, 1000.0, 0.7, 0.0, 0.0});
    // At 1000 Hz the period is 1e9 ps, so 250,000,000 ps is the quarter point and the sine reaches
    // its full amplitude of 0.7.
    EXPECT_NEAR(sine.PeriodicAt(250'000'000, false), 0.7, 1e-12);
    EXPECT_NEAR(sine.PeriodicAt(750'000'000, false), -0.7, 1e-12);
    // 2.00025 s is 2,000 whole periods plus 250 µs, so after conversion to picoseconds the value
    // must equal the quarter-period value exactly.
    EXPECT_EQ(sine.Periodic(2.00025, false), sine.PeriodicAt(250'000'000, false));
    SignalSource square({SignalShape::Square, 1000.0, 0.7, 0.0, 0.0});
    EXPECT_EQ(square.PeriodicAt(499'999'999, false), 0.7);
    EXPECT_EQ(square.PeriodicAt(500'000'000, false), -0.7);
    // 1.5e-9 s converts to exactly 1500 ps.
    EXPECT_EQ(ToPicoseconds(1.5e-9), 1500);
    EXPECT_EQ(ToPicoseconds(1e6 + 0.25), ToPicoseconds(0.25)) << "time wraps at a million seconds";
}

TEST(SignalSource, MeanAndRandomPart) {
    SignalSource comp({SignalShape::Compensation, 0.0, 0.0, 0.25, 0.0});
    // With the flag true, the compensation shape's mean is the 0.25 offset plus half of
    // kCompensationVolts. With the flag false, the mean is the offset alone.
    EXPECT_DOUBLE_EQ(comp.Mean(true), 0.25 + 0.5 * kCompensationVolts);
    EXPECT_DOUBLE_EQ(comp.Mean(false), 0.25);
    EXPECT_DOUBLE_EQ(comp.Periodic(0.0001, false), 0.0) << "generator off";
    SignalSource quiet({SignalShape::Sine, 1000.0, 1.0, 0.0, 0.0});
    SignalSource noisy({SignalShape::Sine, 1000.0, 1.0, 0.0, 0.05});
    double peak = 0, sum = 0;
    // Over 10,000 draws, the noise must stay within ±0.05 and come within 10% of that bound. Its
    // average must also stay within 0.002 of zero.
    for (int i = 0; i < 10000; ++i) {
        EXPECT_EQ(quiet.Random(), 0.0);
        const double r = noisy.Random();
        peak = std::max(peak, std::abs(r));
        sum += r;
    }
    EXPECT_LE(peak, 0.05);
    EXPECT_GT(peak, 0.045);
    EXPECT_NEAR(sum / 10000, 0.0, 0.002);
    EXPECT_EQ(quiet.NoisePeak(), 0.0);
    EXPECT_EQ(noisy.NoisePeak(), 0.05);
    // For the Noise shape, the reported noise peak is the amplitude plus the noise setting: 0.2 +
    // 0.05 = 0.25.
    EXPECT_DOUBLE_EQ(SignalSource({SignalShape::Noise, 0.0, 0.2, 0.0, 0.05}).NoisePeak(), 0.25);
}

} // namespace
} // namespace k740
