// Waveforms of the signal generator.
#include "virtual-instrument/signal_source.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <numeric>

namespace k740 {

namespace {

struct ShapeName {
    SignalShape shape;
    const char* name;
};

constexpr ShapeName kShapeNames[] = {
    {SignalShape::Sine, "sine"},
    {SignalShape::Square, "square"},
    {SignalShape::Triangle, "triangle"},
    {SignalShape::Noise, "noise"},
    {SignalShape::Dc, "dc"},
    {SignalShape::Compensation, "comp"},
};

constexpr double kPicosecondsPerSecond = 1e12;
// Points of one sine period in the table the sine is interpolated from. Linear interpolation
// between them is off by at most (pi / kSinePoints)^2 / 2 of the amplitude, 3e-7: far below one
// converter level at any range. A multiple of 4, so the peaks and zeros are table points.
constexpr int kSinePoints = 4096;

// sin(2 pi i / kSinePoints) for i = 0..kSinePoints, the last point closing the period.
const std::array<double, kSinePoints + 1>& SineTable() {
    static const auto table = [] {
        std::array<double, kSinePoints + 1> t{};
        for (int i = 0; i <= kSinePoints; ++i)
            t[static_cast<size_t>(i)] = std::sin(2.0 * std::numbers::pi * i / kSinePoints);
        t[kSinePoints] = t[0];
        return t;
    }();
    return table;
}

// sin(2 pi phase) for phase in [0, 1), from the table.
double TableSine(double phase) {
    const double at = phase * kSinePoints;
    const auto i = std::min(static_cast<int>(at), kSinePoints - 1);
    const double f = at - i;
    const auto& t = SineTable();
    return t[static_cast<size_t>(i)] +
           f * (t[static_cast<size_t>(i) + 1] - t[static_cast<size_t>(i)]);
}
constexpr double kTimeWrapSeconds = 1e6;
constexpr double kTimeWrapPicoseconds = kTimeWrapSeconds * kPicosecondsPerSecond;

} // namespace

Picoseconds ToPicoseconds(double seconds) {
    return std::llround(std::fmod(seconds, kTimeWrapSeconds) * kPicosecondsPerSecond);
}

Picoseconds WithinPeriod(Picoseconds t, Picoseconds period) {
    const Picoseconds r = t % period;
    return r < 0 ? r + period : r;
}

bool ParseSignalShape(const std::string& text, SignalShape* shape) {
    for (const auto& entry : kShapeNames) {
        if (text == entry.name) {
            *shape = entry.shape;
            return true;
        }
    }
    return false;
}

const char* SignalShapeName(SignalShape shape) {
    for (const auto& entry : kShapeNames) {
        if (entry.shape == shape)
            return entry.name;
    }
    return "?";
}

SignalSource::SignalSource(const SignalSettings& settings, uint64_t seed)
    : settings_(settings), random_(seed) {}

double SignalSource::Uniform() {
    return std::uniform_real_distribution<double>(-1.0, 1.0)(random_);
}

double SignalSource::Frequency(bool compensation_on) const {
    switch (settings_.shape) {
    case SignalShape::Sine:
    case SignalShape::Square:
    case SignalShape::Triangle:
        return std::max(settings_.frequency, 0.0);
    case SignalShape::Compensation:
        return compensation_on ? kCompensationFrequency : 0.0;
    case SignalShape::Noise:
    case SignalShape::Dc:
        return 0.0;
    }
    return 0.0;
}

Picoseconds SignalSource::Period(bool compensation_on) const {
    const double frequency = Frequency(compensation_on);
    if (!(frequency > 0))
        return 1;
    const double period = std::round(kPicosecondsPerSecond / frequency);
    return static_cast<Picoseconds>(std::clamp(period, 1.0, kTimeWrapPicoseconds));
}

double SignalSource::AtPhase(double phase, bool compensation_on) const {
    const SignalSettings& s = settings_;
    switch (s.shape) {
    case SignalShape::Sine:
        return s.amplitude * TableSine(phase);
    case SignalShape::Square:
        return phase < 0.5 ? s.amplitude : -s.amplitude;
    case SignalShape::Triangle:
        // Starts at 0 rising and peaks at a quarter period, like the sine.
        return s.amplitude * (phase < 0.25   ? 4.0 * phase
                              : phase < 0.75 ? 2.0 - 4.0 * phase
                                             : 4.0 * phase - 4.0);
    case SignalShape::Compensation:
        if (!compensation_on)
            return 0.0;
        return (phase < 0.5 ? 0.5 : -0.5) * kCompensationVolts;
    case SignalShape::Noise:
    case SignalShape::Dc:
        return 0.0;
    }
    return 0.0;
}

double SignalSource::Periodic(double t, bool compensation_on) const {
    return PeriodicAt(ToPicoseconds(t), compensation_on);
}

double SignalSource::PeriodicAt(Picoseconds t, bool compensation_on) const {
    const Picoseconds period = Period(compensation_on);
    return AtPhase(static_cast<double>(WithinPeriod(t, period)) / static_cast<double>(period),
                   compensation_on);
}

void SignalSource::PeriodicSeries(Picoseconds t0, Picoseconds dt, int n, bool compensation_on,
                                  double* out) const {
    // The point within the period steps on in whole picoseconds, so every value is the one
    // PeriodicAt gives for its own time, and once that point comes round again the values repeat.
    const Picoseconds period = Period(compensation_on);
    const Picoseconds step = WithinPeriod(dt, period);
    const int distinct =
        static_cast<int>(std::min<Picoseconds>(n, period / std::gcd(period, step)));
    Picoseconds at = WithinPeriod(t0, period);
    for (int k = 0; k < distinct; ++k) {
        out[k] = AtPhase(static_cast<double>(at) / static_cast<double>(period), compensation_on);
        at += step;
        if (at >= period)
            at -= period;
    }
    for (int k = distinct; k < n; ++k)
        out[k] = out[k - distinct];
}

double SignalSource::SteepestSlope(bool compensation_on) const {
    const double frequency = Frequency(compensation_on);
    switch (settings_.shape) {
    case SignalShape::Sine:
        return 2.0 * std::numbers::pi * frequency * std::abs(settings_.amplitude);
    case SignalShape::Triangle:
        return 4.0 * frequency * std::abs(settings_.amplitude);
    case SignalShape::Square:
    case SignalShape::Compensation:
    case SignalShape::Noise:
    case SignalShape::Dc:
        return 0.0;
    }
    return 0.0;
}

double SignalSource::Mean(bool compensation_on) const {
    double mean = settings_.offset;
    if (settings_.shape == SignalShape::Compensation && compensation_on)
        mean += 0.5 * kCompensationVolts;
    return mean;
}

double SignalSource::NoisePeak() const {
    double peak = settings_.noise;
    if (settings_.shape == SignalShape::Noise)
        peak += settings_.amplitude;
    return peak > 0 ? peak : 0.0;
}

double SignalSource::Random() {
    const double peak = NoisePeak();
    return peak > 0 ? peak * Uniform() : 0.0;
}

} // namespace k740
