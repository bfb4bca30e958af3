// The three series of samples per pixel; which one applies depends on the time base's place in
// the 1-2-5 pattern of the time-base bar.
#include "files/roll_speed.h"

#include <algorithm>
#include <array>

namespace k740 {

namespace {

using Series = std::array<int, kRollTimeBaseLimit + 1>;

constexpr Series kSeries0 = {1,      2,      5,       10,      20,      50,      100,   200,
                             500,    1000,   2000,    5000,    10000,   20000,   50000, 100000,
                             200000, 500000, 1000000, 2000000, 5000000, 10000000};
constexpr Series kSeries1 = {1,      2,      5,       10,      25,      50,      100,   250,
                             500,    1000,   2500,    5000,    10000,   25000,   50000, 100000,
                             250000, 500000, 1000000, 2500000, 5000000, 10000000};
constexpr Series kSeries2 = {1,      2,      4,       10,      20,      40,     100,   200,
                             400,    1000,   2000,    4000,    10000,   20000,  40000, 100000,
                             200000, 400000, 1000000, 2000000, 4000000, 8000000};

} // namespace

int RollSamplesPerPixel(int timeBase, int speed) {
    const int s = std::clamp(speed, 0, kRollSpeedLimit);
    const int t = std::clamp(timeBase, s, kRollTimeBaseLimit);
    const Series* series[] = {&kSeries0, &kSeries1, &kSeries2};
    return (*series[(kRollTimeBaseLimit - t) % 3])[static_cast<std::size_t>(t - s)];
}

} // namespace k740
