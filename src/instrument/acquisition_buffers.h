// Private buffers and counters of data retrieval. The transfer buffer, both trace buffers, the
// equivalent-time accumulators and the shielding accumulators are one allocation made at start-up.
#pragma once
#include <cstddef>
#include <cstdint>

#include "instrument/ets.h"
#include "instrument/instrument_state.h"

namespace k740 {

// Where channel B's block starts in the transfer buffer.
constexpr size_t kTransferChannelB = 32768;
// Equivalent-time accumulators: a full record plus a length word's worth.
constexpr size_t kEtsAccumulatorSize = 32770;

struct AcquisitionBufferBlock {
    uint8_t Transfer[kTransferBufferSize];
    uint8_t TraceA[kTraceCapacity];
    uint8_t TraceB[kTraceCapacity];
    uint8_t EtsAccumulator[2][kEtsAccumulatorSize];
    uint16_t ShieldAccumulator[2][kTraceCapacity];
};

// Points into the block; null before AllocateAcquisitionBuffers and after FreeAcquisitionBuffers.
extern uint8_t* TransferBuffer;
extern uint8_t* EtsAccumulatorA;
extern uint8_t* EtsAccumulatorB;
extern uint16_t* ShieldAccumulatorA;
extern uint16_t* ShieldAccumulatorB;

inline uint8_t* EtsAccumulator(int channel) {
    return channel == 0 ? EtsAccumulatorA : EtsAccumulatorB;
}
inline uint16_t* ShieldAccumulator(int channel) {
    return channel == 0 ? ShieldAccumulatorA : ShieldAccumulatorB;
}
inline uint8_t* TraceBuffer(int channel) {
    return channel == 0 ? TraceBufferA : TraceBufferB;
}

// Counters of data retrieval that live between Data calls.
struct AcquisitionCounters {
    uint8_t EtsSeen[2][kEtsSeenBytes] = {};
    uint16_t EtsSeenCount[2] = {};
    int32_t SpChangeCount[2] = {};
    int16_t WindowShrinkCountdown = kEtsWindowShrinkInterval;
    uint32_t LastLengthCode = 0;
    uint32_t TriggerWaitStart = 0; // centisecond of day the record was armed; 0 = not waiting
    bool RollFirstBlock = false;
    bool RollBelow[2] = {};
    bool RollAbove[2] = {};
    uint32_t RollPendingOffset = 0; // trace position of samples held back after a trigger
    uint32_t RollPendingCount = 0;
};
extern AcquisitionCounters Acquisition;

// The u16 length word at positions 0..1 of a trace buffer (roll mode and simulation).
void WriteTraceLengthWord(uint8_t* trace, uint16_t length);
uint16_t ReadTraceLengthWord(const uint8_t* trace);

} // namespace k740
