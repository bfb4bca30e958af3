// One step of a roll-mode recording: fetch the samples gathered since the last step, decimate,
// wait for the software trigger and keep to the recording's sample budget.
#pragma once
#include <cstdint>

namespace k740 {

// Largest number of new samples a roll block can carry: positions 2.. of a trace buffer.
constexpr uint32_t kRollBlockCapacity = 32766;

// cycle_state 0 starts a recording unless one runs, 4 stops it. Callers hold the lock.
// Returns 2 (samples delivered, count in both length words), 1 (recording, nothing new),
// 3 (waiting for the start condition) or 5 (no recording, or it has ended).
uint16_t RollStep(uint8_t cycle_state);

} // namespace k740
