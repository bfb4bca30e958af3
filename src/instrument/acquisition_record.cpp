// Post-processing of complete records in normal and HT mode.
#include "instrument/acquisition_record.h"

#include "instrument/acquisition_buffers.h"
#include "instrument/acquisition_registers.h"
#include "instrument/data.h"
#include "instrument/ets.h"
#include "instrument/shielding.h"
#include "wire/little_endian.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace k740 {

namespace {

constexpr uint8_t kMaxShieldingDepth = 8;

uint8_t ShieldingDepth() {
    return std::min(InstrumentState.ShieldingDepth, kMaxShieldingDepth);
}

// 0 marks an unsampled position in the accumulators, so a delivered sample is never 0.
inline uint8_t NotZero(uint8_t v) {
    // Adds 1 only when v is 0: 0 becomes 1, 1 stays 1 and 255 stays 255, so nothing overflows.
    return static_cast<uint8_t>(v + (v == 0));
}

// Stops the sample clock (the shadow keeps the time-base code) and prepares the bulk read.
void StopSequence() {
    WriteRegister(TimebaseReg, 0);
    // Every bit change below is flushed to its slot before the next one, so the slots pass through
    // these states in exactly this order.
    SetSlotBits(AcqControlReg, 0x40);
    ClearSlotBits(AcqControlReg, 0x80);
    ClearSlotBits(LengthReg, 0x40);
    SetSlotBits(LengthReg, 0x80);
    SetSlotBits(AcqControlReg, 0x80);
    SelectRegister(LengthReg);
}

// A grounded channel shows a flat line at the mean of its record.
void ApplyGround(size_t length) {
    for (int ch = 0; ch < 2; ++ch) {
        // Skips ungrounded channels and an empty record, which would otherwise divide by zero.
        if (InstrumentState.Ground[ch] == 0 || length == 0) {
            continue;
        }
        uint8_t* trace = TraceBuffer(ch);
        uint32_t sum = 0;
        for (size_t i = 0; i < length; ++i) {
            sum += trace[i];
        }
        // Fills the trace with the truncated mean: samples 10, 11 and 12 sum to 33 and become 11,
        // 11, 11.
        std::memset(trace, static_cast<int>(sum / length), length);
    }
}

void RestartEtsChannel(int ch) {
    InstrumentState.EtsRestart[ch] = false;
    std::memset(EtsAccumulator(ch), 0, kEtsAccumulatorSize);
    std::memset(Acquisition.EtsSeen[ch], 0, kEtsSeenBytes);
    Acquisition.EtsSeenCount[ch] = 0;
}

void AccumulateEts(size_t length, uint8_t factor, uint8_t phase) {
    InstrumentStateRecord& s = InstrumentState;
    bool is_new[2];
    for (int ch = 0; ch < 2; ++ch) {
        // Restarts requested by the previous record take effect here, before this record's phase
        // is marked.
        if (s.EtsRestart[ch]) {
            RestartEtsChannel(ch);
        }
    }
    for (int ch = 0; ch < 2; ++ch) {
        // is_new is true only when this phase had not yet been marked for the channel.
        is_new[ch] = EtsMarkPhaseSeen(Acquisition.EtsSeen[ch], Acquisition.EtsSeenCount[ch], phase);
        if (is_new[ch]) {
            // EtsFill is the truncated percentage of the factor's phases seen so far: 3 phases
            // with factor 8 give 37.
            ScopeStatus.EtsFill[ch] =
                static_cast<uint8_t>(Acquisition.EtsSeenCount[ch] * 100 / factor);
        }
    }
    if (!s.ShapePrediction) {
        // Without shape prediction, every record goes straight into the accumulators at positions
        // phase, phase + factor, and so on, and nothing is measured.
        RetrieveRecord(length, EtsAccumulatorA, EtsAccumulatorB, phase, factor, false);
        return;
    }
    // A phase seen before lands in the trace, so its shape can be compared with the last one.
    RetrieveRecord(length, is_new[0] ? EtsAccumulatorA : TraceBufferA,
                   is_new[1] ? EtsAccumulatorB : TraceBufferB, phase, factor, true);
    for (int ch = 0; ch < 2; ++ch) {
        if (is_new[ch]) {
            continue;
        }
        // A channel counts as changed when its mean absolute change exceeds SpThreshold.
        const bool changed = s.SpThreshold < s.ShapeChange[ch];
        if (changed) {
            // The count is compared before it is incremented, so with SpPatience 3 the restart is
            // flagged on the fifth changed record in a row; it runs at the start of the next call.
            if (Acquisition.SpChangeCount[ch]++ > s.SpPatience) {
                s.EtsRestart[ch] = true;
                Acquisition.SpChangeCount[ch] = 0;
            }
        } else {
            Acquisition.SpChangeCount[ch] = 0;
        }
        EtsMergePhase(EtsAccumulator(ch), TraceBuffer(ch), length, phase, factor, changed);
    }
}

void ReconstructEts(size_t length) {
    InstrumentStateRecord& s = InstrumentState;
    // There is nothing to reconstruct when both accumulators report a first value of 0, the
    // unsampled mark, so both traces are blanked instead.
    if (EtsFirstValue(EtsAccumulatorA, length) == 0 &&
        EtsFirstValue(EtsAccumulatorB, length) == 0) {
        std::memset(TraceBufferA, 0, length);
        std::memset(TraceBufferB, 0, length);
        return;
    }
    uint32_t change[2];
    for (int ch = 0; ch < 2; ++ch) {
        EtsOutput out{TraceBuffer(ch), ShieldAccumulator(ch), s.Shielding[ch],
                      s.ShieldingRestart[ch], ShieldingDepth()};
        EtsReconstructChannel(EtsAccumulator(ch), length, out);
        change[ch] = out.change_sum;
    }
    // Each channel's restart flag was read by its reconstruction above; only now is it replaced
    // from that record's change sum, for use by the next record.
    for (int ch = 0; ch < 2; ++ch) {
        s.ShieldingRestart[ch] = ShieldingJumped(change[ch], length);
    }
}

void RetrieveRealTime(size_t length) {
    InstrumentStateRecord& s = InstrumentState;
    bool shielded[2];
    for (int ch = 0; ch < 2; ++ch) {
        shielded[ch] = s.Shielding[ch] && s.Ground[ch] == 0;
    }
    // A shielded channel's new samples land in its equivalent-time accumulator as scratch space.
    RetrieveRecord(length, shielded[0] ? EtsAccumulatorA : TraceBufferA,
                   shielded[1] ? EtsAccumulatorB : TraceBufferB, 0, 1, false);
    for (int ch = 0; ch < 2; ++ch) {
        if (!shielded[ch]) {
            continue;
        }
        // A pending restart is consumed here, and the record goes to ShieldingRestartRecord
        // instead of being averaged.
        if (s.ShieldingRestart[ch]) {
            s.ShieldingRestart[ch] = false;
            ShieldingRestartRecord(EtsAccumulator(ch), ShieldAccumulator(ch), TraceBuffer(ch),
                                   length, ShieldingDepth());
        } else {
            const uint32_t change =
                ShieldingAverageRecord(EtsAccumulator(ch), ShieldAccumulator(ch), TraceBuffer(ch),
                                       length, ShieldingDepth());
            // A large change flags a restart for this channel's next record.
            if (ShieldingJumped(change, length)) {
                s.ShieldingRestart[ch] = true;
            }
        }
    }
}

} // namespace

