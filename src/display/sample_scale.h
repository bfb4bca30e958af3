// Volts and seconds of a record's samples: the scale the read-outs use (volts per division and
// time per division of the scale tables), stated per converter level and per sample.
#pragma once

namespace k740 {

// The level at which a centred channel shows 0 V: the middle of the 256 converter levels.
constexpr double kCentreLevel = 128.0;
// Levels at or beyond these are the converter's limits (0 never reaches a record, it is
// replaced by 1): a trace that touches them is clipped.
constexpr int kLowestLevel = 1;
constexpr int kHighestLevel = 254;

struct SampleScale {
    double voltsPerLevel = 0;    // one division is 32 levels
    double zeroLevel = kCentreLevel;
    double secondsPerSample = 0; // one division is 50 samples at zoom 1

    double Volts(double level) const { return (level - zeroLevel) * voltsPerLevel; }
    double Seconds(double samples) const { return samples * secondsPerSample; }
};

// The scale of a channel at range 0..8 and probe series 0..2 (1:1, 1:10, 1:100) and of a record
// taken at time-base index 0..21; anything out of range gives a zero factor.
SampleScale ScaleOf(int range, int probeSeries, int timeBase);

} // namespace k740
