// The exports of the USB driver library libzulusb.so as the instrument layer calls them. The
// library defines them with C linkage under these names; the layer looks each one up by name.
#pragma once
#include <cstdint>

namespace k740 {

constexpr const char* kZulusbLibraryName = "libzulusb.so";

extern "C" {
// 0 = device opened; anything else = no USB instrument.
using UsbInitDeviceFn = int (*)();
using UsbWriteAddressFn = void (*)(uint8_t address);
using UsbWriteDataFn = void (*)(uint8_t value);
using UsbReadDataFn = uint8_t (*)();
using UsbSetEpbFn = void (*)();
// Sends configuration bytes; length as for the port driver's FPGA request.
using UsbLoadFpgaFn = void (*)(const uint8_t* buffer, uint32_t length);
using UsbReadFromEepromFn = void (*)(uint16_t index, uint16_t* word);
// Each fills a 65536-byte transfer buffer; the scope data call first reads the request (u16
// length, first index, step) from its bytes 0..5.
using UsbRetrieveFn = void (*)(uint8_t* transfer);
using UsbGetDriverVersionFn = void (*)(uint8_t* version);
// Looked up but never called.
using UsbUnusedFn = void (*)();
}

} // namespace k740
