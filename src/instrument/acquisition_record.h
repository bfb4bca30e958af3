// Fetching and post-processing a complete record: the stop sequence, retrieval, equivalent-time
// accumulation and reconstruction, shielding and ground, and the HT-mode record.
#pragma once
#include <cstddef>
#include <cstdint>

namespace k740 {

struct RecordOutcome {
    bool Discarded = false; // the phase fell outside the window: nothing was fetched
    uint8_t Result = 0;     // processing result: the phase, 2 while centring, 0 in HT mode
    uint8_t Phase = 0;
};

// Hardware mode 0. Callers hold the lock.
RecordOutcome ProcessNormalRecord();
// Hardware mode 1 (pre-trigger record). Callers hold the lock.
RecordOutcome ProcessHtRecord();

// Bulk-reads a normal record and copies positions first, first + step, ... below length of
// channel A to dest_a and of channel B to dest_b, turning 0 into 1. With measure, ShapeChange
// of each channel becomes the mean absolute change against what the destinations held.
void RetrieveRecord(size_t length, uint8_t* dest_a, uint8_t* dest_b, size_t first, size_t step,
                    bool measure);

} // namespace k740
