// Equivalent-time phase window, phase bookkeeping and reconstruction.
#include "instrument/ets.h"

#include "instrument/acquisition_random.h"
#include "instrument/shielding.h"

#include <cstdlib>

namespace k740 {

int EtsPhaseOfRecord(EtsWindow window, uint8_t raw, bool forced, uint8_t factor) {
    int low = window.low;
    int high = window.high;
    int phase_raw = raw;
    // A raw value just outside the window widens it by one per record. For example, low 100 and
    // raw 95 make low 99, and that record is still discarded.
    if (phase_raw < low && low - phase_raw < kEtsWindowGrowReach) {
        --low;
    }
    if (phase_raw > high && phase_raw - high < kEtsWindowGrowReach) {
        ++high;
    }
    window.low = static_cast<uint8_t>(low);
    window.high = static_cast<uint8_t>(high);
    // A value still outside after widening is discarded, unless the record was forced.
    if ((phase_raw < low || phase_raw > high) && !forced) {
        return -1;
    }
    if (forced) {
        // A forced record's phase starts from low plus AcquisitionRandom(high - low).
        phase_raw = low + static_cast<int>(AcquisitionRandom(high - low));
    }
    // Each accepted record counts down. The record that finds the countdown at zero narrows the
    // window by one at each end and restarts the countdown.
    if (window.shrink_countdown-- == 0) {
        ++low;
        --high;
        window.low = static_cast<uint8_t>(low);
        window.high = static_cast<uint8_t>(high);
        window.shrink_countdown = kEtsWindowShrinkInterval;
    }
    // The width is kept at least 1 so that the division below is defined.
    int width = high - low;
    if (width < 1) {
        width = 1;
    }
    // The product is taken to 16 bits, as the phase arithmetic always has been: a raw value that
    // the narrowing just left outside the window lands on the last phase.
    int phase = (((phase_raw - low) * factor) & 0xFFFF) / width;
    // For example, low 100, high 120, raw 110 and factor 4 give 10*4/20 = 2. Raw 120 gives 4,
    // which is clamped to 3.
    if (phase > factor - 1) {
        phase = factor - 1;
    }
    return phase;
}

bool EtsMarkPhaseSeen(uint8_t* seen_bits, uint16_t& seen_count, uint8_t phase) {
    // For example, phase 13 sets bit 5 of byte 1. The modulo keeps the byte index within the 25
    // bytes.
    const uint8_t mask = static_cast<uint8_t>(1u << (phase & 7));
    uint8_t& byte = seen_bits[(phase >> 3) % kEtsSeenBytes];
    if (byte & mask) {
        return false;
    }
    byte |= mask;
    ++seen_count;
    return true;
}

void EtsMergePhase(uint8_t* accumulator, const uint8_t* trace, size_t length, uint8_t phase,
                   uint8_t factor, bool shape_changed) {
    // With a zero factor the loop below would never advance.
    if (factor == 0) {
        return;
    }
    for (size_t i = phase; i < length; i += factor) {
        accumulator[i] =
            shape_changed ? static_cast<uint8_t>((accumulator[i] + trace[i]) >> 1) : trace[i];
    }
}

uint8_t EtsFirstValue(const uint8_t* accumulator, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        if (accumulator[i] != 0) {
            return accumulator[i];
        }
    }
    return 0;
}

void EtsOutput::Store(size_t position, uint8_t value) {
    // Without shielding, the value replaces the trace. After a shielding restart it goes to
    // ShieldingRestartAt. Otherwise it is averaged, and its change from the trace is added to
    // change_sum.
    if (!shielding) {
        trace[position] = value;
    } else if (shielding_restart) {
        ShieldingRestartAt(shield_accumulator[position], trace[position], value, depth);
    } else {
        change_sum += static_cast<uint32_t>(std::abs(value - trace[position]));
        ShieldingAverageAt(shield_accumulator[position], trace[position], value, depth);
    }
}

void EtsReconstructChannel(uint8_t* accumulator, size_t length, EtsOutput& out) {
    // Positions before the first sample take this value. When accumulator[0] is zero, the first
    // segment runs from v to the same v and stays flat.
    uint8_t v = EtsFirstValue(accumulator, length);
    size_t i = 0;
    while (i < length) {
        if (accumulator[i] != 0) {
            v = accumulator[i];
            out.Store(i, v);
        }
        size_t j = i + 1;
        while (j < length && accumulator[j] == 0) {
            ++j;
        }
        if (j >= length) {
            // With no later sample, the last position takes the current value, so the tail stays
            // flat.
            j = length - 1;
            accumulator[j] = v;
        }
        // Happens only when i is already the last position.
        if (j <= i) {
            break;
        }
        const uint8_t w = accumulator[j];
        const int n = static_cast<int>(j - i);
        // 8.8 fixed point; the 16-bit wrap of the step cancels out because every point of the
        // line lies between v and w.
        const uint16_t step = static_cast<uint16_t>(((w - v) * 256) / n);
        // For example, v 100 at i=2 and w 140 at j=6 give n 4 and step 2560, so positions 2 to 5
        // get 110, 120, 130 and 140.
        uint16_t a = static_cast<uint16_t>(v * 256);
        if (!out.shielding) {
            for (size_t k = i; k < j; ++k) {
                a = static_cast<uint16_t>(a + step);
                out.trace[k] = static_cast<uint8_t>(a >> 8);
            }
        } else {
            for (size_t k = i; k < j; ++k) {
                a = static_cast<uint16_t>(a + step);
                out.Store(k, static_cast<uint8_t>(a >> 8));
            }
        }
        // The next segment starts at j, whose sampled value is stored at the top of the loop.
        i = j;
    }
}

} // namespace k740
