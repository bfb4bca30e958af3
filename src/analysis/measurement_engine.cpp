// The measurement engine: one histogram pass for the levels, one pass over the edges for the
// timing values.
#include "analysis/measurement_engine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace k740 {

namespace {

constexpr MeasureInfo kInfos[kMeasureCount] = {
    {"Max", "Maximum", MeasureUnit::Volt, true},
    {"Min", "Minimum", MeasureUnit::Volt, true},
    {"Vpp", "Peak-to-peak", MeasureUnit::Volt, true},
    {"Mean", "Mean", MeasureUnit::Volt, true},
    {"RmsDC", "RMS (DC)", MeasureUnit::Volt, true},
    {"RmsAC", "RMS (AC)", MeasureUnit::Volt, true},
    {"Freq", "Frequency", MeasureUnit::Hertz, false},
    {"Period", "Period", MeasureUnit::Second, false},
    {"PWidth", "+ Width", MeasureUnit::Second, false},
    {"NWidth", "- Width", MeasureUnit::Second, false},
    {"Duty", "Duty cycle", MeasureUnit::Percent, false},
    // The 10 % and 90 % levels come from the extremes, which clipping cuts.
    {"Rise", "Rise time", MeasureUnit::Second, true},
    {"Fall", "Fall time", MeasureUnit::Second, true},
};

// The last place where the trace passed a level, as an interpolated sample position.
struct LevelCrossing {
    double level = 0;
    double at = -1;
    void Update(double index, double previous, double current) {
        if ((previous < level) != (current < level)) {
            at = index - 1 + (level - previous) / (current - previous);
        }
    }
};

// Averages of a series of durations in samples.
struct Average {
    double sum = 0;
    int count = 0;
    void Add(double samples) {
        sum += samples;
        ++count;
    }
    std::optional<double> Value() const {
        return count > 0 ? std::optional<double>(sum / count) : std::nullopt;
    }
};

// The first and last edge of one direction and how many there were.
struct EdgeSeries {
    double first = -1;
    double last = -1;
    int count = 0;
    void Add(double at) {
        if (count == 0) {
            first = at;
        }
        last = at;
        ++count;
    }
    std::optional<double> Period() const {
        return count >= 2 ? std::optional<double>((last - first) / (count - 1)) : std::nullopt;
    }
};

struct Timing {
    std::optional<double> period;
    std::optional<double> positiveWidth;
    std::optional<double> negativeWidth;
    std::optional<double> riseTime;
    std::optional<double> fallTime;
};

// Walks the record once, following the trace between a low and a high state.
Timing MeasureTiming(const uint8_t* s, size_t n, int lowest, int highest) {
    const double swing = highest - lowest;
    const double mid = lowest + swing / 2;
    const double high = mid + swing / 10;
    const double low = mid - swing / 10;
    LevelCrossing midCrossing{mid};
    LevelCrossing crossing10{lowest + swing / 10};
    LevelCrossing crossing90{lowest + swing * 9 / 10};

    enum class State { Unknown, Low, High } state = State::Unknown;
    EdgeSeries rising;
    EdgeSeries falling;
    Average positive;
    Average negative;
    Average rise;
    Average fall;
    // Whether the trace passed the far 10 % level since the last edge, so that this edge
    // starts there; and where an edge that has not reached its end level yet started.
    bool fromBelow10 = false;
    bool fromAbove90 = false;
    double riseStart = -1;
    double fallStart = -1;

    for (size_t i = 0; i < n; ++i) {
        const double v = s[i];
        if (i > 0) {
            const double previous = s[i - 1];
            const double index = static_cast<double>(i);
            midCrossing.Update(index, previous, v);
            crossing10.Update(index, previous, v);
            crossing90.Update(index, previous, v);
        }
        if (v > high && state != State::High) {
            if (state == State::Low) {
                const double at = midCrossing.at;
                rising.Add(at);
                if (falling.count > 0) {
                    negative.Add(at - falling.last);
                }
                riseStart = fromBelow10 ? crossing10.at : -1;
            }
            state = State::High;
            fromAbove90 = false;
            fallStart = -1;
        } else if (v < low && state != State::Low) {
            if (state == State::High) {
                const double at = midCrossing.at;
                falling.Add(at);
                if (rising.count > 0) {
                    positive.Add(at - rising.last);
                }
                fallStart = fromAbove90 ? crossing90.at : -1;
            }
            state = State::Low;
            fromBelow10 = false;
            riseStart = -1;
        }
        if (state == State::Low && v < crossing10.level) {
            fromBelow10 = true;
        }
        if (state == State::High && v >= crossing90.level) {
            fromAbove90 = true;
            if (riseStart >= 0) {
                rise.Add(crossing90.at - riseStart);
                riseStart = -1;
            }
        }
        if (state == State::Low && fallStart >= 0 && v < crossing10.level) {
            fall.Add(crossing10.at - fallStart);
            fallStart = -1;
        }
    }
    Timing timing;
    timing.period = rising.count >= 2 ? rising.Period() : falling.Period();
    timing.positiveWidth = positive.Value();
    timing.negativeWidth = negative.Value();
    timing.riseTime = rise.Value();
    timing.fallTime = fall.Value();
    return timing;
}

} // namespace

