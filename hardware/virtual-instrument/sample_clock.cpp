// Sample clock periods by time-base code.
#include "virtual-instrument/sample_clock.h"

namespace k740 {

namespace {

// Indexed by the time-base code; entry 0 is the stopped clock.
constexpr double kPeriodNanoseconds[16] = {0,      20,     40,     100,    200,   400,
                                           1000,   2000,   4000,   10000,  20000, 40000,
                                           100000, 200000, 400000, 1000000};
constexpr double kRollRate[8] = {50000, 25000, 10000, 5000, 2500, 1000, 500, 50};

} // namespace

double SamplePeriod(int code) {
    if (code < 0 || code > 15)
        return 0.0;
    return kPeriodNanoseconds[code] * 1e-9;
}

double RollSamplePeriod(int code) {
    // The mask keeps any int, negative ones included, inside the table. For example, code 9
    // becomes 1, which gives 1/25000 s = 40 us.
    return 1.0 / kRollRate[code & 7];
}

} // namespace k740
