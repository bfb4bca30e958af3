// Register behaviour of the recording port stand-in.
#include "fake_port.h"

#include "instrument/epp_backend.h"
#include "instrument/fpga_image.h"
#include "wire/little_endian.h"

namespace k740::test {

// Every request code is logged and any returned count zeroed before dispatch, so failed and
// unknown requests still show in the traffic. Codes not listed succeed with no effect.
bool FakePort::IoControl(uint32_t code, const uint8_t* input, uint32_t input_length,
                         uint8_t* output, uint32_t output_length, uint32_t* returned) {
    requests.push_back(code);
    if (returned)
        *returned = 0;
    switch (code) {
    case kRequestPortIo: {
        // Fewer than 8 bytes cannot hold both the operation word and the port offset, so the
        // request fails.
        if (input_length < 8)
            return false;
        const uint32_t operation = GetU32(input), offset = GetU32(input + 4);
        // A write needs a third word for its value. It is logged at any offset, but only the
        // address and data registers change state. A write shorter than 12 bytes ends up returning
        // false.
        if (operation == kPortOpWrite && input_length >= 12) {
            const uint8_t value = static_cast<uint8_t>(GetU32(input + 8));
            writes.push_back({offset, value});
            if (offset == kEppAddressRegister)
                address_register = value;
            else if (offset == kEppDataRegister)
                WriteData(value);
            return true;
        }
        // Reads ignore the offset and always return the data register of the addressed instrument.
        if (operation == kPortOpRead && output_length >= 1) {
            output[0] = ReadData();
            if (returned)
                *returned = 1;
            return true;
        }
        return false;
    }
    case kRequestPortMode:
        port_mode = static_cast<int>(GetU32(input));
        port_modes.push_back(port_mode);
        return true;
    case kRequestPortOwner:
        owners.push_back(GetU32(input));
        return true;
    case kRequestCalibrationWord: {
        // The high nibble of the address register picks the instrument; for example, 0x31 selects
        // slot 3. The low 6 bits of the input pick the word, which is returned low byte first.
        auto& device = instruments[address_register >> 4];
        if (!device)
            return false;
        const uint16_t word = device->eeprom[GetU32(input) & 63];
        output[0] = static_cast<uint8_t>(word);
        output[1] = static_cast<uint8_t>(word >> 8);
        return true;
    }
    case kRequestLoadFpga:
        ReceiveConfiguration(output, output_length);
        return true;
    case kRequestDriverVersion:
        output[0] = 3;
        output[1] = 7;
        return true;
    default:
        return true;
    }
}

void FakePort::WriteData(uint8_t value) {
    auto& device = instruments[address_register >> 4];
    if (!device)
        return;
    // The low nibble selects the register: 0 is the configuration register, 1 control, 2 serial.
    // Other registers drop writes.
    switch (address_register & 0x0F) {
    case 0:
        if (value == 0xF0)
            device->identifying = true;
        else if (value == 0xF4)
            device->identifying = false;
        else if (value == 0x64 && !device->never_clears)
            device->configured = false;
        break;
    case 1:
        device->control = value;
        break;
    case 2:
        device->serial_writes.push_back(value);
        break;
    default:
        break;
    }
}

uint8_t FakePort::ReadData() {
    auto& device = instruments[address_register >> 4];
    if (!device)
        return 0;
    switch (address_register & 0x0F) {
    // While identifying, reads give the identification byte; otherwise only bit 0x40 reports the
    // configured state.
    case 0:
        if (device->identifying)
            return device->identification;
        return device->configured ? 0x40 : 0x00;
    case 1: {
        // The read-back is the complement of the last control write, for example 0x55 reads 0xAA.
        // In a bad port mode bit 7 is flipped as well, giving 0x2A.
        const uint8_t echo = static_cast<uint8_t>(~device->control);
        // A bad transfer variant garbles the test patterns, not the 0x50 presence probe.
        const bool garbled = device->bad_port_modes.count(port_mode) && device->control != 0x50;
        return garbled ? echo ^ 0x80 : echo;
    }
    default:
        return 0;
    }
}

// Accepts exactly a stream with sync, length, mode and a matching CRC.
void FakePort::ReceiveConfiguration(const uint8_t* bytes, uint32_t length) {
    // Each transfer is logged before any check, even when no instrument is addressed.
    fpga_transfers.emplace_back(bytes, bytes + length);
    auto& device = instruments[address_register >> 4];
    if (!device || length < 6 || bytes[0] != 0xFF)
        return;
    // L is 24 bits: the low nibble of byte 1, bytes 2 and 3, and the high nibble of byte 4. Bytes
    // 00 01 77 00 give 4096 + 1904 = 6000.
    const uint32_t l =
        ((bytes[1] & 0x0F) << 20) | (bytes[2] << 12) | (bytes[3] << 4) | (bytes[4] >> 4);
    // The stream must hold L + 16 bytes under the CRC plus 4 bytes for the CRC itself.
    if (static_cast<uint64_t>(l) + 20 > length)
        return;
    uint32_t crc = 0xFFFFFFFFu;
    for (uint32_t i = 0; i < l + 16; ++i)
        crc = Crc32Update(crc, bytes[i]);
    crc ^= 0xFFFFFFFFu;
    // The CRC stored right after the covered bytes must match, and a mode byte above 2 rejects the
    // stream.
    if (GetU32(bytes + l + 16) != crc || bytes[5] > 2)
        return;
    // A valid stream is counted and its mode recorded even when accept_configuration is false.
    // Only the done bit stays clear then.
    ++device->configurations_received;
    device->last_configuration_mode = bytes[5];
    if (device->accept_configuration)
        device->configured = true;
}

std::vector<uint8_t> FakePort::DataWrites() const {
    std::vector<uint8_t> out;
    for (const PortWrite& w : writes) {
        if (w.offset == kEppDataRegister)
            out.push_back(w.value);
    }
    return out;
}

// Instrument state, the address register and the port mode survive, so a test can clear traffic
// between steps without resetting the devices.
void FakePort::ClearLogs() {
    requests.clear();
    writes.clear();
    port_modes.clear();
    owners.clear();
    fpga_transfers.clear();
    for (auto& device : instruments) {
        if (device) {
            device->serial_writes.clear();
        }
    }
}

CalibrationWords GoodCalibration() {
    CalibrationWords w{};
    for (int m = 0; m < 9; ++m) {
        w[10 + m] = static_cast<uint16_t>(((180 + 8 * m) << 8) | (184 + 8 * m));
        w[19 + m] = static_cast<uint16_t>(((190 + 7 * m) << 8) | (192 + 7 * m));
    }
    for (int ch = 0; ch < 2; ++ch) {
        for (int j = 0; j < 3; ++j) {
            w[28 + 3 * ch + j] = static_cast<uint16_t>((100 << 8) | 120);
            w[46 + 3 * ch + j] = static_cast<uint16_t>((140 << 8) | 110);
            w[36 + 3 * ch + j] = static_cast<uint16_t>(30000 + 1000 * j);
            w[52 + 3 * ch + j] = static_cast<uint16_t>(40000 + 1000 * j);
        }
        w[34 + ch] = 510;
        w[42 + 2 * ch] = static_cast<uint16_t>((200 << 8) | 20);
        w[43 + 2 * ch] = static_cast<uint16_t>((230 << 8) | 30);
    }
    w[58] = static_cast<uint16_t>((110 << 8) | 60);
    // Word 63 makes the 16-bit sum of all 64 words wrap to zero. A sum of 0x1234 gives 0xEDCC, and
    // a sum of 0 gives 0, since 0x10000 truncates.
    uint16_t sum = 0;
    for (int i = 0; i < 63; ++i)
        sum = static_cast<uint16_t>(sum + w[i]);
    w[63] = static_cast<uint16_t>(0x10000 - sum);
    return w;
}

} // namespace k740::test
