// The one buffer block of data retrieval and the counters kept between Data calls.
#include "instrument/acquisition_buffers.h"

#include "instrument/auto_center.h"
#include "wire/little_endian.h"

#include <memory>

namespace k740 {

// These alias arrays inside the single block that Block() owns; they stay null until
// AllocateAcquisitionBuffers runs.
uint8_t* TransferBuffer = nullptr;
uint8_t* EtsAccumulatorA = nullptr;
uint8_t* EtsAccumulatorB = nullptr;
uint16_t* ShieldAccumulatorA = nullptr;
uint16_t* ShieldAccumulatorB = nullptr;
AcquisitionCounters Acquisition;

namespace {

// The block is owned by this function-local static and reached only through this accessor.
std::unique_ptr<AcquisitionBufferBlock>& Block() {
    static std::unique_ptr<AcquisitionBufferBlock> block;
    return block;
}

// Aims every exported buffer pointer, the trace buffers included, at its array in block, or sets
// all of them to null when block is null.
void PointInto(AcquisitionBufferBlock* block) {
    TransferBuffer = block ? block->Transfer : nullptr;
    TraceBufferA = block ? block->TraceA : nullptr;
    TraceBufferB = block ? block->TraceB : nullptr;
    EtsAccumulatorA = block ? block->EtsAccumulator[0] : nullptr;
    EtsAccumulatorB = block ? block->EtsAccumulator[1] : nullptr;
    ShieldAccumulatorA = block ? block->ShieldAccumulator[0] : nullptr;
    ShieldAccumulatorB = block ? block->ShieldAccumulator[1] : nullptr;
}

} // namespace

// Assigning replaces any earlier block, which is freed only after the new one exists; the pointers
// are then re-aimed.
void AllocateAcquisitionBuffers() {
    // Value-initialised: every buffer starts zeroed.
    Block() = std::make_unique<AcquisitionBufferBlock>();
    PointInto(Block().get());
}

void FreeAcquisitionBuffers() {
    // Pointers go null before the block is released, so none is left aiming at freed memory.
    PointInto(nullptr);
    Block().reset();
}

void ResetAcquisitionState() {
    Acquisition = AcquisitionCounters{};
    ResetAutoCenterState();
}

void WriteTraceLengthWord(uint8_t* trace, uint16_t length) {
    PutU16(trace, length);
}

uint16_t ReadTraceLengthWord(const uint8_t* trace) {
    return GetU16(trace);
}

} // namespace k740
