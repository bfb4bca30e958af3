// Automatic measurements of one record of a channel: levels (maximum, minimum, peak-to-peak,
// mean, RMS) and timing (frequency, period, pulse widths, duty cycle, rise and fall time),
// in volts, seconds, hertz and percent through the channel's sample scale.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "display/sample_scale.h"

namespace k740 {

enum class Measure {
    Maximum,
    Minimum,
    PeakToPeak,
    Mean,
    RmsDc,
    RmsAc,
    Frequency,
    Period,
    PositiveWidth,
    NegativeWidth,
    DutyCycle,
    RiseTime,
    FallTime,
};
constexpr int kMeasureCount = 13;

enum class MeasureUnit { Volt, Second, Hertz, Percent };

struct MeasureInfo {
    const char* key;  // in settings and log headers: no blanks, no commas
    const char* name; // as the operator reads it
    MeasureUnit unit;
    // Derived from the levels the converter reached, so wrong when the trace is clipped.
    bool fromLevels;
};

const MeasureInfo& InfoOf(Measure measure);
// The measure whose key is `key` (exact), or nothing.
std::optional<Measure> MeasureByKey(const char* key);

// Timing needs a swing of at least half a division: a smaller trace (noise on a flat line) has
// no edges worth timing, and its frequency would be the noise's.
constexpr int kMinimumSwingLevels = 16;

struct Measurements {
    // Nothing where the record does not allow the measurement (fewer than two edges, a trace
    // too flat to time); never a stand-in number.
    std::array<std::optional<double>, kMeasureCount> values{};
    // Some sample sits at the converter's limits.
    bool clipped = false;

    const std::optional<double>& Value(Measure m) const { return values[static_cast<int>(m)]; }
    bool Clipped(Measure m) const { return clipped && InfoOf(m).fromLevels; }
};

// Measures `count` samples (converter levels) of one record. Edges are crossings of the middle
// level between the extremes, with a hysteresis of a tenth of the swing on either side; the
// period is averaged over all whole periods between the first and the last rising edge (falling
// edges when there are fewer than two rising ones); rise and fall time run from 10 % to 90 % of
// the swing, interpolated between samples and averaged over the complete edges.
Measurements MeasureRecord(const uint8_t* samples, size_t count, const SampleScale& scale);

} // namespace k740
