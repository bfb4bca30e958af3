// Shielding: a running average over successive records, kept per record position in 16-bit
// accumulators with a power-of-two depth so that no division is needed per sample.
#pragma once
#include <cstddef>
#include <cstdint>

namespace k740 {

// A record whose samples move by more than this many counts on average restarts the average.
constexpr uint32_t kShieldingJumpPerSample = 10;

// Restarts the average at one position: the trace shows the sample as it is.
inline void ShieldingRestartAt(uint16_t& accumulator, uint8_t& trace, uint8_t sample,
                               uint8_t depth) {
    accumulator = static_cast<uint16_t>(sample << depth);
    trace = sample;
}

// One running-average step: accumulator - accumulator / 2^depth + sample, in 16 bits.
inline void ShieldingAverageAt(uint16_t& accumulator, uint8_t& trace, uint8_t sample,
                               uint8_t depth) {
    accumulator = static_cast<uint16_t>(accumulator - (accumulator >> depth) + sample);
    trace = static_cast<uint8_t>(accumulator >> depth);
}

// Restarts the average over a whole record.
void ShieldingRestartRecord(const uint8_t* samples, uint16_t* accumulator, uint8_t* trace,
                            size_t length, uint8_t depth);

// Averages a whole record into the trace. Returns the summed absolute difference between each
// new sample and the trace value it replaces.
uint32_t ShieldingAverageRecord(const uint8_t* samples, uint16_t* accumulator, uint8_t* trace,
                                size_t length, uint8_t depth);

// True when a record's summed change says the signal jumped and the average must restart.
inline bool ShieldingJumped(uint32_t change_sum, size_t length) {
    return length != 0 && change_sum / length > kShieldingJumpPerSample;
}

} // namespace k740
