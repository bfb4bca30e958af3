// One virtual two-channel instrument at the register level: the sixteen FPGA registers, the
// identification byte, the control register echo and host-attached bit, the relay and DAC serial
// buses, FPGA configuration, the calibration memory and the acquisition engine behind them.
#pragma once
#include "virtual-instrument/acquisition_engine.h"
#include "virtual-instrument/calibration_memory.h"
#include "virtual-instrument/clock.h"
#include "virtual-instrument/serial_decoders.h"
#include "virtual-instrument/signal_source.h"

#include <array>
#include <cstdint>

namespace k740 {

struct InstrumentOptions {
    uint8_t identification = 0x20;
    // Port-mode tests the device fails after detection selects port mode 0 (0..3).
    int failed_port_tests = 0;
    bool corrupt_calibration = false;
    // Configuration streams are never accepted.
    bool fail_fpga = false;
    std::array<SignalSettings, 2> channels{
        SignalSettings{SignalShape::Sine, 1000.0, 1.0, 0.0, 0.0},
        SignalSettings{SignalShape::Square, 500.0, 0.5, 0.0, 0.0}};
    SignalSettings external{SignalShape::Square, 1000.0, 2.5, 2.5, 0.0};
    uint64_t seed = 1;
};

// What an inspection of the device shows.
struct InstrumentSnapshot {
    std::array<uint8_t, 16> registers{}; // last value written to each FPGA register
    std::array<uint8_t, 2> relay{};      // latched relay words A, B
    std::array<uint8_t, 8> dac{}; // DAC channels 0..7 (gain, coarse, fine, trigger of A, then B)
    int fpga_mode = -1;           // configured hardware mode, -1 when not configured
    uint32_t protocol_errors = 0; // malformed relay and DAC sequences
    uint32_t relay_latches = 0;
    uint32_t dac_loads = 0;
    uint32_t records_read = 0; // normal and HT records fetched with the bulk requests
};

class VirtualInstrument {
public:
    VirtualInstrument(const InstrumentOptions& options, NanoClock clock);
    // The acquisition engine refers to the signal sources inside: not copyable.
    VirtualInstrument(const VirtualInstrument&) = delete;
    VirtualInstrument& operator=(const VirtualInstrument&) = delete;

    void WriteRegister(int slot, uint8_t value);
    uint8_t ReadRegister(int slot);
    // The port switched to a new mode while this device was addressed.
    void PortModeSelected(int mode);

    // A configuration stream; accepted only after the configuration was cleared (0x64, 0xE4).
    void LoadFpga(const uint8_t* bytes, size_t length);
    uint16_t CalibrationWord(unsigned index) const { return calibration_[index & 63]; }

    bool FillScopeData(uint8_t* transfer);
    void FillPreTriggerData(uint8_t* transfer);
    void FillRollData(uint8_t* transfer);

    InstrumentSnapshot Inspect() const;
    SignalSource& Signal(int channel) { return sources_[channel]; }
    // Seconds since the instrument was created, on its clock.
    double Now() const;

private:
    AnalogInputs Inputs() const;
    AcquisitionSetup Setup() const;
    uint8_t ReadControl();

    InstrumentOptions options_;
    NanoClock clock_;
    int64_t origin_;
    CalibrationWords calibration_;
    std::array<uint8_t, 16> registers_{};
    RelayDecoder relay_;
    DacDecoder dac_;
    bool identifying_ = false;
    bool configuring_ = false;
    int fpga_mode_ = -1;
    int port_test_failures_pending_ = 0;
    uint32_t records_read_ = 0;
    std::array<SignalSource, 2> sources_;
    SignalSource external_;
    AcquisitionEngine engine_;
};

} // namespace k740