void RetrieveRecord(size_t length, uint8_t* dest_a, uint8_t* dest_b, size_t first, size_t step,
                    bool measure) {
    // Clamped to kTraceCapacity, so no copy loop runs past the trace arrays.
    length = std::min(length, kTraceCapacity);
    // The request header holds length, first position and step as u16 words at offsets 0, 2 and 4,
    // handed to RetrieveScopeData in the same buffer.
    PutU16(TransferBuffer, static_cast<uint16_t>(length));
    PutU16(TransferBuffer + 2, static_cast<uint16_t>(first));
    PutU16(TransferBuffer + 4, static_cast<uint16_t>(step));
    RetrieveScopeData(TransferBuffer);
    // A step of 0 fetches the record but copies nothing.
    if (step == 0) {
        return;
    }
    const uint8_t* a = TransferBuffer;
    const uint8_t* b = TransferBuffer + kTransferChannelB;
    if (step == 1 && !measure) {
        // The whole record: a straight pass the compiler can vectorise.
        for (size_t i = first; i < length; ++i) {
            dest_a[i] = NotZero(a[i]);
            dest_b[i] = NotZero(b[i]);
        }
        return;
    }
    uint32_t change_a = 0;
    uint32_t change_b = 0;
    for (size_t i = first; i < length; i += step) {
        const uint8_t va = NotZero(a[i]);
        const uint8_t vb = NotZero(b[i]);
        if (measure) {
            // Compares each new sample against the destination's old value before overwriting it.
            change_a += static_cast<uint32_t>(std::abs(va - dest_a[i]));
            change_b += static_cast<uint32_t>(std::abs(vb - dest_b[i]));
        }
        dest_a[i] = va;
        dest_b[i] = vb;
    }
    if (measure && length > first) {
        // Step times sum over span approximates the mean per copied position: length 1000, first 3
        // and step 10 copy 100 positions, and a sum of 500 gives 10 * 500 / 997 = 5.
        InstrumentState.ShapeChange[0] = static_cast<uint8_t>(step * change_a / (length - first));
        InstrumentState.ShapeChange[1] = static_cast<uint8_t>(step * change_b / (length - first));
    }
}