const MeasureInfo& InfoOf(Measure measure) { return kInfos[static_cast<int>(measure)]; }

std::optional<Measure> MeasureByKey(const char* key) {
    for (int i = 0; i < kMeasureCount; ++i) {
        if (std::strcmp(kInfos[i].key, key) == 0) {
            return static_cast<Measure>(i);
        }
    }
    return std::nullopt;
}

Measurements MeasureRecord(const uint8_t* samples, size_t count, const SampleScale& scale) {
    Measurements m;
    if (count == 0) {
        return m;
    }
    // Levels are 8-bit: a histogram gives every level statistic in one cheap pass.
    std::array<uint32_t, 256> histogram{};
    for (size_t i = 0; i < count; ++i) {
        ++histogram[samples[i]];
    }
    int lowest = 0;
    while (histogram[lowest] == 0) {
        ++lowest;
    }
    int highest = 255;
    while (histogram[highest] == 0) {
        --highest;
    }
    double sum = 0;
    double sumOfSquares = 0; // of the distance from the zero level
    for (int level = lowest; level <= highest; ++level) {
        const double k = histogram[level];
        const double fromZero = level - scale.zeroLevel;
        sum += k * level;
        sumOfSquares += k * fromZero * fromZero;
    }
    const double n = static_cast<double>(count);
    const double meanLevel = sum / n;
    const double meanFromZero = meanLevel - scale.zeroLevel;
    const double variance = std::max(0.0, sumOfSquares / n - meanFromZero * meanFromZero);
    const double volts = scale.voltsPerLevel;
    const auto set = [&m](Measure what, std::optional<double> value) {
        m.values[static_cast<int>(what)] = value;
    };
    set(Measure::Maximum, scale.Volts(highest));
    set(Measure::Minimum, scale.Volts(lowest));
    set(Measure::PeakToPeak, (highest - lowest) * volts);
    set(Measure::Mean, scale.Volts(meanLevel));
    set(Measure::RmsDc, std::sqrt(sumOfSquares / n) * volts);
    set(Measure::RmsAc, std::sqrt(variance) * volts);
    m.clipped = lowest <= kLowestLevel || highest >= kHighestLevel;

    if (highest - lowest < kMinimumSwingLevels || scale.secondsPerSample <= 0) {
        return m;
    }
    const Timing timing = MeasureTiming(samples, count, lowest, highest);
    const auto seconds = [&scale](std::optional<double> samplesLong) -> std::optional<double> {
        if (!samplesLong) {
            return std::nullopt;
        }
        return scale.Seconds(*samplesLong);
    };
    const std::optional<double> period = seconds(timing.period);
    set(Measure::Period, period);
    if (period && *period > 0) {
        set(Measure::Frequency, 1.0 / *period);
    }
    set(Measure::PositiveWidth, seconds(timing.positiveWidth));
    set(Measure::NegativeWidth, seconds(timing.negativeWidth));
    if (period && *period > 0 && timing.positiveWidth) {
        set(Measure::DutyCycle, 100.0 * scale.Seconds(*timing.positiveWidth) / *period);
    }
    set(Measure::RiseTime, seconds(timing.riseTime));
    set(Measure::FallTime, seconds(timing.fallTime));
    return m;
}

} // namespace k740
