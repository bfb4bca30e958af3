// Equivalent-time phase window, phase bookkeeping and reconstruction.
#include "ets_reference.h"
#include "instrument/acquisition_random.h"
#include "instrument/ets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace k740 {
namespace {

struct WindowCase {
    const char* name;
    uint8_t raw;
    bool forced;
    int expected_low;
    int expected_high;
    bool accepted;
};

TEST(EtsPhaseWindow, GrowsOnlyForNearMissesAndRejectsUnforcedOutsiders) {
    const WindowCase cases[] = {
        {"inside", 80, false, 50, 120, true},
        {"one below widens and is accepted", 49, false, 49, 120, true},
        {"five below widens but is rejected", 45, false, 49, 120, false},
        {"ten below leaves the window", 40, false, 50, 120, false},
        {"one above widens and is accepted", 121, false, 50, 121, true},
        {"far outside but forced", 10, true, 50, 120, true},
    };
    for (const WindowCase& c : cases) {
        uint8_t low = 50, high = 120;
        int16_t countdown = kEtsWindowShrinkInterval;
        const int phase = EtsPhaseOfRecord({low, high, countdown}, c.raw, c.forced, 10);
        EXPECT_EQ(low, c.expected_low) << c.name;
        EXPECT_EQ(high, c.expected_high) << c.name;
        EXPECT_EQ(phase >= 0, c.accepted) << c.name;
        // A rejected record does not count towards the next narrowing.
        EXPECT_EQ(countdown, c.accepted ? kEtsWindowShrinkInterval - 1 : kEtsWindowShrinkInterval)
            << c.name;
    }
}

TEST(EtsPhaseWindow, PhaseIsThePositionInTheWindowScaledToTheFactor) {
    uint8_t low = 50, high = 120;
    int16_t countdown = kEtsWindowShrinkInterval;
    // width 70: (raw - 50) * 10 / 70
    EXPECT_EQ(EtsPhaseOfRecord({low, high, countdown}, 50, false, 10), 0);
    EXPECT_EQ(EtsPhaseOfRecord({low, high, countdown}, 57, false, 10), 1);
    EXPECT_EQ(EtsPhaseOfRecord({low, high, countdown}, 84, false, 10), 4);
    EXPECT_EQ(EtsPhaseOfRecord({low, high, countdown}, 120, false, 10), 9); // capped at factor-1
    EXPECT_EQ(EtsPhaseOfRecord({low, high, countdown}, 119, false, 100), 98);
}

TEST(EtsPhaseWindow, NarrowsByOneOnEachSideAfterFiveHundredAcceptedRecords) {
    uint8_t low = 50, high = 120;
    int16_t countdown = kEtsWindowShrinkInterval;
    for (int i = 0; i < 500; ++i) {
        ASSERT_GE(EtsPhaseOfRecord({low, high, countdown}, 80, false, 10), 0);
    }
    EXPECT_EQ(low, 50);
    EXPECT_EQ(high, 120);
    EtsPhaseOfRecord({low, high, countdown}, 80, false, 10);
    EXPECT_EQ(low, 51);
    EXPECT_EQ(high, 119);
    EXPECT_EQ(countdown, kEtsWindowShrinkInterval);
}

TEST(EtsPhaseWindow, ForcedRecordsSpreadOverAllPhases) {
    SeedAcquisitionRandom(7);
    uint8_t low = 50, high = 120;
    int16_t countdown = kEtsWindowShrinkInterval;
    std::vector<int> seen(10, 0);
    for (int i = 0; i < 400; ++i) {
        const int phase = EtsPhaseOfRecord({low, high, countdown}, 0, true, 10);
        ASSERT_GE(phase, 0);
        ASSERT_LT(phase, 10);
        ++seen[phase];
    }
    for (int p = 0; p < 10; ++p) {
        EXPECT_GT(seen[p], 0) << "phase " << p;
    }
}

TEST(EtsPhaseSeen, CountsEachPhaseOnceUpToTheLargestFactor) {
    uint8_t bits[kEtsSeenBytes] = {};
    uint16_t count = 0;
    EXPECT_TRUE(EtsMarkPhaseSeen(bits, count, 3));
    EXPECT_FALSE(EtsMarkPhaseSeen(bits, count, 3));
    EXPECT_TRUE(EtsMarkPhaseSeen(bits, count, 99));
    EXPECT_TRUE(EtsMarkPhaseSeen(bits, count, 0));
    EXPECT_EQ(count, 3);
}

// Reconstruction writes straight into the trace without shielding.
std::vector<uint8_t> Reconstruct(std::vector<uint8_t>& accumulator, size_t length) {
    std::vector<uint8_t> trace(length, 0);
    EtsOutput out{trace.data(), nullptr, false, false, 0};
    EtsReconstructChannel(accumulator.data(), length, out);
    return trace;
}

TEST(EtsReconstruction, FactorTenFirstPhaseThree) {
    const size_t length = 512;
    std::vector<uint8_t> acc(length, 0);
    for (size_t i = 3; i < length; i += 10) {
        acc[i] = static_cast<uint8_t>(20 + (i / 10) % 7 * 30); // a saw tooth of sampled values
    }
    const std::vector<uint8_t> expected = test::ReferenceEtsTrace(acc);
    const std::vector<uint8_t> trace = Reconstruct(acc, length);
    EXPECT_EQ(trace, expected);
    // By hand: the first sampled value before the first sampled position; from 20 at position 3
    // to 50 at 13 the step is 30 * 256 / 10 = 768, so position 3 holds 20 + 3 and 12 holds 50.
    EXPECT_EQ(trace[0], 20);
    EXPECT_EQ(trace[2], 20);
    EXPECT_EQ(trace[3], 23);
    EXPECT_EQ(trace[12], 50);
    // From 200 at 63 down to 20 at 73: step -180 * 256 / 10 = -4608, 200 - 18 at 63.
    EXPECT_EQ(trace[63], 182);
    // The last sampled value to the end, and the last position is now marked sampled.
    const size_t last = 3 + (length - 4) / 10 * 10;
    for (size_t i = last; i < length; ++i) {
        EXPECT_EQ(trace[i], acc[last]) << "position " << i;
    }
    EXPECT_EQ(acc[length - 1], acc[last]);
}

TEST(EtsReconstruction, FullySampledRecordComesBackShiftedByOnePosition) {
    const size_t length = 1024;
    std::vector<uint8_t> acc(length);
    for (size_t i = 0; i < length; ++i) {
        acc[i] = static_cast<uint8_t>(128 + 120 * std::sin(static_cast<double>(i) * 0.05));
    }
    std::vector<uint8_t> expected(acc.begin() + 1, acc.end());
    expected.push_back(acc.back());
    EXPECT_EQ(test::ReferenceEtsTrace(acc), expected);
    EXPECT_EQ(Reconstruct(acc, length), expected);
}

// Interpolation between uneven gaps, rising and falling, with truncation toward zero of the
// step on both sides.
TEST(EtsReconstruction, UnevenGapsFollowTheFixedPointLineExactly) {
    std::vector<uint8_t> acc(300, 0);
    const size_t positions[] = {7, 8, 11, 40, 41, 97, 98, 250, 299};
    const uint8_t values[] = {9, 250, 3, 201, 200, 13, 254, 1, 77};
    for (size_t n = 0; n < std::size(positions); ++n) {
        acc[positions[n]] = values[n];
    }
    EXPECT_EQ(Reconstruct(acc, acc.size()), test::ReferenceEtsTrace(acc));
}

TEST(EtsReconstruction, SteepFullScaleStepsSurviveTheSixteenBitArithmetic) {
    const size_t length = 8;
    std::vector<uint8_t> acc = {1, 255, 1, 255, 0, 0, 0, 1};
    // One-position segments reach w at once; 255 down to 1 over four positions steps by
    // -254 * 256 / 4 = -16256: 49024, 32768, 16512 and 256, that is 191, 128, 64 and 1.
    EXPECT_EQ(Reconstruct(acc, length), (std::vector<uint8_t>{255, 1, 255, 191, 128, 64, 1, 1}));
}

TEST(EtsReconstruction, ShieldedOutputAveragesAndCountsTheChange) {
    const size_t length = 4;
    std::vector<uint8_t> acc = {80, 80, 80, 80};
    std::vector<uint8_t> trace(length, 0);
    std::vector<uint16_t> shield(length, 0);
    EtsOutput restart{trace.data(), shield.data(), true, true, 3};
    EtsReconstructChannel(acc.data(), length, restart);
    EXPECT_EQ(trace, std::vector<uint8_t>(length, 80));
    EXPECT_EQ(restart.change_sum, 0u);

    std::vector<uint8_t> acc2 = {160, 160, 160, 160};
    EtsOutput average{trace.data(), shield.data(), true, false, 3};
    EtsReconstructChannel(acc2.data(), length, average);
    // Position i is stored once per segment start and once per line point, as in the walk.
    EXPECT_EQ(trace[3], (7 * 80 + 160) / 8);
    EXPECT_GT(average.change_sum, 80u * length);
}

} // namespace
} // namespace k740
