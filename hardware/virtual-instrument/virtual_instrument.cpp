// Register decoding of the virtual instrument.
#include "virtual-instrument/virtual_instrument.h"

#include "virtual-instrument/fpga_stream.h"

#include <algorithm>

namespace k740 {

namespace {

constexpr int kConfigReg = 0;
constexpr int kControlReg = 1;
constexpr int kSerialReg = 2;
constexpr int kTimebaseReg = 3;
constexpr int kTriggerReg = 4;
constexpr int kExtTriggerReg = 5;
constexpr int kStatusReg = 10;
constexpr int kPhaseReg = 11;
constexpr int kAcqControlReg = 12;
constexpr int kLengthReg = 13;

constexpr uint8_t kIdentifyOn = 0xF0;
constexpr uint8_t kIdentifyOff = 0xF4;
constexpr uint8_t kConfigClear = 0x64;
constexpr uint8_t kConfigReceive = 0xE4;
constexpr uint8_t kConfigDone = 0x40;
constexpr uint8_t kDetectionEcho = 0x50;
constexpr uint8_t kCompensationBit = 0x80;
constexpr uint8_t kEtsBit = 0x80;
constexpr uint8_t kForceBit = 0x80;

// Joins the two bytes and keeps the inverted low 15 bits. For example, low 0x34 and high 0x12 give
// ~0x1234 & 0x7FFF = 0x6DCB.
uint16_t Constant(uint8_t low, uint8_t high) {
    return static_cast<uint16_t>(~((high << 8) | low) & 0x7FFF);
}

} // namespace

// origin_ reads clock_, so clock_ must be declared and initialised first. Each source gets its own
// seed derived from options.seed; seed 7 gives 22, 23 and 24, and the engine gets 7 itself.
VirtualInstrument::VirtualInstrument(const InstrumentOptions& options, NanoClock clock)
    : options_(options), clock_(std::move(clock)), origin_(clock_()),
      calibration_(options.corrupt_calibration ? CorruptCalibration() : DefaultCalibration()),
      sources_{SignalSource(options.channels[0], options.seed * 3 + 1),
               SignalSource(options.channels[1], options.seed * 3 + 2)},
      external_(options.external, options.seed * 3 + 3),
      engine_(sources_, external_, options.seed) {
    // The phase window always comes from the default calibration table, even when
    // corrupt_calibration is set. The low byte goes first, then the high byte.
    const uint16_t window = DefaultCalibration()[58];
    engine_.SetPhaseWindow(static_cast<uint8_t>(window), static_cast<uint8_t>(window >> 8));
}

double VirtualInstrument::Now() const {
    // Seconds since construction, measured on the injected clock.
    return static_cast<double>(clock_() - origin_) * 1e-9;
}

AnalogInputs VirtualInstrument::Inputs() const {
    AnalogInputs inputs;
    // Rebuilt from decoder state on every call. DAC channels 0..3 feed channel A and 4..7 feed
    // channel B, in the order gain, coarse, fine, trigger.
    for (int ch = 0; ch < 2; ++ch) {
        FrontEndSettings s;
        s.relay = relay_.Word(ch);
        s.gain_dac = dac_.Value(4 * ch);
        s.coarse = dac_.Value(4 * ch + 1);
        s.fine = dac_.Value(4 * ch + 2);
        s.trigger_dac = dac_.Value(4 * ch + 3);
        inputs.channels[ch] = FrontEnd(s);
    }
    // The compensation generator runs only in hardware mode 0, and only with bit 0x80 of the
    // trigger register set.
    inputs.compensation_on = fpga_mode_ == 0 && (registers_[kTriggerReg] & kCompensationBit);
    return inputs;
}

AcquisitionSetup VirtualInstrument::Setup() const {
    AcquisitionSetup s;
    s.hardware_mode = fpga_mode_;
    s.clock_code = registers_[kTimebaseReg] & 0x0F;
    s.length_code = registers_[kLengthReg] & 0x3F;
    s.ets = fpga_mode_ == 0 && (registers_[kExtTriggerReg] & kEtsBit);
    s.main_trigger = registers_[kTriggerReg];
    s.second_trigger = registers_[kExtTriggerReg] & 0x7F;
    s.constant0 = Constant(registers_[6], registers_[7]);
    s.constant1 = Constant(registers_[8], registers_[9]);
    return s;
}

void VirtualInstrument::WriteRegister(int slot, uint8_t value) {
    slot &= 0x0F;
    const uint8_t before = registers_[slot];
    // The value is stored before the side effects below, so Setup and Inputs already see it.
    // before keeps the old value for edge detection.
    registers_[slot] = value;
    switch (slot) {
    case kConfigReg:
        if (value == kIdentifyOn) {
            identifying_ = true;
        } else if (value == kIdentifyOff) {
            identifying_ = false;
        } else if (value == kConfigClear) {
            // Clearing drops the configuration and resets the engine. A new stream is then
            // accepted only after a receive command.
            fpga_mode_ = -1;
            configuring_ = false;
            engine_.Reset();
        } else if (value == kConfigReceive) {
            // Receive arms loading only while no mode is configured, so a second load needs a
            // clear first.
            configuring_ = fpga_mode_ < 0;
        }
        break;
    case kControlReg:
        relay_.Write(value);
        break;
    case kSerialReg:
        dac_.Write(value);
        break;
    case kAcqControlReg:
        if (fpga_mode_ < 0)
            break;
        // A top-three-bit pattern of 101 starts acquisition, and any value with bit 7 clear stops
        // it. Other values with bit 7 set, such as 0x80 or 0xC0, do nothing.
        if ((value & 0xE0) == 0xA0) {
            const AcquisitionSetup setup = Setup();
            // Normal and HT records need the arm bit; roll mode streams on start alone.
            if (setup.hardware_mode == 2 || (registers_[kLengthReg] & 0x40))
                engine_.Start(Now(), setup);
        } else if (!(value & 0x80)) {
            engine_.Stop();
        }
        break;
    case kLengthReg:
        // Only the 0-to-1 change of bit 0x80 forces a record; writing the bit again while it is
        // set does nothing.
        if (fpga_mode_ >= 0 && !(before & kForceBit) && (value & kForceBit))
            engine_.Force(Now(), Inputs());
        break;
    default:
        break;
    }
}

uint8_t VirtualInstrument::ReadControl() {
    // A read returns the complement of the last control write. While failures are pending, bit
    // 0x10 is flipped on that many reads.
    const uint8_t echo = static_cast<uint8_t>(~registers_[kControlReg]);
    if (port_test_failures_pending_ > 0) {
        --port_test_failures_pending_;
        return echo ^ 0x10;
    }
    return echo;
}

uint8_t VirtualInstrument::ReadRegister(int slot) {
    slot &= 0x0F;
    // While identification is on, every slot reads as the identification byte.
    if (identifying_)
        return options_.identification;
    switch (slot) {
    case kConfigReg:
        return fpga_mode_ >= 0 ? kConfigDone : 0x00;
    case kControlReg:
        return ReadControl();
    case kStatusReg:
        // Without a configuration the acquisition logic never completes a record.
        return fpga_mode_ >= 0 ? engine_.Status(Now(), Inputs()) : 0x80;
    case kPhaseReg:
        return engine_.PhaseRegister();
    default:
        return registers_[slot];
    }
}

void VirtualInstrument::PortModeSelected(int mode) {
    // Detection writes the echo value, reads the identification and then starts the port-mode
    // test in mode 0: that is when a device with flaky port modes starts failing.
    if (mode == 0 && registers_[kControlReg] == kDetectionEcho)
        port_test_failures_pending_ = std::clamp(options_.failed_port_tests, 0, 3);
}

void VirtualInstrument::LoadFpga(const uint8_t* bytes, size_t length) {
    if (!configuring_ || options_.fail_fpga)
        return;
    // Each receive allows one stream: a rejected stream still ends configuration, and fail_fpga
    // never configures at all.
    configuring_ = false;
    if (const auto mode = CheckFpgaStream(bytes, length))
        fpga_mode_ = *mode;
}

bool VirtualInstrument::FillScopeData(uint8_t* transfer) {
    const bool filled = engine_.FillScopeData(transfer, Inputs());
    // Only transfers the engine actually filled are counted.
    records_read_ += filled ? 1 : 0;
    return filled;
}

void VirtualInstrument::FillPreTriggerData(uint8_t* transfer) {
    engine_.FillPreTriggerData(transfer, Inputs());
    // Unlike FillScopeData, this always counts a record. Roll data below is never counted.
    ++records_read_;
}

void VirtualInstrument::FillRollData(uint8_t* transfer) {
    engine_.FillRollData(Now(), transfer, Inputs());
}

InstrumentSnapshot VirtualInstrument::Inspect() const {
    InstrumentSnapshot s;
    s.registers = registers_;
    s.relay = {relay_.Word(0), relay_.Word(1)};
    for (int i = 0; i < 8; ++i)
        s.dac[i] = dac_.Value(i);
    s.fpga_mode = fpga_mode_;
    // A single total of both decoders' malformed-sequence counts.
    s.protocol_errors = relay_.Errors() + dac_.Errors();
    s.relay_latches = relay_.Latches();
    s.dac_loads = dac_.Loads();
    s.records_read = records_read_;
    return s;
}

} // namespace k740
