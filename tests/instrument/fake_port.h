// A recording stand-in for the port driver with minimal instruments behind it: enough register
// behaviour for detection, identification, FPGA handshake and calibration reads, and a log of
// every request so tests can check the exact traffic.
#pragma once
#include "instrument/calibration.h"
#include "wire/zulepb_device.h"

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace k740::test {

struct FakeInstrument {
    uint8_t identification = 0x20;
    uint8_t control = 0x00;   // last value written to ControlReg
    bool identifying = false; // between ConfigReg 0xF0 and 0xF4
    bool configured = false;  // "done" bit of ConfigReg
    bool accept_configuration = true;
    bool never_clears = false;    // ConfigReg keeps reporting done after 0x64/0xE4
    std::set<int> bad_port_modes; // ControlReg read-back is garbled in these port modes
    CalibrationWords eeprom{};
    std::vector<uint8_t> serial_writes; // SerialReg writes
    int configurations_received = 0;
    int last_configuration_mode = -1;
};

// One register write as it reached the port: offset 3 (address) or 4 (data).
struct PortWrite {
    uint32_t offset;
    uint8_t value;
    bool operator==(const PortWrite&) const = default;
};

class FakePort : public ZulepbDevice {
public:
    bool IoControl(uint32_t code, const uint8_t* input, uint32_t input_length, uint8_t* output,
                   uint32_t output_length, uint32_t* returned) override;

    std::array<std::optional<FakeInstrument>, 16> instruments;
    std::vector<uint32_t> requests; // every request code in order
    std::vector<PortWrite> writes;  // every port write in order
    std::vector<int> port_modes;    // every port mode selected
    std::vector<uint32_t> owners;   // every port owner request
    std::vector<std::vector<uint8_t>> fpga_transfers;
    uint8_t address_register = 0;
    int port_mode = 3;

    FakeInstrument& At(int address) { return *instruments[address]; }
    // Data writes only, in order.
    std::vector<uint8_t> DataWrites() const;
    void ClearLogs();

private:
    void WriteData(uint8_t value);
    uint8_t ReadData();
    void ReceiveConfiguration(const uint8_t* bytes, uint32_t length);
};

// A calibration memory that passes the checksum, with gain DAC values in the measured span.
CalibrationWords GoodCalibration();

// Holds posted writes back until Flush or the next request, as the socket client of the port
// service does.
class HoldingPort : public FakePort {
public:
    bool IoControl(uint32_t code, const uint8_t* input, uint32_t input_length, uint8_t* output,
                   uint32_t output_length, uint32_t* returned) override {
        Flush();
        return FakePort::IoControl(code, input, input_length, output, output_length, returned);
    }
    void Post(uint32_t code, const uint8_t* input, uint32_t input_length) override {
        held.emplace_back(code, std::vector<uint8_t>(input, input + input_length));
    }
    void Flush() override {
        for (const auto& [code, input] : held) {
            uint32_t returned = 0;
            FakePort::IoControl(code, input.data(), static_cast<uint32_t>(input.size()), nullptr, 0,
                                &returned);
        }
        held.clear();
    }
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> held;
};

} // namespace k740::test
