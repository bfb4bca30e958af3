// Request dispatch of the virtual parallel port.
#include "virtual-instrument/virtual_port.h"

#include "virtual-instrument/zulepb_requests.h"
#include "wire/little_endian.h"
#include "wire/transfer_trim.h"

namespace k740 {

VirtualPort::VirtualPort(NanoClock clock) : clock_(std::move(clock)) {}

VirtualInstrument* VirtualPort::AddInstrument(unsigned address, const InstrumentOptions& options) {
    // Only 0..15 is allowed because Selected picks the instrument from the high nibble of the
    // address register, which can only name sixteen slots.
    if (address > 15)
        return nullptr;
    std::lock_guard guard(mutex_);
    // Assigning to the slot destroys any instrument already there, so a pointer returned earlier
    // for that address no longer refers to a live object.
    instruments_[address] = std::make_unique<VirtualInstrument>(options, clock_);
    return instruments_[address].get();
}

VirtualInstrument* VirtualPort::Instrument(unsigned address) {
    return address < 16 ? instruments_[address].get() : nullptr;
}

VirtualInstrument* VirtualPort::Selected() {
    // Port mode 2 still carries EPP cycles; only a port lent to the printer reaches no instrument.
    if (printer_owns_port_)
        return nullptr;
    // The high nibble picks the instrument and the low nibble picks its register (see PortIo). For
    // example, 0x35 selects instrument 3, register 5.
    return instruments_[address_register_ >> 4].get();
}

bool VirtualPort::IoControl(uint32_t code, const uint8_t* input, uint32_t input_length,
                            uint8_t* output, uint32_t output_length, uint32_t* returned) {
    std::lock_guard guard(mutex_);
    uint32_t ignored = 0;
    if (returned == nullptr)
        returned = &ignored;
    *returned = 0;
    // Null buffers are treated as zero-length, so each request below only needs to check lengths.
    if (input == nullptr)
        input_length = 0;
    if (output == nullptr)
        output_length = 0;
    switch (code) {
    case kRequestPortIo:
        return PortIo(input, input_length, output, output_length, returned);
    case kRequestPortMode: {
        // Only modes 0..3 are accepted. A rejected value leaves port_mode_ unchanged.
        if (input_length < 4 || GetU32(input) > 3)
            return false;
        port_mode_ = static_cast<int>(GetU32(input));
        // The mode change reaches an instrument only if one is at the selected address and the
        // printer does not own the port.
        if (VirtualInstrument* device = Selected())
            device->PortModeSelected(port_mode_);
        return true;
    }
    case kRequestPortOwner:
        if (input_length < 4 || GetU32(input) > 1)
            return false;
        // A value of 0 lends the port to the printer and 1 takes it back. Any other value fails.
        printer_owns_port_ = GetU32(input) == 0;
        return true;
    case kRequestCalibrationWord: {
        VirtualInstrument* device = Selected();
        // The index must be 0..63, and the word is returned as two little-endian bytes.
        if (device == nullptr || input_length < 4 || output_length < 2 || GetU32(input) > 63)
            return false;
        const uint16_t word = device->CalibrationWord(GetU32(input));
        PutU16(output, word);
        *returned = 2;
        return true;
    }
    case kRequestLoadFpga: {
        VirtualInstrument* device = Selected();
        if (device == nullptr)
            return false;
        // The configuration stream travels in the output buffer, which the client presets, not in
        // the input.
        device->LoadFpga(output, output_length);
        return true;
    }
    case kRequestScopeData:
    case kRequestPreTriggerData:
    case kRequestRollData: {
        VirtualInstrument* device = Selected();
        if (device == nullptr || output_length < kTransferLength)
            return false;
        // Only the scope-data fill can refuse. When it does, the request fails and nothing counts
        // as returned.
        if (code == kRequestScopeData) {
            if (!device->FillScopeData(output))
                return false;
        } else if (code == kRequestPreTriggerData) {
            device->FillPreTriggerData(output);
        } else {
            device->FillRollData(output);
        }
        *returned = kTransferLength;
        return true;
    }
    case kRequestStartUp:
        return true;
    case kRequestDriverVersion:
        if (output_length < 2)
            return false;
        output[0] = kDriverVersionMajor;
        output[1] = kDriverVersionMinor;
        *returned = 2;
        return true;
    case kRequestInspect:
        return Inspect(input, input_length, output, output_length, returned);
    default:
        return false;
    }
}

bool VirtualPort::PortIo(const uint8_t* input, uint32_t input_length, uint8_t* output,
                         uint32_t output_length, uint32_t* returned) {
    if (input_length < 8)
        return false;
    // The input holds a u32 operation and a u32 register offset, followed for writes by a u32
    // value whose low byte is used.
    const uint32_t operation = GetU32(input);
    const uint32_t offset = GetU32(input + 4);
    // A write shorter than 12 bytes is not handled here and fails at the final return.
    if (operation == kPortOpWrite && input_length >= 12) {
        const auto value = static_cast<uint8_t>(GetU32(input + 8));
        if (offset == kEppAddressRegister) {
            // Writing the address register only latches the value. No instrument is told.
            address_register_ = value;
        } else if (offset == kEppDataRegister) {
            if (VirtualInstrument* device = Selected())
                device->WriteRegister(address_register_ & 0x0F, value);
        } else {
            return false;
        }
        return true;
    }
    if (operation == kPortOpRead && offset == kEppDataRegister && output_length >= 1) {
        // Nobody drives the bus: the lines float high.
        VirtualInstrument* device = Selected();
        output[0] = device ? device->ReadRegister(address_register_ & 0x0F) : 0xFF;
        *returned = 1;
        return true;
    }
    return false;
}

bool VirtualPort::Inspect(const uint8_t* input, uint32_t input_length, uint8_t* output,
                          uint32_t output_length, uint32_t* returned) {
    if (input_length < 4 || output_length < kInspectionLength)
        return false;
    // The instrument comes from the address in the request, not from the address register, so
    // inspection works even while the printer owns the port.
    VirtualInstrument* device = Instrument(GetU32(input));
    if (device == nullptr)
        return false;
    const InstrumentSnapshot s = device->Inspect();
    for (int i = 0; i < 16; ++i)
        output[i] = s.registers[i];
    output[16] = s.relay[0];
    output[17] = s.relay[1];
    for (int i = 0; i < 8; ++i)
        output[18 + i] = s.dac[i];
    // The -1 that means the FPGA is not configured is encoded as 0xFF.
    output[26] = s.fpga_mode < 0 ? 0xFF : static_cast<uint8_t>(s.fpga_mode);
    output[27] = 0;
    // The counters follow as little-endian u32 values at offsets 28, 32, 36 and 40.
    PutU32(output + 28, s.protocol_errors);
    PutU32(output + 32, s.relay_latches);
    PutU32(output + 36, s.dac_loads);
    PutU32(output + 40, s.records_read);
    *returned = kInspectionLength;
    return true;
}

} // namespace k740
