// Waveforms of the signal generator.
#include "virtual-instrument/signal_source.h"

#include <algorithm>
#include <cmath>
#include <numbers>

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

double Fraction(double x) {
    return x - std::floor(x);
}

} // namespace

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

double SignalSource::Periodic(double t, bool compensation_on) const {
    const SignalSettings& s = settings_;
    const double phase = Fraction(t * Frequency(compensation_on));
    switch (s.shape) {
    case SignalShape::Sine:
        return s.amplitude * std::sin(2.0 * std::numbers::pi * phase);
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

void SignalSource::PeriodicSeries(double t0, double dt, int n, bool compensation_on,
                                  double* out) const {
    if (settings_.shape != SignalShape::Sine) {
        for (int k = 0; k < n; ++k)
            out[k] = Periodic(t0 + k * dt, compensation_on);
        return;
    }
    // A rotation per sample, started afresh from the exact phase every block so that rounding
    // does not accumulate.
    constexpr int kBlock = 256;
    const double f = Frequency(compensation_on);
    const double step = 2.0 * std::numbers::pi * Fraction(dt * f);
    const double cos_step = std::cos(step);
    const double sin_step = std::sin(step);
    for (int begin = 0; begin < n; begin += kBlock) {
        const double phase = 2.0 * std::numbers::pi * Fraction((t0 + begin * dt) * f);
        double s = std::sin(phase);
        double c = std::cos(phase);
        const int end = std::min(n, begin + kBlock);
        for (int k = begin; k < end; ++k) {
            out[k] = settings_.amplitude * s;
            const double next_s = s * cos_step + c * sin_step;
            c = c * cos_step - s * sin_step;
            s = next_s;
        }
    }
}

double SignalSource::Mean(bool compensation_on) const {
    double mean = settings_.offset;
    if (settings_.shape == SignalShape::Compensation && compensation_on)
        mean += 0.5 * kCompensationVolts;
    return mean;
}

double SignalSource::Random() {
    double peak = settings_.noise;
    if (settings_.shape == SignalShape::Noise)
        peak += settings_.amplitude;
    return peak > 0 ? peak * Uniform() : 0.0;
}

} // namespace k740
