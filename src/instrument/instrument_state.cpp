// Defaults of the instrument record and the scope status block, and its wire form.
#include "instrument/instrument_state.h"
#include "wire/little_endian.h"

namespace k740 {

InstrumentStateRecord InstrumentState;
ScopeStatusBlock ScopeStatus;
DeviceWords DeviceList{};

// InstrumentStartUp assigns PortBase, DeviceNibble, SelectedAddress and AutoTriggerTimeout again,
// so each start-up begins from these values.
uint16_t PortBase = 0x378;
uint8_t DeviceNibble = 0;
uint8_t SelectedAddress = 0xFF;
int BusyDepth = 0;
int InstanceNumber = 0;
uint16_t AutoTriggerTimeout = 0;

uint8_t* TraceBufferA = nullptr;
uint8_t* TraceBufferB = nullptr;

void ResetInstrumentState() {
    InstrumentStateRecord& s = InstrumentState;
    // Assigning a fresh record clears every field first; any field not set below keeps its zero or
    // false default.
    s = InstrumentStateRecord{};
    s.RegisterShadow[ControlReg] = 0xE0;
    s.RegisterShadow[TimebaseReg] = 1;
    s.RegisterShadow[TriggerReg] = 2;
    s.RegisterShadow[AcqControlReg] = 0x80;
    s.RegisterShadow[LengthReg] = 1;
    // All eight DAC slots, 16 to 23, start at 0x80, and then the two gain DACs are raised to 0xD2.
    for (int slot = GainDacA; slot <= TriggerLevelB; ++slot)
        s.RegisterShadow[slot] = 0x80;
    s.RegisterShadow[GainDacA] = 0xD2;
    s.RegisterShadow[GainDacB] = 0xD2;
    s.RegisterShadow[RelayA] = 0x9F;
    s.RegisterShadow[RelayB] = 0x9F;
    s.DeviceAddress = 0xFF;
    s.ControlBase = 0x50;
    s.SpThreshold = 10;
    s.SpPatience = 3;
    s.EtsFactor = 1;
    s.ModeReloadPending = true;
    // Guard1 and Guard2 both test this flag, and PortLent starts false, so guarded operations act
    // from start-up on.
    s.HardwareInitialised = true;
    s.RollTimeLength = 1;
    s.EtsWindowLow = 50;
    s.EtsWindowHigh = 120;
}

void ResetScopeStatus() {
    ScopeStatusBlock& b = ScopeStatus;
    b = ScopeStatusBlock{};
    for (int ch = 0; ch < 2; ++ch) {
        b.FinePosition[ch] = 0x80;
        b.CoarseOffset[ch] = 0x80;
        b.Range[ch] = 1;
        b.TriggerLevel[ch] = 0x80;
    }
    // In SamplePeriodTable, time-base index 6 has a sample period of 40.
    b.TimeBase = 6;
}

// Byte layout, channel A before B: 0 mode, 1-2 fine position, 3-4 coarse offset, 5-6 range, 7-8
// trigger level, 9-10 slope, 11-12 source, 13 time base, 14 auto-center, 15-16 ETS fill, 17-18
// constant, 19-22 time, which fills all 23 bytes.
std::array<uint8_t, kScopeStatusSize> EncodeScopeStatus(const ScopeStatusBlock& s) {
    std::array<uint8_t, kScopeStatusSize> out{};
    out[0] = s.HardwareMode;
    for (int ch = 0; ch < 2; ++ch) {
        out[1 + ch] = s.FinePosition[ch];
        out[3 + ch] = s.CoarseOffset[ch];
        out[5 + ch] = s.Range[ch];
        out[7 + ch] = s.TriggerLevel[ch];
        out[9 + ch] = s.TriggerSlope[ch];
        out[11 + ch] = s.TriggerSource[ch];
        out[15 + ch] = s.EtsFill[ch];
    }
    out[13] = s.TimeBase;
    out[14] = s.AutoCenterRunning;
    PutU16(out.data() + 17, s.ExtendedConstant);
    PutU32(out.data() + 19, s.ExtendedTime);
    return out;
}

// It reads the same offsets that EncodeScopeStatus writes, so decoding an encoded block gives back
// every field.
ScopeStatusBlock DecodeScopeStatus(std::span<const uint8_t, kScopeStatusSize> in) {
    ScopeStatusBlock s;
    s.HardwareMode = in[0];
    for (int ch = 0; ch < 2; ++ch) {
        s.FinePosition[ch] = in[1 + ch];
        s.CoarseOffset[ch] = in[3 + ch];
        s.Range[ch] = in[5 + ch];
        s.TriggerLevel[ch] = in[7 + ch];
        s.TriggerSlope[ch] = in[9 + ch];
        s.TriggerSource[ch] = in[11 + ch];
        s.EtsFill[ch] = in[15 + ch];
    }
    s.TimeBase = in[13];
    s.AutoCenterRunning = in[14];
    s.ExtendedConstant = GetU16(in.data() + 17);
    s.ExtendedTime = GetU32(in.data() + 19);
    return s;
}

// Both pointers stay null until the acquisition buffers are allocated, so even channels 0 and 1
// can return null.
uint8_t* ChannelBuffer(int channel) {
    if (channel == 0)
        return TraceBufferA;
    if (channel == 1)
        return TraceBufferB;
    return nullptr;
}

uint32_t SamplePeriodTable(int index) {
    static constexpr uint32_t kPeriods[21] = {1,     1,     1,     2,      4,      10,     40,
                                              80,    200,   400,   800,    2000,   4000,   8000,
                                              20000, 40000, 80000, 200000, 400000, 800000, 2000000};
    // Any index that is negative or above 20 gives 1 instead of reading outside the table.
    if (index < 0 || index > 20)
        return 1;
    return kPeriods[index];
}

} // namespace k740
