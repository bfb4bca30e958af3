// The simulated instrument that stands in when no instrument answered: a sine on channel A and a
// cosine on channel B, placed, scaled and triggered by the current settings.
#pragma once
#include <cstdint>

namespace k740 {

// Radians per unit of the time base's phase step factor.
constexpr double kSimulationRadiansPerStep = 0.0003183699458771092;
// The trigger search gives up after this many radians.
constexpr double kSimulationTriggerSearchEnd = 8.0;

// Signal offset in counts from the fine position and coarse offset.
int SimulationOffset(uint8_t fine, uint8_t coarse);
// Amplitude factor of a range index (out-of-range indexes take the last range's).
double SimulationAmplitude(uint8_t range);
// Radians between two samples at a time-base index (out-of-range indexes take the last one).
double SimulationPhaseStep(uint8_t time_base);
// 255 at or above 255, 0 at or below 0, else truncated.
uint8_t SimulationClamp(double x);

// One simulated record of length code * 512 samples into both trace buffers, length words set.
// Returns 2, or 1 while a non-auto trigger mode finds no trigger, or 5 for a length code
// outside 1..63.
uint16_t SimulatedData(uint16_t length_code);

} // namespace k740
