// Shielding's running average in 16 bits.
#include "instrument/shielding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace k740 {
namespace {

// Depth 3 gives each new record a weight of 1/8, so a position becomes (7 × old + new) / 8;
// position 0, for example, gives (70 + 90) / 8 = 20. The returned change is the summed difference
// between the old trace and the new record: 80 + 80 + 80 + 0.
TEST(Shielding, DepthThreeRestartsWithACopyThenAveragesOneEighthOfEachNewRecord) {
    const size_t length = 4;
    std::vector<uint16_t> acc(length);
    std::vector<uint8_t> trace(length);
    const std::vector<uint8_t> first = {10, 100, 200, 255};
    ShieldingRestartRecord(first.data(), acc.data(), trace.data(), length, 3);
    EXPECT_EQ(trace, first);

    const std::vector<uint8_t> second = {90, 20, 120, 255};
    const uint32_t change =
        ShieldingAverageRecord(second.data(), acc.data(), trace.data(), length, 3);
    for (size_t i = 0; i < length; ++i) {
        EXPECT_EQ(trace[i], (7 * first[i] + second[i]) / 8) << "position " << i;
    }
    EXPECT_EQ(change, 80u + 80u + 80u + 0u);
}

// Depth 0 makes each average a plain copy. Depth 8 keeps 255 × 256 = 65280 in the 16-bit
// accumulator, which must hold steady through 1000 averages of 255.
TEST(Shielding, DepthZeroIsACopyAndDepthEightDoesNotOverflow) {
    uint16_t acc = 0;
    uint8_t trace = 0;
    ShieldingRestartAt(acc, trace, 37, 0);
    ShieldingAverageAt(acc, trace, 201, 0);
    EXPECT_EQ(trace, 201);

    ShieldingRestartAt(acc, trace, 255, 8);
    for (int i = 0; i < 1000; ++i) {
        ShieldingAverageAt(acc, trace, 255, 8);
    }
    EXPECT_EQ(trace, 255);
    EXPECT_EQ(acc, 255 * 256);
}

// Standard deviation of one position over many records after the average has settled.
double SettledNoise(uint8_t depth) {
    // The fixed seed 3 makes the noise, and so the ratio, the same on every run.
    std::mt19937 random(3);
    std::uniform_int_distribution<int> noise(-20, 20);
    const size_t length = 64;
    std::vector<uint16_t> acc(length);
    std::vector<uint8_t> trace(length);
    std::vector<uint8_t> record(length);
    auto next_record = [&] {
        for (auto& s : record) {
            s = static_cast<uint8_t>(128 + noise(random));
        }
    };
    next_record();
    ShieldingRestartRecord(record.data(), acc.data(), trace.data(), length, depth);
    double sum = 0, sum2 = 0;
    int n = 0;
    for (int r = 0; r < 400; ++r) {
        next_record();
        ShieldingAverageRecord(record.data(), acc.data(), trace.data(), length, depth);
        // The first 100 records are skipped so the average has settled after its starting copy.
        if (r < 100) {
            continue;
        }
        for (uint8_t v : trace) {
            sum += v;
            sum2 += v * v;
            ++n;
        }
    }
    const double mean = sum / n;
    // This is the population standard deviation from the sums: sqrt(mean of v² − mean²).
    return std::sqrt(sum2 / n - mean * mean);
}

TEST(Shielding, DepthThreeLowersNoiseAsAnEightRecordRunningAverageShould) {
    // Depth 0 copies each record, so this measures the raw noise.
    const double raw = SettledNoise(0);
    const double averaged = SettledNoise(3);
    // An exponential average of weight 1/8 keeps sqrt(1/15) of white noise: about 0.26.
    EXPECT_NEAR(averaged / raw, std::sqrt(1.0 / 15.0), 0.06);
}

TEST(Shielding, JumpTestIsMoreThanTenCountsPerSampleOnAverage) {
    // A jump means change ≥ 11 × length: 5632 over 512 samples is a jump, 5631 is not, and a zero
    // length never is.
    EXPECT_FALSE(ShieldingJumped(10 * 512, 512));
    EXPECT_FALSE(ShieldingJumped(11 * 512 - 1, 512));
    EXPECT_TRUE(ShieldingJumped(11 * 512, 512));
    EXPECT_FALSE(ShieldingJumped(1000, 0));
}

} // namespace
} // namespace k740
