// Roll-mode recording steps. Samples land at trace positions 2.. behind the u16 length word.
#include "instrument/roll_step.h"

#include "instrument/acquisition_arm.h"
#include "instrument/acquisition_buffers.h"
#include "instrument/acquisition_trigger.h"
#include "instrument/data.h"
#include "instrument/instrument_operations.h"
#include "instrument/register_access.h"
#include "wire/little_endian.h"

#include <algorithm>
#include <cstring>

namespace k740 {

namespace {

// Trace buffers and each channel's part of the transfer buffer begin with the u16 length word, so
// samples start at offset 2.
constexpr size_t kFirstSample = 2;
// The first byte of channel B's part of the transfer buffer is read as the overrun flag; B's
// samples start two bytes after it.
constexpr size_t kOverrunFlag = kTransferChannelB;

// Both traces always carry the same count. It is cut to 16 bits, which holds because counts here
// never exceed kRollBlockCapacity.
void SetLengthWords(uint32_t count) {
    WriteTraceLengthWord(TraceBufferA, static_cast<uint16_t>(count));
    WriteTraceLengthWord(TraceBufferB, static_cast<uint16_t>(count));
}

// In trigger modes other than auto a recording has a budget of samples; the block that uses it
// up is cut short and ends the recording (the next step reports 5).
uint32_t ApplySampleBudget(uint32_t count) {
    InstrumentStateRecord& s = InstrumentState;
    if (s.TriggerMode == 0) {
        return count;
    }
    // Example: RollSamplesLeft 100 and count 250 give count 100 and RollSamplesLeft 0. The
    // recording stops and is marked invalid, so the next RollStep finds RollRunning false.
    if (s.RollSamplesLeft < count) {
        count = s.RollSamplesLeft;
        s.RollRunning = false;
        s.DataInvalid = true;
    }
    s.RollSamplesLeft -= count;
    return count;
}

// A sample equal to the level changes neither flag, so the last strict side is kept across runs of
// equal samples.
void UpdateSides(const uint8_t sample[2], const SoftwareTriggerSettings& trigger) {
    for (int ch = 0; ch < 2; ++ch) {
        if (sample[ch] < trigger.Level[ch]) {
            Acquisition.RollBelow[ch] = true;
            Acquisition.RollAbove[ch] = false;
        } else if (sample[ch] > trigger.Level[ch]) {
            Acquisition.RollAbove[ch] = true;
            Acquisition.RollBelow[ch] = false;
        }
    }
}

// Copies the remembered sides for SoftwareTriggerHolds.
TriggerSides CurrentSides() {
    TriggerSides sides;
    for (int ch = 0; ch < 2; ++ch) {
        sides.Below[ch] = Acquisition.RollBelow[ch];
        sides.Above[ch] = Acquisition.RollAbove[ch];
    }
    return sides;
}

// Copies the block's new samples to positions 2.., keeping every RollDecimation-th one when
// decimating. Returns the number kept.
uint32_t CopyRollBlock() {
    InstrumentStateRecord& s = InstrumentState;
    // n comes from the block's length word. It is clamped to kRollBlockCapacity so that positions
    // 2..n+1 stay inside the trace buffers.
    const uint32_t n =
        std::min<uint32_t>(static_cast<uint32_t>(GetU16(TransferBuffer)), kRollBlockCapacity);
    const uint8_t* a = TransferBuffer + kFirstSample;
    const uint8_t* b = TransferBuffer + kTransferChannelB + kFirstSample;
    if (!s.RollDecimating) {
        std::memcpy(TraceBufferA + kFirstSample, a, n);
        std::memcpy(TraceBufferB + kFirstSample, b, n);
        return n;
    }
    // RollDecimation 5 gives reload 4: one sample is kept, then four are skipped.
    // RollDecimationCount carries over between blocks, so the pattern runs on across block edges.
    // A decimation of 0 keeps every sample.
    const uint32_t reload = s.RollDecimation > 0 ? s.RollDecimation - 1 : 0;
    uint32_t kept = 0;
    for (uint32_t i = 0; i < n; ++i) {
        if (s.RollDecimationCount == 0) {
            TraceBufferA[kFirstSample + kept] = a[i];
            TraceBufferB[kFirstSample + kept] = b[i];
            ++kept;
            s.RollDecimationCount = reload;
        } else {
            --s.RollDecimationCount;
        }
    }
    return kept;
}

// Scans the kept samples for the start condition. On a trigger the samples before it are
// reported (status 3) and the rest is held back for the next step.
uint16_t WaitForSoftwareTrigger(uint32_t kept) {
    // The sides checked at each sample come from the samples before it. UpdateSides runs only
    // after a sample fails, so the triggering sample does not update them.
    const SoftwareTriggerSettings trigger = CurrentSoftwareTrigger();
    for (size_t k = kFirstSample; k < kFirstSample + kept; ++k) {
        const uint8_t sample[2] = {TraceBufferA[k], TraceBufferB[k]};
        if (SoftwareTriggerHolds(trigger, CurrentSides(), sample)) {
            // Example: kept 10 and a trigger at k 6 report 4 samples now. Offset 6 and count 6
            // hold back positions 6..11 for the next step. The offset is always at least 2, so a
            // nonzero RollPendingOffset marks pending samples.
            SetLengthWords(static_cast<uint32_t>(k - kFirstSample));
            Acquisition.RollPendingOffset = static_cast<uint32_t>(k);
            Acquisition.RollPendingCount = static_cast<uint32_t>(kept + kFirstSample - k);
            InstrumentState.RollStarted = true;
            return kDataWaiting;
        }
        UpdateSides(sample, trigger);
    }
    return kDataWaiting;
}

// Runs with RollStarted already set, so the sample budget applies. The full pending count is moved
// down to position 2, but the length words carry the budgeted count.
uint16_t DeliverPending() {
    const uint32_t offset = Acquisition.RollPendingOffset;
    const uint32_t count = ApplySampleBudget(Acquisition.RollPendingCount);
    std::memmove(TraceBufferA + kFirstSample, TraceBufferA + offset, Acquisition.RollPendingCount);
    std::memmove(TraceBufferB + kFirstSample, TraceBufferB + offset, Acquisition.RollPendingCount);
    Acquisition.RollPendingOffset = 0;
    Acquisition.RollPendingCount = 0;
    SetLengthWords(count);
    return kDataReady;
}

} // namespace

uint16_t RollStep(uint8_t cycle_state) {
    InstrumentStateRecord& s = InstrumentState;
    // A start request restarts everything only when no recording runs. A start request during a
    // recording just keeps it running.
    if (cycle_state == kDataStart) {
        if (!s.RollRunning) {
            Rearm();
            Acquisition.RollFirstBlock = true;
            // Samples held back from an earlier recording are not part of this one.
            Acquisition.RollPendingOffset = 0;
            Acquisition.RollPendingCount = 0;
            // Reloads RollSamplesLeft from the time length and time base. Otherwise a budget that
            // an earlier recording used up would end this one at once.
            RecomputeRollSamples();
            s.RollStarted = false;
        }
        s.RollRunning = true;
    } else if (cycle_state == kDataStopRoll) {
        s.RollRunning = false;
    }
    if (!s.RollRunning) {
        return kDataNoData;
    }
    // The budget is used up: the recording ends here and the invalid mark set when it ran out is
    // cleared.
    if (s.TriggerMode != 0 && s.RollSamplesLeft == 0) {
        s.DataInvalid = false;
        s.RollRunning = false;
        return kDataNoData;
    }
    // Auto trigger mode has no start condition, so samples count from the first block on.
    if (s.TriggerMode == 0) {
        s.RollStarted = true;
    }
    // A trigger in the previous step left samples behind. They are delivered before any new block
    // is fetched, so this step does not touch the port.
    if (Acquisition.RollPendingOffset != 0) {
        return DeliverPending();
    }

    SelectRegister(LengthReg);
    RetrieveRollModeData(TransferBuffer);
    s.DataInvalid = TransferBuffer[kOverrunFlag] != 0;
    // kept can be 0 when the block is empty or decimation skips all of it.
    uint32_t kept = CopyRollBlock();
    SetLengthWords(kept);
    if (kept == 0) {
        return s.RollStarted ? kDataInProgress : kDataWaiting;
    }
    const SoftwareTriggerSettings trigger = CurrentSoftwareTrigger();
    // The sides start from the first sample of the recording. A sample equal to the level sets
    // neither side, so a trigger needs a strict crossing first.
    if (Acquisition.RollFirstBlock) {
        for (int ch = 0; ch < 2; ++ch) {
            const uint8_t first = TraceBuffer(ch)[kFirstSample];
            Acquisition.RollAbove[ch] = first > trigger.Level[ch];
            Acquisition.RollBelow[ch] = first < trigger.Level[ch];
        }
        Acquisition.RollFirstBlock = false;
    }
    if (!s.RollStarted) {
        return WaitForSoftwareTrigger(kept);
    }
    // After the start, the sides still follow every delivered sample. The budget can cut this
    // block short and end the recording.
    kept = ApplySampleBudget(kept);
    SetLengthWords(kept);
    for (size_t k = kFirstSample; k < kFirstSample + kept; ++k) {
        const uint8_t sample[2] = {TraceBufferA[k], TraceBufferB[k]};
        UpdateSides(sample, trigger);
    }
    return kDataReady;
}

} // namespace k740
