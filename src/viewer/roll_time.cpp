// Time values, sample periods and volts per step of the viewer.
#include "viewer/roll_time.h"

#include <array>

namespace k740 {

namespace {

// Microseconds in one hour: 60 × 60,000,000 = 3,600,000,000.
constexpr int64_t kMicrosPerHour = 60LL * 60000000LL;

// Indexed by time-base position: position 0 gives 200,000,000 µs and position 21 gives 20 µs.
// Position 10 gives 100000, the same as kDefaultSamplePeriod.
constexpr std::array<int64_t, 22> kPeriods = {
    200000000, 100000000, 40000000, 20000000, 10000000, 4000000, 2000000, 1000000,
    400000,    200000,    100000,   40000,    20000,    10000,   4000,    2000,
    1000,      400,       200,      100,      40,       20,
};

// Indexed by range 0..8.
constexpr std::array<double, 9> kVoltsPerStep = {
    0.0003125, 0.000625, 0.0015625, 0.003125, 0.00625, 0.015625, 0.03125, 0.0625, 0.15625,
};

} // namespace

RollTime RollTime::FromMicroseconds(int64_t us) {
    RollTime t;
    t.negative = us < 0;
    // Work on the magnitude as unsigned so that the most negative value splits too.
    uint64_t m = t.negative ? 0 - static_cast<uint64_t>(us) : static_cast<uint64_t>(us);
    // Each division peels off one part of the magnitude. For example, -3,723,004,005 gives
    // negative, 1 hour, 2 minutes, 3 seconds, 4 ms and 5 µs.
    t.hours = static_cast<int64_t>(m / kMicrosPerHour);
    m %= kMicrosPerHour;
    t.minutes = static_cast<int>(m / 60000000);
    m %= 60000000;
    t.seconds = static_cast<int>(m / 1000000);
    m %= 1000000;
    t.milliseconds = static_cast<int>(m / 1000);
    t.microseconds = static_cast<int>(m % 1000);
    return t;
}

int64_t RollTime::ToMicroseconds() const {
    // The sum is taken in unsigned arithmetic so that the sign can be applied by wrap-around
    // negation. The empty flag plays no part.
    const uint64_t m =
        static_cast<uint64_t>(hours) * kMicrosPerHour + static_cast<uint64_t>(minutes) * 60000000 +
        static_cast<uint64_t>(seconds) * 1000000 + static_cast<uint64_t>(milliseconds) * 1000 +
        static_cast<uint64_t>(microseconds);
    return static_cast<int64_t>(negative ? 0 - m : m);
}

int64_t SamplePeriodMicroseconds(uint32_t timeBasePosition) {
    // Any position past the table yields 0 rather than a period.
    return timeBasePosition < kPeriods.size() ? kPeriods[timeBasePosition] : 0;
}

double VoltsPerStep(uint32_t range) {
    return range < kVoltsPerStep.size() ? kVoltsPerStep[range] : 0.0;
}

} // namespace k740
