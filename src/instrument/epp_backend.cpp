// Encoding of the port driver requests: little-endian u32 fields, results ignored unless a read
// needs them.
#include "instrument/epp_backend.h"

#include "wire/little_endian.h"
#include "wire/zulepb_device.h"

#include <array>
#include <cstring>

namespace k740 {

namespace {

template <size_t N> std::array<uint8_t, N> Words(std::initializer_list<uint32_t> words) {
    // Each value is written little-endian at the next four bytes, and bytes past the values stay
    // zero.
    std::array<uint8_t, N> out{};
    size_t at = 0;
    for (uint32_t w : words) {
        PutU32(out.data() + at, w);
        at += 4;
    }
    return out;
}

} // namespace

void EppBackend::PortWrite(uint32_t offset, uint8_t value) {
    // Operation, register offset and value go as three u32 fields. The request is posted, so
    // nothing is waited for until Flush or a request that is waited on.
    auto in = Words<12>({kPortOpWrite, offset, value});
    device_.Post(kRequestPortIo, in.data(), in.size());
}

void EppBackend::Flush() {
    // Sends any posted register writes.
    device_.Flush();
}

void EppBackend::WriteAddress(uint8_t address) {
    PortWrite(kEppAddressRegister, address);
}

void EppBackend::WriteData(uint8_t value) {
    PortWrite(kEppDataRegister, value);
}

uint8_t EppBackend::ReadData() {
    auto in = Words<8>({kPortOpRead, kEppDataRegister});
    uint8_t value = 0;
    uint32_t returned = 0;
    // A failed request reads as 0.
    if (!device_.IoControl(kRequestPortIo, in.data(), in.size(), &value, 1, &returned))
        return 0;
    return value;
}

void EppBackend::SetPortMode(int mode) {
    // The mode goes in the first field, and the other two fields are zero.
    auto in = Words<12>({static_cast<uint32_t>(mode), 0, 0});
    uint32_t returned = 0;
    device_.IoControl(kRequestPortMode, in.data(), in.size(), nullptr, 0, &returned);
}

void EppBackend::SetPortOwner(bool instrument) {
    // Passes 1 for the instrument and 0 otherwise. ActivatePrinterPort passes false when it lends
    // the port.
    auto in = Words<12>({instrument ? 1u : 0u, 0, 0});
    uint32_t returned = 0;
    device_.IoControl(kRequestPortOwner, in.data(), in.size(), nullptr, 0, &returned);
}

void EppBackend::LoadFpga(const uint8_t* bytes, uint32_t length) {
    // The request carries the configuration in its output buffer; the driver only reads it.
    uint32_t returned = 0;
    device_.IoControl(kRequestLoadFpga, nullptr, 0, const_cast<uint8_t*>(bytes), length, &returned);
}

uint16_t EppBackend::ReadEeprom(uint16_t index) {
    auto in = Words<8>({index, 0});
    // Prefilled, so a request that succeeds without writing gives the same word as a failure: the
    // preset bytes read little-endian are 0x15B3.
    uint8_t out[2] = {0xB3, 0x15};
    uint32_t returned = 0;
    if (!device_.IoControl(kRequestCalibrationWord, in.data(), in.size(), out, 2, &returned))
        return 0x15B3;
    return GetU16(out);
}

void EppBackend::RetrieveScopeData(uint8_t* transfer) {
    uint32_t returned = 0;
    // Each retrieval needs a transfer buffer of 65536 bytes.
    device_.IoControl(kRequestScopeData, nullptr, 0, transfer, 65536, &returned);
}

void EppBackend::RetrievePreTriggerData(uint8_t* transfer) {
    uint32_t returned = 0;
    device_.IoControl(kRequestPreTriggerData, nullptr, 0, transfer, 65536, &returned);
}

void EppBackend::RetrieveRollModeData(uint8_t* transfer) {
    uint32_t returned = 0;
    device_.IoControl(kRequestRollData, nullptr, 0, transfer, 65536, &returned);
}

bool EppBackend::DriverVersion(uint8_t version[2]) {
    // version is both input and output. On failure it is left untouched.
    uint8_t buffer[2] = {version[0], version[1]};
    uint32_t returned = 0;
    if (!device_.IoControl(kRequestDriverVersion, buffer, 2, buffer, 2, &returned))
        return false;
    std::memcpy(version, buffer, 2);
    return true;
}

void EppBackend::StartUpCall() {
    uint8_t zero[4] = {};
    uint32_t returned = 0;
    // The input length is 0; the zero buffer only supplies a valid pointer.
    device_.IoControl(kRequestStartUp, zero, 0, nullptr, 0, &returned);
}

} // namespace k740
