// One parallel port with up to sixteen virtual instruments, served as the port driver: the EPP
// address and data registers, port modes, the port owner, the driver version, the bulk requests
// and an inspection request. Thread-safe: requests run one at a time.
#pragma once
#include "virtual-instrument/clock.h"
#include "virtual-instrument/virtual_instrument.h"
#include "wire/zulepb_device.h"

#include <array>
#include <memory>
#include <mutex>

namespace k740 {

class VirtualPort : public ZulepbDevice {
public:
    explicit VirtualPort(NanoClock clock);

    // Puts an instrument at device address 0..15 (replacing one there); null for a bad address.
    VirtualInstrument* AddInstrument(unsigned address, const InstrumentOptions& options);
    VirtualInstrument* Instrument(unsigned address);

    bool IoControl(uint32_t code, const uint8_t* input, uint32_t input_length, uint8_t* output,
                   uint32_t output_length, uint32_t* returned) override;

    int PortMode() const { return port_mode_; }
    bool PrinterOwnsPort() const { return printer_owns_port_; }

private:
    bool PortIo(const uint8_t* input, uint32_t input_length, uint8_t* output,
                uint32_t output_length, uint32_t* returned);
    // The instrument the address register selects, unless the printer owns the port.
    VirtualInstrument* Selected();
    bool Inspect(const uint8_t* input, uint32_t input_length, uint8_t* output,
                 uint32_t output_length, uint32_t* returned);

    NanoClock clock_;
    std::mutex mutex_;
    std::array<std::unique_ptr<VirtualInstrument>, 16> instruments_;
    uint8_t address_register_ = 0;
    int port_mode_ = 3;
    bool printer_owns_port_ = false;
};

} // namespace k740
