// Settings operations: probe, shape prediction, time base, vertical position, range, coupling,
// filter, ground, shielding and the roll and HT lengths.
#include "instrument/acquisition_arm.h"
#include "instrument/acquisition_registers.h"
#include "instrument/instrument_operations.h"
#include "instrument/operation_support.h"
#include "instrument/register_access.h"

#include <cmath>

namespace k740 {

namespace {

// Shorthand for the shared instrument state.
InstrumentStateRecord& S() {
    return InstrumentState;
}

// Relay bits for each range index 0..kRanges-1. SetRange ORs the entry with the coupling and
// filter bits.
constexpr uint8_t kRangeCode[kRanges] = {0x03, 0x01, 0x00, 0x53, 0x51, 0x50, 0x57, 0x55, 0x54};
// Indexed by sensitivity level 0..4; ShapePredictionSensitivity ignores higher levels.
constexpr uint8_t kSpThreshold[5] = {25, 20, 13, 10, 8};
constexpr uint8_t kSpPatience[5] = {10, 6, 5, 3, 2};
// ETS factor for time bases 0..5, where ETS is active.
constexpr uint8_t kEtsFactor[6] = {100, 50, 20, 10, 5, 2};
// Auto-trigger timeout for time bases 11..20. Lower time bases use 4, and hardware mode 0 halves
// the value.
constexpr uint16_t kAutoTriggerTimeout[10] = {6, 12, 24, 64, 128, 256, 640, 1280, 2560, 6400};
// Roll decimation for time bases 10..21.
constexpr uint32_t kRollDecimation[12] = {2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000};
// Samples per unit of RollTimeLength for time bases 0..21. Example: length 10 at time base 21
// gives 0.05, truncated to 0 and stored as 1.
constexpr double kRollRate[22] = {50000, 25000, 10000, 5000,  2500, 1000, 500, 250,
                                  100,   50,    25,    10,    5,    2.5,  1,   0.5,
                                  0.25,  0.1,   0.05,  0.025, 0.01, 0.005};

// Changes the relay slot of A or B; callers hold the lock.
void SetRelayBit(int channel, uint8_t bit, bool on) {
    const int slot = channel == 0 ? RelayA : RelayB;
    if (on)
        SetSlotBits(slot, bit);
    else
        ClearSlotBits(slot, bit);
}

// Keeps the trace at the same voltage across a range change, from the calibrated zero points and
// range gains. Runs before Range holds the new range.
void RangeCompensation(int channel, int range) {
    InstrumentStateRecord& s = S();
    // Equal ranges need no move. The caller has checked CalibrationValid before this runs.
    const int old_range = s.Range[channel];
    if (range == old_range)
        return;
    const int p = s.Probe10[channel] ? 1 : 0;
    const double k = s.CoarseRatio[channel];
    const int32_t* z = s.ZeroPoint[channel][p];
    const double* g = s.RangeGain[channel];
    // A calibration memory with a zero gain or ratio gives nothing to scale by.
    if (g[range] <= 0.0 || k <= 0.0)
        return;
    // v is the position in fine steps: Coarse * CoarseRatio + Fine.
    const int64_t v =
        static_cast<int64_t>(s.Position[channel].Coarse * k + s.Position[channel].Fine);
    // t solves (t - z_new) * g_new = (v - z_old) * g_old. A fraction above 0.5 rounds up, and
    // exactly 0.5 truncates. Example: k 10, Coarse 5 and Fine 3 give v 53. With z_old 40, g_old 2,
    // z_new 50 and g_new 1, t is 76.
    double t =
        (static_cast<double>(v - z[old_range]) * g[old_range] + z[range] * g[range]) / g[range];
    if (t - std::trunc(t) > 0.5)
        t += 1.0;
    // Continuing the example: coarse 7 becomes 4, coarse_steps is 40 and fine is 36. SetVert2 and
    // SetVert1 take the lock again, which the owning thread may do.
    int64_t coarse = static_cast<int64_t>(t / k);
    if (coarse > 3)
        coarse -= 3;
    SetVert2(channel, static_cast<uint8_t>(coarse));
    const uint16_t coarse_steps =
        static_cast<uint16_t>(static_cast<int64_t>(static_cast<double>(coarse) * k));
    SetVert1(channel, static_cast<uint8_t>(static_cast<int64_t>(t - coarse_steps)));
}

// Mirrors the value into ScopeStatus and Position. RangeCompensation reads Position at the next
// range change.
void SetVertical(int channel, uint8_t value, int slot_a, int slot_b, bool fine) {
    InstrumentStateRecord& s = S();
    s.SettingsChanged = true;
    InstrumentLockGuard lock;
    SetSlot(channel == 0 ? slot_a : slot_b, value);
    if (fine) {
        ScopeStatus.FinePosition[channel] = value;
        s.Position[channel].Fine = value;
    } else {
        ScopeStatus.CoarseOffset[channel] = value;
        s.Position[channel].Coarse = value;
    }
}

} // namespace

// Only recorded here. Probe10 picks the zero points and gain DAC entries at the next SetRange.
void Set110(int channel, uint8_t on) {
    if (!Guard1() || SentToRemote(RemoteCommand::Set110, {Low(channel), on}))
        return;
    if (ValidChannel(channel))
        S().Probe10[channel] = on != 0;
}

void SetShapePrediction(uint8_t on) {
    if (!Guard1() || SentToRemote(RemoteCommand::SetShapePrediction, {on}))
        return;
    S().ShapePrediction = on != 0;
    S().SettingsChanged = true;
}

// No Guard1 check: the base is forwarded when remote and stored otherwise.
void SetEPPBase(uint16_t base) {
    if (SentToRemote(RemoteCommand::SetEPPBase, {Low(base), High(base)}))
        return;
    PortBase = base;
}

void ShapePredictionSensitivity(uint8_t level) {
    if (!Guard1() || SentToRemote(RemoteCommand::ShapePredictionSensitivity, {level}))
        return;
    if (level > 4)
        return;
    S().SpThreshold = kSpThreshold[level];
    S().SpPatience = kSpPatience[level];
}

void SetHT(uint8_t on) {
    if (!Guard1() || SentToRemote(RemoteCommand::SetHT, {on}))
        return;
    SetHardwareMode(on ? 1 : 0);
}

void SetRollModeTimeLength(uint16_t length) {
    if (!Guard1() ||
        SentToRemote(RemoteCommand::SetRollModeTimeLength, {Low(length), High(length)}))
        return;
    S().RollTimeLength = length;
    RecomputeRollSamples();
}

// The budget is never 0, because RollStep takes a 0 budget as an ended recording.
void RecomputeRollSamples() {
    InstrumentStateRecord& s = S();
    if (!Guard1() || s.TimeBase > 21)
        return;
    const uint32_t samples = static_cast<uint32_t>(s.RollTimeLength * kRollRate[s.TimeBase]);
    s.RollSamplesLeft = samples == 0 ? 1 : samples;
}

void SetHTModeDataLength(uint16_t samples) {
    if (!Guard2() ||
        SentToRemote(RemoteCommand::SetHTModeDataLength, {Low(samples), High(samples)}))
        return;
    // The length is ignored outside hardware mode 1.
    if (S().HardwareMode == 1)
        S().HtDataLength = samples;
}

void CompensationGenerator(uint8_t on) {
    if (!Guard1() || SentToRemote(RemoteCommand::CompensationGenerator, {on}))
        return;
    if (S().HardwareMode != 0)
        return;
    InstrumentLockGuard lock;
    if (on)
        SetSlotBits(TriggerReg, 0x80);
    else
        ClearSlotBits(TriggerReg, 0x80);
}

void SetGround(int channel, uint8_t on) {
    if (!Guard1() || SentToRemote(RemoteCommand::SetGround, {Low(channel), on}))
        return;
    if (!ValidChannel(channel))
        return;
    // SetRange with the current range skips compensation and rewrites the relay word, where Ground
    // forces the grounding bits.
    S().Ground[channel] = on ? 0x18 : 0;
    SetRange(channel, S().Range[channel]);
}

// No Guard1 check; the request flag is set whether or not a remote link takes the command.
void AutoCenter() {
    // The bookkeeping is the same for a remote device: the centring shows as running from now
    // on, until a status reports its end.
    ScopeStatus.AutoCenterRunning = 1;
    S().AutoCenterRequest = true;
    SentToRemote(RemoteCommand::AutoCenter, {});
}

void SetTF(int channel, uint8_t on) {
    if (!Guard1() || SentToRemote(RemoteCommand::SetTF, {Low(channel), on}))
        return;
    if (!ValidChannel(channel))
        return;
    S().SettingsChanged = true;
    InstrumentLockGuard lock;
    SetRelayBit(channel, 0x20, on != 0);
    // Filter is stored so that SetRange keeps the bit when it rebuilds the relay word.
    S().Filter[channel] = on ? 0x20 : 0;
}

void SetDC(int channel, uint8_t on) {
    if (!Guard1() || SentToRemote(RemoteCommand::SetDC, {Low(channel), on}))
        return;
    // Any channel but A means B here.
    const int ch = channel == 0 ? 0 : 1;
    InstrumentLockGuard lock;
    SetRelayBit(ch, 0x80, on != 0);
    // DcCoupling is stored so that SetRange keeps it in the relay word.
    S().DcCoupling[ch] = on ? 0x80 : 0;
}

void SetShielding(int channel, uint8_t on) {
    if (!Guard1() || SentToRemote(RemoteCommand::SetShielding, {Low(channel), on}))
        return;
    const int ch = channel == 0 ? 0 : 1;
    S().Shielding[ch] = on != 0;
    // Turning shielding on makes the next record restart the average.
    if (on)
        S().ShieldingRestart[ch] = true;
}

void SetShieldingDepth(uint8_t depth) {
    if (!Guard2() || SentToRemote(RemoteCommand::SetShieldingDepth, {depth}))
        return;
    // A depth of at most 8 keeps sample << depth inside the 16-bit accumulators: 255 << 8 is
    // 65280.
    S().ShieldingDepth = depth > 8 ? 8 : depth;
}

void SetTimeBase(int index) {
    InstrumentStateRecord& s = S();
    if (!Guard1() || SentToRemote(RemoteCommand::SetTimeBase, {Low(index)}))
        return;
    const bool roll = s.HardwareMode == 2;
    // Roll mode allows time bases 0..21, the other modes 0..20.
    if (index < 0 || index > (roll ? 21 : 20))
        return;
    s.TimeBase = static_cast<uint8_t>(index);
    InstrumentLockGuard lock;
    ScopeStatus.TimeBase = static_cast<uint8_t>(index);
    s.SettingsChanged = true;
    if (roll) {
        RecomputeRollSamples();
        uint32_t decimation = 0;
        // Roll time bases 0..6 go to the register as they are and 9 goes as 7, without decimation.
        // Time bases 7 and 8 go as 6 with decimation 2 or 5. Time bases 10..21 go as 7 with
        // kRollDecimation: for example, 12 gives 20.
        if (index <= 6 || index == 9) {
            SetSlot(TimebaseReg, index == 9 ? 7 : static_cast<uint8_t>(index));
            s.RollDecimating = false;
        } else if (index <= 8) {
            SetSlot(TimebaseReg, 6);
            decimation = index == 7 ? 2 : 5;
        } else {
            decimation = kRollDecimation[index - 10];
            SetSlot(TimebaseReg, 7);
        }
        if (decimation != 0) {
            s.RollDecimation = decimation;
            // A zero count keeps the first sample of the next block.
            s.RollDecimationCount = 0;
            s.RollDecimating = true;
        }
        Rearm();
        return;
    }
    if (index >= 6) {
        s.EtsActive = false;
        if (s.HardwareMode == 0)
            ClearSlotBits(ExtTriggerReg, 0x80);
        // Time bases 6..20 map to register values 1..15. Example: time base 15 gives timeout 128,
        // which hardware mode 0 halves to 64.
        SetSlot(TimebaseReg, static_cast<uint8_t>(index - 5));
        s.EtsFactor = 1;
        const uint16_t timeout = index >= 11 ? kAutoTriggerTimeout[index - 11] : 4;
        AutoTriggerTimeout = s.HardwareMode == 0 ? timeout >> 1 : timeout;
    } else {
        s.EtsActive = true;
        if (s.HardwareMode == 0)
            SetSlotBits(ExtTriggerReg, 0x80);
        SetSlot(TimebaseReg, 1);
        s.EtsFactor = kEtsFactor[index];
        AutoTriggerTimeout = 0;
    }
}

void SetVert1(int channel, uint8_t value) {
    if (!Guard1() || SentToRemote(RemoteCommand::SetVert1, {Low(channel), value}))
        return;
    if (ValidChannel(channel))
        SetVertical(channel, value, FinePositionA, FinePositionB, true);
}

void SetVert2(int channel, uint8_t value) {
    if (!Guard1() || SentToRemote(RemoteCommand::SetVert2, {Low(channel), value}))
        return;
    if (ValidChannel(channel))
        SetVertical(channel, value, CoarseOffsetA, CoarseOffsetB, false);
}

void SetRange(int channel, int range) {
    InstrumentStateRecord& s = S();
    if (!Guard1() || SentToRemote(RemoteCommand::SetRange, {Low(channel), Low(range)}))
        return;
    // Invalid input is dropped after the remote check, so a remote server receives it unchecked.
    if (!ValidChannel(channel) || range < 0 || range >= kRanges)
        return;
    s.SettingsChanged = true;
    InstrumentLockGuard lock;
    // Compensation runs before Range is updated, because it needs the old range.
    if (s.CalibrationValid)
        RangeCompensation(channel, range);
    s.Range[channel] = static_cast<uint8_t>(range);
    ScopeStatus.Range[channel] = static_cast<uint8_t>(range);
    uint8_t word = s.DcCoupling[channel] | kRangeCode[range] | s.Filter[channel];
    // RelayWord keeps the ungrounded word; grounding changes only the value written to the relay.
    s.RelayWord[channel] = word;
    if (s.Ground[channel])
        word = (word & 0xA3) | 0x18;
    if (s.CalibrationValid)
        SetSlot(channel == 0 ? GainDacA : GainDacB, s.GainDac[channel][s.Probe10[channel]][range]);
    const int relay = channel == 0 ? RelayA : RelayB;
    // Bit 0x80 already in the relay shadow is kept.
    SetSlot(relay, (s.RegisterShadow[relay] & 0x80) | word);
}

// Order: clear the length register, write 0x20 to acquisition control, send the time base straight
// out, then write 0xA0.
void RollRearm() {
    SetSlot(LengthReg, 0);
    SetSlot(AcqControlReg, 0x20);
    FlushRegister(TimebaseReg);
    SetSlot(AcqControlReg, 0xA0);
}

} // namespace k740
