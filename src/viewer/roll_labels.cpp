// Axis label rounding and time texts.
#include "viewer/roll_labels.h"

#include "viewer/roll_time.h"

#include <cstdio>

namespace k740 {

namespace {

constexpr int64_t kMs = 1000;
constexpr int64_t kS = 1000000;
constexpr int64_t kHour = 3600 * kS;

int64_t LabelUnit(int64_t step) {
    if (step < 10 * kMs) {
        return kMs;
    }
    if (step < 100 * kMs) {
        return 10 * kMs;
    }
    if (step < kS) {
        return 100 * kMs;
    }
    if (step < 10 * kS) {
        return kS;
    }
    if (step < 100 * kS) {
        return 10 * kS;
    }
    if (step < 600 * kS) {
        return 60 * kS;
    }
    if (step < 6000 * kS) {
        return 600 * kS;
    }
    if (step < 36000 * kS) {
        return kHour;
    }
    // Hours to a multiple of 10^k, k the number of decimal digits of step / 10 hours.
    int64_t unit = kHour;
    for (int64_t tens = step / (36000 * kS); tens > 0 && unit <= INT64_MAX / 10; tens /= 10) {
        unit *= 10;
    }
    return unit;
}

} // namespace

int64_t RoundLabelTime(int64_t us, int64_t step) {
    const int64_t unit = LabelUnit(step);
    if (us <= 0) {
        return -((-us) / unit * unit);
    }
    const int64_t down = us / unit * unit;
    return down == us || down > INT64_MAX - unit ? down : down + unit;
}

std::string FormatRollTime(int64_t us, bool withMicroseconds) {
    const RollTime t = RollTime::FromMicroseconds(us);
    std::string text = t.negative ? "-" : "";
    char buffer[64];
    if (t.hours != 0) {
        std::snprintf(buffer, sizeof buffer, "%lld:", static_cast<long long>(t.hours));
        text += buffer;
    }
    std::snprintf(buffer, sizeof buffer, "%02d:%02d", t.minutes, t.seconds);
    text += buffer;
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
