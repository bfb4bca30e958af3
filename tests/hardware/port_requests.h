// Driver requests as the instrument layer sends them, for driving a virtual port in tests.
#pragma once
#include "virtual-instrument/virtual_port.h"
#include "virtual-instrument/zulepb_requests.h"
#include "wire/little_endian.h"

#include <array>
#include <cstdint>
#include <vector>

namespace k740::test {

inline std::vector<uint8_t> Words(std::initializer_list<uint32_t> words) {
    std::vector<uint8_t> out;
    for (uint32_t w : words)
        AppendU32(out, w);
    return out;
}

// The host side of one port: address byte cache-free register access and the bulk requests.
class PortHost {
public:
    explicit PortHost(ZulepbDevice& port) : port_(port) {}

    bool Request(uint32_t code, const std::vector<uint8_t>& in, uint8_t* out = nullptr,
                 uint32_t out_length = 0) {
        uint32_t returned = 0;
        return port_.IoControl(code, in.data(), static_cast<uint32_t>(in.size()), out, out_length,
                               &returned);
    }
    void WriteAddress(uint8_t a) {
        Request(kRequestPortIo, Words({kPortOpWrite, kEppAddressRegister, a}));
    }
    void WriteData(uint8_t v) {
        Request(kRequestPortIo, Words({kPortOpWrite, kEppDataRegister, v}));
    }
    uint8_t ReadData() {
        uint8_t v = 0;
        Request(kRequestPortIo, Words({kPortOpRead, kEppDataRegister}), &v, 1);
        return v;
    }
    void Write(unsigned device, int slot, uint8_t v) {
        WriteAddress(static_cast<uint8_t>(device << 4 | slot));
        WriteData(v);
    }
    uint8_t Read(unsigned device, int slot) {
        WriteAddress(static_cast<uint8_t>(device << 4 | slot));
        return ReadData();
    }
    void SelectMode(uint32_t mode) { Request(kRequestPortMode, Words({mode, 0, 0})); }

    // The relay protocol for channel 0 or 1 with control base 0x50.
    void FlushRelay(unsigned device, int channel, uint8_t word) {
        const uint8_t clock = channel == 0 ? 0x01 : 0x04;
        const uint8_t data = channel == 0 ? 0x02 : 0x08;
        for (int bit = 7; bit >= 0; --bit) {
            const uint8_t d = (word >> bit) & 1 ? data : 0;
            Write(device, 1, d);
            Write(device, 1, d | clock);
            Write(device, 1, d);
        }
        Write(device, 1, 0x70);
    }
    // The DAC protocol: three channel bits, a 0 bit, eight value bits, then the load pulse.
    void FlushDac(unsigned device, int channel, uint8_t value) {
        const uint16_t word = static_cast<uint16_t>(channel << 9 | value);
        for (int bit = 11; bit >= 0; --bit) {
            const uint8_t b = (word >> bit) & 1;
            Write(device, 2, 0x0A | b);
            Write(device, 2, 0x08 | b);
        }
        Write(device, 2, 0x09);
        Write(device, 2, 0x01);
        Write(device, 2, 0x09);
    }

    std::array<uint8_t, kInspectionLength> Inspect(unsigned device) {
        std::array<uint8_t, kInspectionLength> out{};
        Request(kRequestInspect, Words({device}), out.data(), kInspectionLength);
        return out;
    }

private:
    ZulepbDevice& port_;
};

} // namespace k740::test
