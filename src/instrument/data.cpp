// The Data state machine: dispatch, the poll with the trigger-mode latches, and handing complete
// records to post-processing.
#include "instrument/data.h"

#include "instrument/acquisition_arm.h"
#include "instrument/acquisition_buffers.h"
#include "instrument/acquisition_record.h"
#include "instrument/auto_center.h"
#include "instrument/instrument_state.h"
#include "instrument/register_access.h"
#include "instrument/roll_step.h"
#include "instrument/simulation.h"

namespace k740 {

namespace {

constexpr uint8_t kStatusRunning = 0x80;
constexpr uint8_t kStatusTriggered = 0x40;

RemoteDataHandler& RemoteHandler() {
    // A function-local static, so InstallRemoteDataHandler replaces it for every later Data call.
    // While it is null, remote Data returns status 5.
    static RemoteDataHandler handler = nullptr;
    return handler;
}

uint16_t DeliverCompleteRecord(DataOutputs& out) {
    InstrumentStateRecord& s = InstrumentState;
    // Clears the single, manual and forced latches, so the next record must be armed or forced
    // anew.
    Acquisition.TriggerWaitStart = 0;
    s.ManualDone = false;
    s.SingleArmed = false;
    s.SingleDone = false;
    s.ForcedDone = false;
    const RecordOutcome outcome = s.HardwareMode == 1 ? ProcessHtRecord() : ProcessNormalRecord();
    out.ResultByte = outcome.Result;
    // A discarded record still reports its ResultByte but leaves Phase unchanged.
    if (outcome.Discarded) {
        return kDataNoData;
    }
    out.Phase = outcome.Phase;
    // Only a record that was not forced counts as a real trigger.
    if (!s.TriggerForced) {
        s.RealTriggerSeen = true;
    }
    return kDataReady;
}

uint16_t Poll(DataOutputs& out) {
    InstrumentStateRecord& s = InstrumentState;
    switch (s.TriggerMode) {
    case 2: // single: one record per StartSingleTrigger
        // Single mode waits until SingleArmed is set. The first poll after that rearms once; later
        // polls only read the status.
        if (!s.SingleArmed && !s.SingleDone) {
            return kDataWaiting;
        }
        if (!s.SingleDone) {
            Rearm();
            s.SingleDone = true;
        }
        break;
    case 3: // manual: one forced record per StartManualTrigger
        // In manual mode, the poll that forces the record still returns waiting. The status is
        // read from the next poll on.
        if (!s.ManualDone) {
            if (s.ManualPending) {
                Rearm();
                ForceTrigger();
                s.ManualPending = false;
                s.ManualDone = true;
            }
            return kDataWaiting;
        }
        break;
    case 4: // forced: every record is forced
        // Forced mode forces one trigger per record, because DeliverCompleteRecord clears
        // ForcedDone.
        if (!s.ForcedDone) {
            Rearm();
            ForceTrigger();
            s.ForcedDone = true;
        }
        break;
    default:
        break;
    }
    // A clear running bit means the record is complete and is fetched now.
    if (!(ReadRegister(StatusReg) & kStatusRunning)) {
        return DeliverCompleteRecord(out);
    }
    // An expired auto-trigger wait forces the record. The status read afterwards still tells
    // triggered from waiting.
    if (AutoTriggerExpired()) {
        ForceTrigger();
    }
    return (ReadRegister(StatusReg) & kStatusTriggered) ? kDataInProgress : kDataWaiting;
}

uint16_t RecordStep(uint16_t length_code, uint8_t cycle_state, DataOutputs& out) {
    InstrumentStateRecord& s = InstrumentState;
    if (length_code < 1 || length_code > kMaxLengthCode) {
        return kDataNoData;
    }
    // Any new length counts as a settings change, for example going from 8 to 16 blocks.
    if (length_code != Acquisition.LastLengthCode) {
        s.SettingsChanged = true;
        Acquisition.LastLengthCode = length_code;
    }
    // After a settings change, the start restarts equivalent-time and shielding accumulation for
    // both channels, so samples taken under the old settings are not mixed in.
    if (cycle_state == kDataStart) {
        Rearm();
        StartTriggerWait();
        if (s.SettingsChanged) {
            s.EtsRestart[0] = s.EtsRestart[1] = true;
            s.ShieldingRestart[0] = s.ShieldingRestart[1] = true;
            s.SettingsChanged = false;
        }
        return Poll(out);
    }
    // A record begun under other settings is refused, and the caller starts again with cycle state
    // 0.
    if (s.SettingsChanged) {
        return kDataNoData;
    }
    return Poll(out);
}

} // namespace

void InstallRemoteDataHandler(RemoteDataHandler handler) {
    RemoteHandler() = handler;
}

uint16_t Data(uint16_t length_code, uint8_t cycle_state, DataOutputs& out) {
    InstrumentStateRecord& s = InstrumentState;
    // Written before every return, so even a refused call reports the interleave factor.
    out.InterleaveFactor = s.EtsFactor;
    if (s.Remote) {
        return RemoteHandler() ? RemoteHandler()(length_code, cycle_state, out) : kDataNoData;
    }
    if (!s.HardwareInitialised) {
        return kDataNotInitialised;
    }
    if (s.PortLent) {
        return kDataPortLent;
    }
    if (s.NoHardware) {
        return SimulatedData(length_code);
    }
    // Set by SetHardwareMode. One call reports no data and stops a roll recording, and the next
    // call starts normally.
    if (s.DataInvalid) {
        s.RollRunning = false;
        s.DataInvalid = false;
        return kDataNoData;
    }
    InstrumentLockGuard lock;
    // Auto centring runs only in mode 0 at a record start, under the lock. A running sequence
    // continues on later starts unless InsideAutoCenter is set.
    if (s.HardwareMode == 0 && cycle_state == kDataStart &&
        (s.AutoCenterRequest || (s.AutoCenterRunning && !s.InsideAutoCenter))) {
        s.AutoCenterRequest = false;
        RunAutoCenter();
    }
    // Mode 2 goes through RollStep. Modes 0 and 1 use the record steps.
    if (s.HardwareMode == 2) {
        return RollStep(cycle_state);
    }
    return RecordStep(length_code, cycle_state, out);
}

} // namespace k740
