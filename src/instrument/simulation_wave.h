// The simulated signal's sample bytes, decided from a fast sine and cosine whenever the fast
// values settle them, and from the C library's otherwise, so that every byte equals the one the
// library's sine and cosine give.
#pragma once
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace k740 {

// How far SimulationSinCos may lie from std::sin and std::cos. Its own error is below 1e-15; the
// bound leaves a wide margin for the C library's last bit.
constexpr double kSimulationWaveError = 1e-10;

struct SineCosine {
    double sine;
    double cosine;
};

// Below this phase SimulationFastSinCos may be used: the reduction multiplies the quadrant
// number, below 2^29, by parts of pi/2 that have 24 significant bits, which is exact.
constexpr double kSimulationFastPhaseLimit = 0x1p29;

// Sine and cosine of t, |t| < kSimulationFastPhaseLimit, in one go: t is reduced by the nearest
// multiple of pi/2 and the remainder, at most pi/4, goes through Taylor polynomials (their first
// omitted terms are below 5e-17). Free of branches, so that loops over it vectorise.
inline SineCosine SimulationFastSinCos(double t) {
    constexpr double kHalfPi1 = 0x1.921fb6p+0;
    constexpr double kHalfPi2 = -0x1.777a5cp-25;
    constexpr double kHalfPi3 = -0x1.ee59d9cceba40p-50;
    constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
    // Adding and removing 1.5 * 2^52 rounds a double below 2^51 to the nearest integer.
    constexpr double kRoundingShift = 0x1.8p52;
    const double k = (t * kTwoOverPi + kRoundingShift) - kRoundingShift;
    const double r = ((t - k * kHalfPi1) - k * kHalfPi2) - k * kHalfPi3;
    const double z = r * r;
    const double sine =
        r +
        r * z *
            (-1.0 / 6 +
             z * (1.0 / 120 +
                  z * (-1.0 / 5040 + z * (1.0 / 362880 + z * (-1.0 / 39916800 +
                                                              z * (1.0 / 6227020800 +
                                                                   z * (-1.0 / 1307674368000)))))));
    const double cosine =
        1 - z / 2 +
        z * z *
            (1.0 / 24 + z * (-1.0 / 720 +
                             z * (1.0 / 40320 +
                                  z * (-1.0 / 3628800 +
                                       z * (1.0 / 479001600 + z * (-1.0 / 87178291200 +
                                                                   z * (1.0 / 20922789888000)))))));
    // Quadrant q: sin t = sin r, cos r, -sin r, -cos r and cos t = cos r, -sin r, -cos r, sin r.
    // The low bits of the shifted sum are those of q (two's complement for negative q); the
    // choice and the signs are made on the bits, which keeps the loops over this free of branches.
    const uint64_t q = std::bit_cast<uint64_t>(t * kTwoOverPi + kRoundingShift);
    const uint64_t odd = 0 - (q & 1);
    const uint64_t sine_bits = std::bit_cast<uint64_t>(sine);
    const uint64_t cosine_bits = std::bit_cast<uint64_t>(cosine);
    const uint64_t sine_sign = (q & 2) << 62;
    const uint64_t cosine_sign = ((q + 1) & 2) << 62;
    return {std::bit_cast<double>(((cosine_bits & odd) | (sine_bits & ~odd)) ^ sine_sign),
            std::bit_cast<double>(((sine_bits & odd) | (cosine_bits & ~odd)) ^ cosine_sign)};
}

// Sine and cosine of any t: the fast ones within their range, the C library's beyond it.
inline SineCosine SimulationSinCos(double t) {
    if (std::fabs(t) < kSimulationFastPhaseLimit) {
        return SimulationFastSinCos(t);
    }
    return {std::sin(t), std::cos(t)};
}

// The signal level of one sample before clamping: offset plus noise plus the wave scaled to the
// amplitude in counts, minus one.
inline double SimulationLevel(double offset, double counts, double noise, double wave) {
    return offset + (noise + counts * (wave + 1) - 1);
}

// The level held to 0..255; its whole part is the sample byte.
inline double SimulationClampedLevel(double x) {
    return std::min(std::max(x, 0.0), 255.0);
}

// 255 at or above 255, 0 at or below 0, else truncated.
inline uint8_t SimulationClamp(double x) {
    return static_cast<uint8_t>(SimulationClampedLevel(x));
}

// The byte of one sample given a wave value within kSimulationWaveError of the exact one.
// Every step of the level is a rounded addition or multiplication by a positive number, so the
// byte grows with the wave value: when the bytes at both ends of the error interval agree, the
// exact wave gives that byte too. Otherwise exact_wave() is asked.
template <typename ExactWave>
uint8_t SimulationSampleByte(double offset, double counts, double noise, double approximate_wave,
                             ExactWave exact_wave) {
    const uint8_t low = SimulationClamp(
        SimulationLevel(offset, counts, noise, approximate_wave - kSimulationWaveError));
    const uint8_t high = SimulationClamp(
        SimulationLevel(offset, counts, noise, approximate_wave + kSimulationWaveError));
    if (low == high) {
        return low;
    }
    return SimulationClamp(SimulationLevel(offset, counts, noise, exact_wave()));
}

} // namespace k740
