// Shielding over whole records.
#include "instrument/shielding.h"

#include <cstdlib>

namespace k740 {

// Every position restarts from its own sample; depth must match the later averaging steps.
void ShieldingRestartRecord(const uint8_t* samples, uint16_t* accumulator, uint8_t* trace,
                            size_t length, uint8_t depth) {
    for (size_t i = 0; i < length; ++i) {
        ShieldingRestartAt(accumulator[i], trace[i], samples[i], depth);
    }
}

uint32_t ShieldingAverageRecord(const uint8_t* samples, uint16_t* accumulator, uint8_t* trace,
                                size_t length, uint8_t depth) {
    uint32_t change = 0;
    for (size_t i = 0; i < length; ++i) {
        // The change is taken before the trace is overwritten. ShieldingJumped uses the sum to
        // decide whether to restart.
        change += static_cast<uint32_t>(std::abs(samples[i] - trace[i]));
        ShieldingAverageAt(accumulator[i], trace[i], samples[i], depth);
    }
    return change;
}

} // namespace k740
