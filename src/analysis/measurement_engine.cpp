// The measurement engine: one pass of sums for the levels, one pass over the zone changes for
// the timing values.
#include "analysis/measurement_engine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The levels at which the timing walk decides something cut the 256 levels into zones; a run of
// samples inside one zone is passed over sixteen samples at a time.
class Zones {
public:
    // Every decision compares a level with a threshold t as "v < t" or "v >= t", so ceil(t)
    // is where an answer can change.
    explicit Zones(std::initializer_list<double> thresholds) {
        for (double t : thresholds) {
            Cut(static_cast<int>(std::ceil(t)));
        }
        uint8_t zone = 0;
        for (int level = 0; level < 256; ++level) {
            zone = static_cast<uint8_t>(zone + (cut_[level] ? 1 : 0));
            zone_[level] = zone;
        }
        for (int level = 255; level >= 0; --level) {
            top_[zone_[level]] =
                top_[zone_[level]] == 0 ? static_cast<uint8_t>(level) : top_[zone_[level]];
        }
        for (int level = 0; level < 256; ++level) {
            bottom_[zone_[level]] = level == 0 || zone_[level - 1] != zone_[level]
                                        ? static_cast<uint8_t>(level)
                                        : bottom_[zone_[level]];
        }
    }

    // The first index after i whose sample lies in another zone than sample i, or n.
    size_t NextChange(const uint8_t* s, size_t i, size_t n) const {
        const uint8_t zone = zone_[s[i]];
        const uint8_t bottom = bottom_[zone];
        const uint8_t width = static_cast<uint8_t>(top_[zone] - bottom);
        if (width == 255) {
            return n; // one zone holds every level
        }
        ++i;
#if defined(__SSE2__)
        // Sixteen samples at a time: subtract the zone's bottom (levels below it wrap round to
        // large values) and find the first that is above the zone's width.
        const __m128i shift = _mm_set1_epi8(static_cast<char>(bottom));
        const __m128i beyond = _mm_set1_epi8(static_cast<char>(width + 1));
        for (; i + 16 <= n; i += 16) {
            const __m128i v =
                _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)), shift);
            const int outside = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(v, beyond), v));
            if (outside != 0) {
                return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(outside)));
            }
        }
#endif
        while (i < n && static_cast<uint8_t>(s[i] - bottom) <= width) {
            ++i;
        }
        return i;
    }

private:
    void Cut(int level) {
        if (level > 0 && level < 256) {
            cut_[level] = true;
        }
    }
    std::array<bool, 256> cut_{};
    std::array<uint8_t, 256> zone_{};
    std::array<uint8_t, 256> bottom_{};
    std::array<uint8_t, 256> top_{};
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

    // Between two samples of the same zone (no level above passed) nothing below can change,
    // so only the first sample of each zone is looked at.
    const Zones zones({crossing10.level, low, mid, high, crossing90.level});
    for (size_t i = 0; i < n; i = zones.NextChange(s, i, n)) {
        const double v = s[i];
        if (i > 0) {
            const double previous = s[i - 1];
            const double index = static_cast<double>(i);
            midCrossing.Update(index, previous, v);
            crossing10.Update(index, previous, v);
            crossing90.Update(index, previous, v);
        }
        if (v >= high && state != State::High) {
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

const MeasureInfo& InfoOf(Measure measure) {
    return kInfos[static_cast<int>(measure)];
}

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
    // Plain sums, minimum and maximum in 32-bit lanes over pieces small enough not to overflow
    // (32768 x 255^2 < 2^32): loops the compiler turns into vector code.
    uint64_t sum = 0;
    uint64_t sumOfSquares = 0;
    uint8_t lowestLevel = 255;
    uint8_t highestLevel = 0;
    constexpr size_t kPiece = 32768;
    for (size_t start = 0; start < count; start += kPiece) {
        const size_t end = std::min(count, start + kPiece);
        uint32_t pieceSum = 0;
        uint32_t pieceSquares = 0;
        uint8_t pieceLowest = 255;
        uint8_t pieceHighest = 0;
        for (size_t i = start; i < end; ++i) {
            const uint32_t v = samples[i];
            pieceSum += v;
            pieceSquares += v * v;
            pieceLowest = std::min(pieceLowest, samples[i]);
            pieceHighest = std::max(pieceHighest, samples[i]);
        }
        sum += pieceSum;
        sumOfSquares += pieceSquares;
        lowestLevel = std::min(lowestLevel, pieceLowest);
        highestLevel = std::max(highestLevel, pieceHighest);
    }
    const int lowest = lowestLevel;
    const int highest = highestLevel;
    const double n = static_cast<double>(count);
    const double meanLevel = static_cast<double>(sum) / n;
    const double meanSquare = static_cast<double>(sumOfSquares) / n;
    // Of the distance from the zero level z: mean of (l - z)^2 = mean of l^2 - 2 z mean + z^2.
    const double squareFromZero = std::max(0.0, meanSquare - 2 * scale.zeroLevel * meanLevel +
                                                    scale.zeroLevel * scale.zeroLevel);
    const double variance = std::max(0.0, meanSquare - meanLevel * meanLevel);
    const double volts = scale.voltsPerLevel;
    const auto set = [&m](Measure what, std::optional<double> value) {
        m.values[static_cast<int>(what)] = value;
    };
    set(Measure::Maximum, scale.Volts(highest));
    set(Measure::Minimum, scale.Volts(lowest));
    set(Measure::PeakToPeak, (highest - lowest) * volts);
    set(Measure::Mean, scale.Volts(meanLevel));
    set(Measure::RmsDc, std::sqrt(squareFromZero) * volts);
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
