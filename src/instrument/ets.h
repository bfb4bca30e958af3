// Equivalent-time sampling: placing a record's measured trigger phase in the accepted window,
// bookkeeping of the phases seen, and rebuilding a full trace from the interleaved samples in
// 8.8 fixed point.
#pragma once
#include <cstddef>
#include <cstdint>

namespace k740 {

// Accepted records between two narrowings of the phase window.
constexpr int16_t kEtsWindowShrinkInterval = 500;
// A phase this close outside the window widens it by one.
constexpr int kEtsWindowGrowReach = 10;
// Bytes of the seen-phase bit set (200 phases).
constexpr size_t kEtsSeenBytes = 25;

// The phase window and the countdown to its next narrowing.
struct EtsWindow {
    uint8_t& low;
    uint8_t& high;
    int16_t& shrink_countdown;
};

// Turns the raw phase register value of one record into an interleave phase 0..factor-1, moving
// the window as it goes. Returns -1 when the record falls outside the window and was not forced,
// so it must be discarded. A forced record has no meaningful phase and gets a random one.
int EtsPhaseOfRecord(EtsWindow window, uint8_t raw, bool forced, uint8_t factor);

// Marks a phase as seen; true when it had not been seen since the last restart.
bool EtsMarkPhaseSeen(uint8_t* seen_bits, uint16_t& seen_count, uint8_t phase);

// Shape prediction for a channel whose phase was seen before and whose new samples landed in
// the trace: the accumulator positions phase, phase + factor, ... take the trace values, or
// when the shape changed, the mean of old and new.
void EtsMergePhase(uint8_t* accumulator, const uint8_t* trace, size_t length, uint8_t phase,
                   uint8_t factor, bool shape_changed);

// First nonzero (sampled) accumulator value below length, 0 when nothing was sampled.
uint8_t EtsFirstValue(const uint8_t* accumulator, size_t length);

// Where the rebuilt samples go: straight into the trace, or through the shielding average.
struct EtsOutput {
    uint8_t* trace;
    uint16_t* shield_accumulator; // used only with shielding
    bool shielding;
    bool shielding_restart;
    uint8_t depth;
    uint32_t change_sum = 0; // summed |new - old trace| of averaged positions

    void Store(size_t position, uint8_t value);
};

// Rebuilds positions 0..length-1 of one channel: the first sampled value before the first
// sampled position, straight lines between sampled positions, the last value to the end. The
// last position of the accumulator is marked sampled with that last value.
void EtsReconstructChannel(uint8_t* accumulator, size_t length, EtsOutput& out);

} // namespace k740
