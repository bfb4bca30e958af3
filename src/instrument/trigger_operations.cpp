// Trigger operations: modes and their latches, level, source and slope bits of the two trigger
// conditions, and the extended (time) trigger.
#include "instrument/acquisition_registers.h"
#include "instrument/instrument_operations.h"
#include "instrument/operation_support.h"
#include "instrument/register_access.h"

namespace k740 {

namespace {

InstrumentStateRecord& S() {
    return InstrumentState;
}

// Roll mode is hardware mode 2; the mode, manual, single and extended trigger operations below all
// branch on it.
bool RollMode() {
    return S().HardwareMode == 2;
}

// Slot 5 holds the second condition (selector 1); slot 4 the main one.
int ConditionSlot(uint8_t selector) {
    // Every selector other than 1 falls to the main condition slot, so selectors 0, 2 and above
    // all write TriggerReg.
    return selector == 1 ? ExtTriggerReg : TriggerReg;
}

void SetBit(int slot, uint8_t bit, bool on) {
    // Callers pass a single-bit mask, so only that bit of the slot changes.
    if (on)
        SetSlotBits(slot, bit);
    else
        ClearSlotBits(slot, bit);
}

} // namespace

void SetTriggerMode(uint8_t mode) {
    // Like every operation here, a call that is forwarded to the remote side returns before any
    // local state or register is touched.
    if (!Guard1() || SentToRemote(RemoteCommand::SetTriggerMode, {mode}))
        return;
    // A mode above 4 is dropped only here, after forwarding, and leaves the state as it was.
    if (mode > 4)
        return;
    InstrumentStateRecord& s = S();
    s.TriggerMode = mode;
    // A new mode cancels any pending manual trigger and marks the held data invalid.
    s.ManualPending = false;
    s.DataInvalid = true;
    // Switching to mode 3 in roll mode stops the roll until StartManualTrigger rearms it and sets
    // RollStarted again.
    if (RollMode() && mode == 3)
        s.RollStarted = false;
}

void StartManualTrigger() {
    if (!Guard1() || SentToRemote(RemoteCommand::StartManualTrigger, {}))
        return;
    InstrumentStateRecord& s = S();
    // The roll is rearmed under the instrument lock; the manual flags below are set in every mode.
    if (RollMode() && s.TriggerMode == 3) {
        InstrumentLockGuard lock;
        RollRearm();
        s.RollStarted = true;
    }
    s.ManualPending = true;
    s.ManualDone = false;
}

void StartSingleTrigger() {
    if (!Guard1() || SentToRemote(RemoteCommand::StartSingleTrigger, {}))
        return;
    InstrumentStateRecord& s = S();
    // A single trigger in roll mode rearms the roll too, but leaves RollStarted false, unlike the
    // manual case.
    if (RollMode() && s.TriggerMode == 2) {
        InstrumentLockGuard lock;
        RollRearm();
        s.RollStarted = false;
    }
    s.SingleArmed = true;
    s.SingleDone = false;
}

void SetTrigger(int channel, uint8_t level) {
    if (!Guard1() || SentToRemote(RemoteCommand::SetTrigger, {Low(channel), level}))
        return;
    if (!ValidChannel(channel))
        return;
    InstrumentStateRecord& s = S();
    uint8_t value = level;
    // With calibration the level is mapped per channel, probe and range, e.g. scale 200, offset
    // 10, level 128 gives 200*128/255 = 100, plus 10 = 110; without it the raw level is written.
    if (s.CalibrationValid) {
        const int p = s.Probe10[channel] ? 1 : 0;
        const int r = s.Range[channel];
        value = static_cast<uint8_t>(s.TriggerScale[channel][p][r] * level / 255 +
                                     s.TriggerOffset[channel][p][r]);
    }
    InstrumentLockGuard lock;
    SetSlot(channel == 0 ? TriggerLevelA : TriggerLevelB, value);
    // State and status keep the uncalibrated level; only the register gets the mapped value.
    s.TriggerLevel[channel] = level;
    ScopeStatus.TriggerLevel[channel] = level;
}

void SetTriggerSource(uint8_t source, uint8_t selector, uint8_t on) {
    if (!Guard1() || SentToRemote(RemoteCommand::SetTriggerSource, {source, selector, on}))
        return;
    InstrumentStateRecord& s = S();
    s.SettingsChanged = true;
    InstrumentLockGuard lock;
    // Only the main condition's channel sources 0 and 1 are mirrored; source 4 changes register
    // bits alone, and any other source only sets SettingsChanged.
    if (selector == 0 && source <= 1) {
        ScopeStatus.TriggerSource[source] = on;
        s.TriggerSourceOn[source] = on;
    }
    const int slot = ConditionSlot(selector);
    if (source == 0)
        SetBit(slot, 0x02, on != 0);
    else if (source == 1)
        SetBit(slot, 0x08, on != 0);
    else if (source == 4)
        SetBit(slot, 0x20, on != 0);
}

void SetTriggerLogic(uint8_t source, uint8_t selector, uint8_t value) {
    if (!Guard1() || SentToRemote(RemoteCommand::SetTriggerLogic, {source, selector, value}))
        return;
    InstrumentStateRecord& s = S();
    s.SettingsChanged = true;
    InstrumentLockGuard lock;
    if (selector == 0 && source <= 1) {
        ScopeStatus.TriggerSlope[source] = value;
        s.TriggerSlope[source] = value;
    }
    const int slot = ConditionSlot(selector);
    // Slope bits are 0x01, 0x04 and 0x10, each beside its source's enable bit.
    if (source == 0)
        SetBit(slot, 0x01, value != 0);
    else if (source == 1)
        SetBit(slot, 0x04, value != 0);
    else if (source == 4)
        // The external slope bit has the inverted sense.
        SetBit(slot, 0x10, (value & 1) == 0);
}

void SetExtendedTriggerMode(uint8_t selector, uint8_t on) {
    if (!Guard1() || SentToRemote(RemoteCommand::SetExtendedTriggerMode, {selector, on}))
        return;
    if (RollMode())
        return;
    InstrumentStateRecord& s = S();
    s.SettingsChanged = true;
    InstrumentLockGuard lock;
    // Only the main condition records TimeTriggerOn; bit 0x40 goes to whichever slot the selector
    // picks.
    if (selector != 1)
        s.TimeTriggerOn = on != 0;
    SetBit(ConditionSlot(selector), 0x40, on != 0);
}

void SetExtendedTriggerConstant(uint8_t selector, uint16_t value) {
    if (!Guard1() || SentToRemote(RemoteCommand::SetExtendedTriggerConstant,
                                  {Low(value), High(value), selector}))
        return;
    if (RollMode())
        return;
    InstrumentStateRecord& s = S();
    // ExtendedTime is the sample period times the 15-bit constant.
    if (selector == 0) {
        s.ExtendedConstant = value & 0x7FFF;
        ScopeStatus.ExtendedConstant = s.ExtendedConstant;
        ScopeStatus.ExtendedTime = SamplePeriodTable(ScopeStatus.TimeBase) * s.ExtendedConstant;
    }
    // The instrument counts the constant down: it is stored inverted, 15 bits.
    const uint16_t raw = static_cast<uint16_t>(~value) & 0x7FFF;
    InstrumentLockGuard lock;
    // Example: value 5 gives raw 0x7FFA, so 0xFA goes to the low slot and 0x7F to the high one.
    SetSlot(selector == 1 ? ConstantReg1Low : ConstantReg0Low, Low(raw));
    SetSlot(selector == 1 ? ConstantReg1High : ConstantReg0High, High(raw));
}

void SetTimeTriggerConstant(uint32_t value) {
    if (!Guard1() || SentToRemote(RemoteCommand::SetTimeTriggerConstant,
                                  {Low(value), High(value), Low(value >> 16), Low(value >> 24)}))
        return;
    InstrumentStateRecord& s = S();
    // Only hardware modes 0 and 1 with time bases 6..20 take a time constant.
    if (s.HardwareMode > 1 || s.TimeBase < 6 || s.TimeBase > 20)
        return;
    s.TimeTriggerBase = s.TimeBase;
    // The time becomes whole samples, truncated: a period of 10 and a value of 1234 give 123.
    s.TimeTriggerSamples = static_cast<uint16_t>(value / SamplePeriodTable(s.TimeBase));
    s.ExtendedConstant = s.TimeTriggerSamples;
    // This call passes Guard1 again and may itself be forwarded; it stores the constant masked to
    // 15 bits.
    SetExtendedTriggerConstant(0, s.TimeTriggerSamples);
}

} // namespace k740
