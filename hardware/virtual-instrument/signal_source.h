// The signal generator in front of one input: shape, frequency, amplitude and offset in volts,
// plus optional added noise. The compensation shape follows the instrument's 1 kHz generator.
//
// The periodic part is a function of time in whole picoseconds and repeats after the period
// rounded to whole picoseconds, so two sample times one period apart give bit-identical values and
// a stretch of samples can be reused for any later start at the same point of the period.
#pragma once
#include <cstdint>
#include <random>
#include <string>

namespace k740 {

enum class SignalShape { Sine, Square, Triangle, Noise, Dc, Compensation };

struct SignalSettings {
    SignalShape shape = SignalShape::Sine;
    double frequency = 1000.0; // Hz
    double amplitude = 1.0;    // volts, peak
    double offset = 0.0;       // volts
    double noise = 0.0;        // volts, peak of uniform noise added to the shape

    bool operator==(const SignalSettings&) const = default;
};

using Picoseconds = int64_t;

// Instrument time in seconds as picoseconds; taken modulo a million seconds (1e18 ps) so that it
// fits, which keeps the phase of every period that divides 1e18 ps.
Picoseconds ToPicoseconds(double seconds);
// t reduced to [0, period).
Picoseconds WithinPeriod(Picoseconds t, Picoseconds period);

// Peak voltage of the compensation generator's square wave (0 V .. this), and its frequency.
constexpr double kCompensationVolts = 1.0;
constexpr double kCompensationFrequency = 1000.0;

// Parses "sine", "square", "triangle", "noise", "dc", "comp"; false for anything else.
bool ParseSignalShape(const std::string& text, SignalShape* shape);
const char* SignalShapeName(SignalShape shape);

class SignalSource {
public:
    explicit SignalSource(const SignalSettings& settings = {}, uint64_t seed = 1);

    void SetSettings(const SignalSettings& settings) { settings_ = settings; }
    const SignalSettings& Settings() const { return settings_; }

    // The parts of the voltage at time t (seconds): a periodic part with mean 0, its mean, and a
    // random part drawn anew at each call. compensation_on tells whether the instrument's
    // compensation generator runs.
    double Periodic(double t, bool compensation_on) const;
    double PeriodicAt(Picoseconds t, bool compensation_on) const;
    // The periodic part at t0, t0 + dt, ... (n values), exactly as PeriodicAt gives them.
    void PeriodicSeries(Picoseconds t0, Picoseconds dt, int n, bool compensation_on,
                        double* out) const;
    double Mean(bool compensation_on) const;
    double Random();
    // Peak of the random part; 0 when Random draws nothing.
    double NoisePeak() const;
    // The steepest slope of the periodic part, in volts per second; 0 for the shapes that only
    // jump (square, compensation) and for those without a periodic part.
    double SteepestSlope(bool compensation_on) const;
    // Frequency of the periodic part; 0 when there is none.
    double Frequency(bool compensation_on) const;
    // Period of the periodic part in whole picoseconds; 1 when there is none.
    Picoseconds Period(bool compensation_on) const;

private:
    double Uniform();
    // The periodic part at a point of its period, phase in [0, 1).
    double AtPhase(double phase, bool compensation_on) const;

    SignalSettings settings_;
    std::mt19937_64 random_;
};

} // namespace k740
