// The process-wide record of the instrument layer: register shadow, calibration tables, settings
// and mode flags, plus the scope status block, the device list and the trace buffers.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace k740 {

// Register slots 0..15 are FPGA registers; 16..23 DAC channels, 24..25 relay words.
enum RegisterSlot : int {
    ConfigReg = 0,
    ControlReg = 1,
    SerialReg = 2,
    TimebaseReg = 3,
    TriggerReg = 4,
    ExtTriggerReg = 5,
    ConstantReg0Low = 6,
    ConstantReg0High = 7,
    ConstantReg1Low = 8,
    ConstantReg1High = 9,
    StatusReg = 10,
    PhaseReg = 11,
    AcqControlReg = 12,
    LengthReg = 13,
    GainDacA = 16,
    CoarseOffsetA = 17,
    FinePositionA = 18,
    TriggerLevelA = 19,
    GainDacB = 20,
    CoarseOffsetB = 21,
    FinePositionB = 22,
    TriggerLevelB = 23,
    RelayA = 24,
    RelayB = 25,
};
constexpr int kRegisterSlots = 26;
constexpr int kRanges = 9;

struct PositionPair {
    uint8_t Fine = 0;
    uint8_t Coarse = 0;
};

// Channel-indexed arrays are A then B; probe index 0 = 1:1, 1 = 1:10. Changed only through the
// instrument operations; everyone else reads.
struct InstrumentStateRecord {
    uint8_t RegisterShadow[kRegisterSlots] = {};
    uint8_t DeviceAddress = 0;
    bool CalibrationValid = false;
    uint8_t GainDac[2][2][kRanges] = {};
    uint8_t TriggerOffset[2][2][kRanges] = {};
    uint8_t TriggerScale[2][2][kRanges] = {};
    uint8_t TriggerLevel[2] = {};
    uint8_t TriggerSlope[2] = {};
    uint8_t TriggerSourceOn[2] = {};
    uint8_t Range[2] = {};
    PositionPair Position[2] = {};
    bool Probe10[2] = {};
    double CoarseRatio[2] = {};
    int32_t ZeroPoint[2][2][kRanges] = {};
    double RangeGain[2][kRanges] = {};
    uint8_t ControlBase = 0;
    bool SettingsChanged = false;
    bool ShapePrediction = false;
    uint8_t SpThreshold = 0;
    uint8_t SpPatience = 0;
    uint8_t EtsFactor = 0;
    bool EtsRestart[2] = {};
    bool Shielding[2] = {};
    bool ShieldingRestart[2] = {};
    uint8_t ShapeChange[2] = {};
    uint8_t ShieldingDepth = 0;
    uint8_t HardwareMode = 0;
    bool ModeReloadPending = false;
    bool EtsActive = false;
    bool RealTriggerSeen = false;
    bool TriggerForced = false;
    uint8_t RelayWord[2] = {};
    uint8_t TimeBase = 0;
    bool NoHardware = false;
    bool HardwareInitialised = false;
    bool PortLent = false;
    bool DataInvalid = false;
    uint8_t Ground[2] = {};
    uint8_t DcCoupling[2] = {};
    uint8_t Filter[2] = {};
    uint16_t RollTimeLength = 0;
    uint32_t RollSamplesLeft = 0;
    bool TimeTriggerOn = false;
    uint8_t TimeTriggerBase = 0;
    uint16_t TimeTriggerSamples = 0;
    uint16_t ExtendedConstant = 0;
    bool AutoCenterRequest = false;
    bool AutoCenterRunning = false;
    bool InsideAutoCenter = false;
    bool RollStarted = false;
    bool RollDecimating = false;
    bool RollRunning = false;
    uint32_t RollDecimation = 0;
    uint32_t RollDecimationCount = 0;
    uint16_t HtDataLength = 0;
    uint8_t EtsWindowLow = 0;
    uint8_t EtsWindowHigh = 0;
    uint8_t TriggerMode = 0;
    bool ManualPending = false;
    bool ManualDone = false;
    bool SingleArmed = false;
    bool SingleDone = false;
    bool ForcedDone = false;
    bool Remote = false;
};

// The settings most recently applied, in the 23-byte form a remote server sends back.
struct ScopeStatusBlock {
    uint8_t HardwareMode = 0;
    uint8_t FinePosition[2] = {};
    uint8_t CoarseOffset[2] = {};
    uint8_t Range[2] = {};
    uint8_t TriggerLevel[2] = {};
    uint8_t TriggerSlope[2] = {};
    uint8_t TriggerSource[2] = {};
    uint8_t TimeBase = 0;
    uint8_t AutoCenterRunning = 0;
    uint8_t EtsFill[2] = {};
    uint16_t ExtendedConstant = 0;
    uint32_t ExtendedTime = 0;
};
constexpr size_t kScopeStatusSize = 23;

// Field by field, little-endian.
std::array<uint8_t, kScopeStatusSize> EncodeScopeStatus(const ScopeStatusBlock& status);
ScopeStatusBlock DecodeScopeStatus(std::span<const uint8_t, kScopeStatusSize> bytes);

// Device word: low byte identification (0x20 = oscilloscope), bits 8..11 failed port-mode tests,
// bit 12 the host-attached bit was set (another instance uses the device).
constexpr uint16_t kDeviceInUse = 0x1000;
constexpr uint8_t kOscilloscopeId = 0x20;
using DeviceWords = std::array<uint16_t, 16>;

extern InstrumentStateRecord InstrumentState;
extern ScopeStatusBlock ScopeStatus;
extern DeviceWords DeviceList;

// Layer state outside the record.
extern uint16_t PortBase;           // recorded by SetEPPBase, default 0x378
extern uint8_t DeviceNibble;        // device address * 16, the high half of every address byte
extern uint8_t SelectedAddress;     // address byte last written, 0xFF = none
extern int BusyDepth;               // nesting depth of InstrumentLock
extern int InstanceNumber;          // 0..9, from the instance lock taken at start-up
extern uint16_t AutoTriggerTimeout; // centiseconds, set by SetTimeBase

// Zeroes the record and gives every field its default; the same for the status block.
void ResetInstrumentState();
void ResetScopeStatus();

// Trace buffers: 8-bit samples by record position, 32768 of them; in roll mode and simulation a
// u16 length word overlays positions 0..1. They live inside the acquisition buffer block that the
// acquisition engine allocates at start-up (AllocateAcquisitionBuffers) and points these at; null
// before start-up and after shut-down.
constexpr size_t kTraceCapacity = 32768;
constexpr size_t kTransferBufferSize = 65536;
extern uint8_t* TraceBufferA;
extern uint8_t* TraceBufferB;

// The buffer of channel 0 or 1; null for any other channel.
uint8_t* ChannelBuffer(int channel);

// Sample period by time-base index 0..20; 1 for any other index.
uint32_t SamplePeriodTable(int index);

// Provided by the acquisition engine (acquisition buffer files): the one buffer block with the
// transfer buffer, both trace buffers and the accumulators. Allocate zeroes the trace buffers and
// the equivalent-time accumulators; ResetAcquisitionState zeroes the phase histogram and the
// private counters. Start-up and shut-down call them.
void AllocateAcquisitionBuffers();
void FreeAcquisitionBuffers();
void ResetAcquisitionState();

} // namespace k740
