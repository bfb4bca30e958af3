// Time values of the viewer and the tables that turn time-base positions and ranges into
// sample periods and volts.
#pragma once
#include <cstdint>

namespace k740 {

// A signed time split into its parts; conversions to and from microseconds are exact.
struct RollTime {
    int64_t hours = 0;
    int minutes = 0;      // 0..59
    int seconds = 0;      // 0..59
    int milliseconds = 0; // 0..999
    int microseconds = 0; // 0..999
    bool negative = false;
    bool empty = false;

    static RollTime FromMicroseconds(int64_t us);
    int64_t ToMicroseconds() const;
};

// Sample period in microseconds of a time-base bar position 0..21; 0 for any other value.
int64_t SamplePeriodMicroseconds(uint32_t timeBasePosition);

// The period that applies before the first time-base record (position 10).
constexpr int64_t kDefaultSamplePeriod = 100000;

// Volts per sample step of a range index 0..8; 0 for any other range.
double VoltsPerStep(uint32_t range);

} // namespace k740
