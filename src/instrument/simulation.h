// The simulated instrument that stands in when no instrument answered: a sine on channel A and a
// cosine on channel B, placed, scaled and triggered by the current settings.
#pragma once
#include "instrument/acquisition_random.h"
#include "instrument/simulation_wave.h"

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

// The noise of the simulated signal, a uniform 0 or 1 for every sample of each channel. The bits
// are taken thirty at a time from one draw of the acquisition random source, which costs far
// less than a draw per sample.
class SimulationNoise {
public:
    uint32_t Next() {
        if (left_ == 0) {
            bits_ = AcquisitionRandom(1 << kBitsPerDraw);
            left_ = kBitsPerDraw;
        }
        const uint32_t bit = bits_ & 1;
        bits_ >>= 1;
        --left_;
        return bit;
    }

private:
    static constexpr int kBitsPerDraw = 30;
    uint32_t bits_ = 0;
    int left_ = 0;
};

// One simulated record of length code * 512 samples into both trace buffers, length words set.
// Returns 2, or 1 while a non-auto trigger mode finds no trigger, or 5 for a length code
// outside 1..63. Each sample draws its noise from one SimulationNoise, A before B.
uint16_t SimulatedData(uint16_t length_code);

} // namespace k740
