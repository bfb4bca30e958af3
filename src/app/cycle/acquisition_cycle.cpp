// The idle-time acquisition step.
#include "app/cycle/acquisition_cycle.h"

#include "app/cycle/cycle_flags.h"
#include "instrument/data.h"
#include "instrument/instrument_operations.h"
#include "instrument/instrument_state.h"
#include "wire/little_endian.h"

namespace k740 {

namespace {
constexpr int kTriggerModeNormal = 1;
constexpr int kTriggerModeSingle = 2;
constexpr int kLedRecord = 6;
constexpr int kLedWaiting = 8;
constexpr int kLedTriggered = 9;
} // namespace

// The outputs exist only for this call; the cycle reads nothing but the returned status.
uint16_t InstrumentRecords::Data(uint16_t lengthCode, uint8_t cycleState) {
    DataOutputs outputs;
    return k740::Data(lengthCode, cycleState, outputs);
}

AcquisitionCycle::AcquisitionCycle(TDisplay& display, const CycleLinks& links)
    : display_(display), links_(links) {}

void AcquisitionCycle::SetAcquisitionEnabled(bool on) {
    enabled_ = on;
    // The next Data call then gets cycleState 0, the same value it gets after a delivered record.
    lastStatus_ = 0;
}

bool AcquisitionCycle::Step(bool displayChanged) {
    bool discard = false;
    bool fresh = false;
    // Block count passed to Data; the FFT's record length below is this times 512, so 4 blocks
    // give 2048 samples.
    int lengthCode = display_.BlocksToRead();
    // Only a block this very call delivered or discarded goes to the roll view: a pass without
    // a Data call (Hold, a busy FFT) must not append the last block a second time.
    bool rollBlock = false;
    if (enabled_) {
        // Status the previous step ended with, already reset to 0 by ActOnStatus after statuses 2,
        // 5 and 9; only the single-mode check below uses it.
        const int before = lastStatus_;
        if (!FftBusy && !HoldActive) {
            // The state the previous step ended in goes back in as cycleState, so Data is told
            // where the last call left off.
            lastStatus_ = links_.records.Data(static_cast<uint16_t>(lengthCode),
                                              static_cast<uint8_t>(lastStatus_));
            fresh = lastStatus_ != kDataInProgress && lastStatus_ != kDataWaiting &&
                    lastStatus_ != kDataNotInitialised && lastStatus_ != kDataPortLent;
            rollBlock = lastStatus_ == kDataReady || lastStatus_ == kDataNoData;
        }
        // A single record has been taken: the start button may arm the next one.
        if ((before == 0 || before == 3) && links_.trigger.TriggerMode() == kTriggerModeSingle &&
            links_.trigger.StartButtonState() == 0 && (lastStatus_ == 1 || lastStatus_ == 2)) {
            links_.trigger.SetStartButtonState(1);
        }
    }
    // Runs even when Data did not run; it may rewrite lastStatus_ to 0 and set discard, and the
    // roll and display code below both read those.
    ActOnStatus(discard);

    // Checked on every step, acquisition on or off, until the instrument reports auto-centring
    // finished; then the final ranges go to the vertical panel and the start button is re-armed.
    if (autoCentrePending_) {
        const ScopeStatusBlock status = GetScopeStatus();
        if (status.AutoCenterRunning == 0) {
            links_.vertical.AutoCentreDone(status.Range[0], status.Range[1]);
            links_.trigger.SetStartButtonState(1);
            autoCentrePending_ = false;
        }
    }

    if (RollModeActive) {
        if (rollBlock && TraceBufferA != nullptr && TraceBufferB != nullptr) {
            // The first two bytes of each trace buffer hold the sample count, and the samples
            // follow them; a discarded block is appended with count 0 and marked lost.
            const int count = discard ? 0 : GetU16(TraceBufferA);
            links_.roll.RollAppend(TraceBufferA + 2, TraceBufferB + 2, count, discard);
        } else {
            links_.roll.RollIdle();
        }
        // Roll mode skips the display hand-over and the FFT entirely.
        return fresh;
    }
    if (fresh || displayChanged) {
        display_.SetData(TraceBufferA, TraceBufferB, 0, 0, lastStatus_, discard);
    }
    // A busy FFT library is asked again until it has drawn the record.
    if (lastStatus_ == 0 && (fresh || displayChanged || FftBusy)) {
        links_.trigger.ResetSecondLed();
        const int32_t ranges[2] = {InstrumentState.Range[0], InstrumentState.Range[1]};
        const int32_t probes[2] = {links_.vertical.ProbeIndex(0), links_.vertical.ProbeIndex(1)};
        FftBusy = links_.fft.Redraw(SampleCopy(), TimeBaseIndex, display_.CursorPos(CursorV1),
                                    display_.CursorPos(CursorV2), display_.Zoom(),
                                    display_.ScrollOffset(), ranges, TraceBufferA, TraceBufferB,
                                    probes, lengthCode * 512) != 0;
    }
    return fresh;
}

void AcquisitionCycle::ActOnStatus(bool& discard) {
    // Statuses 2, 5 and 9 are consumed here by resetting lastStatus_ to 0, so each is acted on
    // once; 1, 3, 10 and 11 stay and go back into the next Data call.
    switch (lastStatus_) {
    case 0:
        // Nothing ran (Hold, FFT busy, acquisition off): the LED keeps its state.
        break;
    case 2:
        ++recordsTaken_;
        display_.NoteRecordAcquired();
        links_.trigger.SetStatusLed(kLedRecord);
        // Automatic setup runs only outside roll mode and when the trigger switch is not in normal
        // mode.
        if (!RollModeActive && links_.trigger.TriggerMode() != kTriggerModeNormal &&
            links_.setup.AutoSetupOn()) {
            links_.setup.RunSetupAction();
        }
        lastStatus_ = 0;
        break;
    case 5:
        links_.trigger.SetStatusLed(kLedWaiting);
        // The display gets this block flagged as discarded, and roll mode appends it as lost with
        // no samples.
        discard = true;
        lastStatus_ = 0;
        break;
    case 1:
        links_.trigger.SetStatusLed(kLedTriggered);
        break;
    case 3:
        links_.trigger.SetStatusLed(kLedWaiting);
        break;
    case 9:
        links_.remote.ShowChatText();
        lastStatus_ = 0;
        break;
    case 11:
        links_.remote.SetBusyPointer(false);
        break;
    case 10:
        links_.remote.SetBusyPointer(true);
        break;
    default:
        links_.trigger.SetStatusLed(kLedRecord);
        break;
    }
}

} // namespace k740