RecordOutcome ProcessNormalRecord() {
    InstrumentStateRecord& s = InstrumentState;
    RecordOutcome outcome;
    const uint8_t factor = s.EtsFactor;
    // Equivalent time applies only at time-base code 1 with a factor above 1.
    const bool ets = s.RegisterShadow[TimebaseReg] == 1 && factor > 1;
    if (ets) {
        const uint8_t raw = ReadRegister(PhaseReg);
        const int phase = EtsPhaseOfRecord(
            EtsWindow{s.EtsWindowLow, s.EtsWindowHigh, Acquisition.WindowShrinkCountdown}, raw,
            s.TriggerForced, factor);
        // A negative phase discards the record before the stop sequence runs, so nothing is read.
        if (phase < 0) {
            outcome.Discarded = true;
            return outcome;
        }
        outcome.Phase = static_cast<uint8_t>(phase);
    }
    // The low six bits of the length register count blocks: code 4 gives 4 * kBlockSamples
    // samples.
    const size_t length = (s.RegisterShadow[LengthReg] & 0x3F) * kBlockSamples;
    StopSequence();
    // While centring, the raw record goes into the accumulators, where RunAutoCenter reads it;
    // ETS, shielding and ground are all skipped.
    if (s.AutoCenterRunning) {
        RetrieveRecord(length, EtsAccumulatorA, EtsAccumulatorB, 0, 1, false);
        outcome.Result = kDataReady;
        return outcome;
    }
    if (ets) {
        AccumulateEts(length, factor, outcome.Phase);
        ReconstructEts(length);
    } else {
        RetrieveRealTime(length);
    }
    ApplyGround(length);
    outcome.Result = outcome.Phase;
    return outcome;
}

RecordOutcome ProcessHtRecord() {
    WriteRegister(TimebaseReg, 0);
    SetSlotBits(AcqControlReg, 0xC0);
    // The trigger register's top bit is set only for the pre-trigger read and is cleared
    // afterwards.
    SetSlotBits(TriggerReg, 0x80);
    ClearSlotBits(LengthReg, 0x40);
    RetrievePreTriggerData(TransferBuffer);
    // Copies a full kTraceCapacity from each channel's block, whatever the length register holds.
    std::memcpy(TraceBufferA, TransferBuffer, kTraceCapacity);
    std::memcpy(TraceBufferB, TransferBuffer + kTransferChannelB, kTraceCapacity);
    ClearSlotBits(TriggerReg, 0x80);
    return RecordOutcome{};
}

} // namespace k740
