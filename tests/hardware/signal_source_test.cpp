// The generator's series form gives the same voltages as the pointwise one, for every shape.
#include "virtual-instrument/signal_source.h"

#include <gtest/gtest.h>

#include <vector>

namespace k740 {
namespace {

TEST(SignalSource, SeriesMatchesPointwiseValuesOverLongRecords) {
    struct Case {
        SignalShape shape;
        double frequency;
        double t0;
        double dt;
    };
    const Case cases[] = {
        {SignalShape::Sine, 1000.0, 0.0, 10e-6},    {SignalShape::Sine, 2e6, 12.345, 20e-9},
        {SignalShape::Sine, 3.3e6, 1e4, 1e-6},      {SignalShape::Square, 500.0, 0.1, 1e-5},
        {SignalShape::Triangle, 2000.0, 7.0, 3e-6}, {SignalShape::Compensation, 0.0, 0.2, 1e-5},
        {SignalShape::Dc, 0.0, 0.0, 1e-3},
    };
    for (const Case& c : cases) {
        SignalSource source({c.shape, c.frequency, 0.8, 0.1, 0.0});
        constexpr int kCount = 32768;
        std::vector<double> series(kCount);
        source.PeriodicSeries(c.t0, c.dt, kCount, true, series.data());
        double worst = 0;
        for (int k = 0; k < kCount; ++k) {
            const double t = c.t0 + k * c.dt;
            // Square and compensation edges may fall either side of a rounding of t.
            const double expected = source.Periodic(t, true);
            if (c.shape == SignalShape::Square || c.shape == SignalShape::Compensation) {
                if (std::abs(series[k] - expected) > 1e-9 &&
                    std::abs(source.Periodic(t + 1e-12, true) - series[k]) > 1e-9 &&
                    std::abs(source.Periodic(t - 1e-12, true) - series[k]) > 1e-9)
                    worst = 1.0;
                continue;
            }
            worst = std::max(worst, std::abs(series[k] - expected));
        }
        // At t * f near 1e10 the phase itself is only good to about 1e-5 of a period.
        EXPECT_LT(worst, 1e-4) << SignalShapeName(c.shape) << " at " << c.frequency << " Hz";
    }
}

TEST(SignalSource, MeanAndRandomPart) {
    SignalSource comp({SignalShape::Compensation, 0.0, 0.0, 0.25, 0.0});
    EXPECT_DOUBLE_EQ(comp.Mean(true), 0.25 + 0.5 * kCompensationVolts);
    EXPECT_DOUBLE_EQ(comp.Mean(false), 0.25);
    EXPECT_DOUBLE_EQ(comp.Periodic(0.0001, false), 0.0) << "generator off";
    SignalSource quiet({SignalShape::Sine, 1000.0, 1.0, 0.0, 0.0});
    SignalSource noisy({SignalShape::Sine, 1000.0, 1.0, 0.0, 0.05});
    double peak = 0, sum = 0;
    for (int i = 0; i < 10000; ++i) {
        EXPECT_EQ(quiet.Random(), 0.0);
        const double r = noisy.Random();
        peak = std::max(peak, std::abs(r));
        sum += r;
    }
    EXPECT_LE(peak, 0.05);
    EXPECT_GT(peak, 0.045);
    EXPECT_NEAR(sum / 10000, 0.0, 0.002);
}

} // namespace
} // namespace k740
