// Axis label steps and time texts.
#include "viewer/roll_labels.h"

#include "viewer/roll_time.h"

#include <cstdio>

namespace k740 {

namespace {

constexpr int64_t kMs = 1000;
constexpr int64_t kS = 1000000;
constexpr int64_t kMinute = 60 * kS;
constexpr int64_t kHour = 60 * kMinute;
constexpr int64_t kDay = 24 * kHour;

// Ascending order: LabelStep returns the first entry that is at least `least`.
constexpr int64_t kRoundSteps[] = {
    kMs,         2 * kMs,         5 * kMs,         10 * kMs,     20 * kMs,     50 * kMs,
    100 * kMs,   200 * kMs,       500 * kMs,       kS,           2 * kS,       5 * kS,
    10 * kS,     15 * kS,         30 * kS,         kMinute,      2 * kMinute,  5 * kMinute,
    10 * kMinute, 15 * kMinute,   30 * kMinute,    kHour,        2 * kHour,    3 * kHour,
    6 * kHour,   12 * kHour,
};

} // namespace

int64_t LabelStep(int64_t least) {
    for (const int64_t step : kRoundSteps) {
        if (step >= least) {
            return step;
        }
    }
    // The bound keeps `days *= 10` from overflowing. For example, with `least` = 40 hours, 1 day
    // is too short and 2 days (48 hours) is returned.
    for (int64_t days = kDay; days <= INT64_MAX / 10; days *= 10) {
        for (const int64_t factor : {1, 2, 5}) {
            if (factor * days >= least) {
                return factor * days;
            }
        }
    }
    // This is reached only when `least` exceeds every step that can be formed.
    return INT64_MAX;
}

int64_t FirstLabelTime(int64_t us, int64_t step) {
    // Truncation rounds negative times up, so they are returned as they are. With step 1000, 2500
    // gives 2000 and then 3000, while −2500 gives −2000 directly.
    const int64_t down = us / step * step; // toward zero
    return down >= us ? down : down + step;
}

std::string FormatRollTime(int64_t us, bool withMicroseconds) {
    const RollTime t = RollTime::FromMicroseconds(us);
    std::string text = t.negative ? "-" : "";
    char buffer[64];
    // The hours field is left out when it is zero, so short times read "mm:ss".
    if (t.hours != 0) {
        std::snprintf(buffer, sizeof buffer, "%lld:", static_cast<long long>(t.hours));
        text += buffer;
    }
    std::snprintf(buffer, sizeof buffer, "%02d:%02d", t.minutes, t.seconds);
    text += buffer;
    // Milliseconds are also printed when microseconds will be, so a time with 250 µs reads
    // "00:01.000.250" rather than losing the millisecond field.
    const bool micro = withMicroseconds && t.microseconds != 0;
    if (t.milliseconds != 0 || micro) {
        std::snprintf(buffer, sizeof buffer, ".%03d", t.milliseconds);
        text += buffer;
    }
    if (micro) {
        std::snprintf(buffer, sizeof buffer, ".%03d", t.microseconds);
        text += buffer;
    }
    return text;
}

} // namespace k740
