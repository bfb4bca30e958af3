// Re-arm and force sequences on slots 12 and 13, and the auto-trigger time-out.
#include "instrument/acquisition_arm.h"

#include "instrument/acquisition_buffers.h"
#include "instrument/acquisition_registers.h"
#include "instrument/instrument_operations.h"
#include "instrument/register_access.h"
#include "platform/clock.h"

namespace k740 {

namespace {

constexpr uint8_t kAcqStop = 0x20;
constexpr uint8_t kAcqStart = 0xA0;
constexpr uint8_t kLengthMask = 0x3F;
constexpr uint8_t kLengthArm = 0x40;
constexpr uint8_t kLengthForce = 0x80;
// After real triggers, auto mode waits this long before forcing one at the faster time bases.
constexpr uint32_t kRealTriggerPatience = 100;
constexpr uint8_t kFirstSlowTimeBase = 16;

} // namespace

void Rearm() {
    InstrumentStateRecord& s = InstrumentState;
    s.TriggerForced = false;
    InstrumentLockGuard lock;
    if (s.HardwareMode == 2) {
        if (s.TriggerMode == 2 || s.TriggerMode == 3) {
            // StartSingleTrigger and StartManualTrigger start the recording.
            SetSlot(AcqControlReg, kAcqStop);
        } else {
            RollRearm();
        }
        return;
    }
    const uint32_t blocks =
        s.HardwareMode == 0 ? Acquisition.LastLengthCode : (s.HtDataLength >> 9);
    s.RegisterShadow[LengthReg] =
        static_cast<uint8_t>((s.RegisterShadow[LengthReg] & 0xC0) | (blocks & kLengthMask));
    SetSlot(AcqControlReg, kAcqStop);
    FlushRegister(TimebaseReg);
    SetSlotBits(LengthReg, kLengthArm);
    ClearSlotBits(LengthReg, kLengthForce);
    SetSlot(AcqControlReg, kAcqStart);
}

void ForceTrigger() {
    InstrumentStateRecord& s = InstrumentState;
    if (!s.HardwareInitialised || s.PortLent) {
        return;
    }
    InstrumentLockGuard lock;
    s.TriggerForced = true;
    SetSlotBits(LengthReg, kLengthForce);
}

void StartTriggerWait() {
    // 0 means "not waiting": a record armed at the stroke of midnight counts from 1.
    const uint32_t now = CentisecondsOfDay();
    Acquisition.TriggerWaitStart = now != 0 ? now : 1;
}

bool AutoTriggerExpired() {
    InstrumentStateRecord& s = InstrumentState;
    if (s.TriggerMode != 0 || Acquisition.TriggerWaitStart == 0) {
        return false;
    }
    const uint32_t elapsed = CentisecondsOfDay() - Acquisition.TriggerWaitStart;
    bool expired;
    if (s.RealTriggerSeen && s.TimeBase < kFirstSlowTimeBase) {
        expired = elapsed > kRealTriggerPatience;
        if (expired) {
            s.RealTriggerSeen = false;
        }
    } else {
        expired = elapsed > AutoTriggerTimeout;
    }
    if (expired) {
        Acquisition.TriggerWaitStart = 0;
    }
    return expired;
}

} // namespace k740
