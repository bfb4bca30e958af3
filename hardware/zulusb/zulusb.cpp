// libzulusb.so: the USB driver library with its fourteen exports. It talks to a virtual
// instrument hosted in the calling process, and only when one is configured: the environment
// variable K740_VIRTUAL_USB set to "1" gives an instrument with the default signals, set to a file
// name it takes the "[usb]" section of that settings file (zulepbd --help describes the form).
// Otherwise USBInitDevice fails and the caller uses the parallel port.
#include "virtual-instrument/clock.h"
#include "virtual-instrument/signals_file.h"
#include "virtual-instrument/virtual_port.h"
#include "virtual-instrument/zulepb_requests.h"
#include "wire/little_endian.h"
#include "wire/transfer_trim.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

namespace k740 {
namespace {

std::mutex g_mutex;
std::unique_ptr<VirtualPort> g_port;

bool ConfiguredInstrument(InstrumentOptions* options) {
    const char* setting = std::getenv("K740_VIRTUAL_USB");
    if (setting == nullptr || *setting == '\0')
        return false;
    if (std::string(setting) == "1") {
        *options = InstrumentOptions{};
        return true;
    }
    SignalsFile file;
    std::string error;
    if (!LoadSignalsFile(setting, &file, &error) || !file.usb)
        return false;
    *options = file.usb_options;
    return true;
}

VirtualPort* Port() {
    std::lock_guard guard(g_mutex);
    return g_port.get();
}

void PortRequest(uint32_t code, std::initializer_list<uint32_t> words, uint8_t* output = nullptr,
                 uint32_t output_length = 0) {
    VirtualPort* port = Port();
    if (port == nullptr)
        return;
    uint8_t input[12] = {};
    uint32_t length = 0;
    for (uint32_t w : words) {
        for (int i = 0; i < 4; ++i)
            input[length++] = static_cast<uint8_t>(w >> (8 * i));
    }
    uint32_t returned = 0;
    port->IoControl(code, input, length, output, output_length, &returned);
}

} // namespace
} // namespace k740

using namespace k740;

extern "C" {

__attribute__((visibility("default"))) int USBInitDevice() {
    std::lock_guard guard(g_mutex);
    if (g_port)
        return 0;
    InstrumentOptions options;
    if (!ConfiguredInstrument(&options))
        return 1;
    g_port = std::make_unique<VirtualPort>(SteadyNanoClock());
    g_port->AddInstrument(0, options);
    return 0;
}

__attribute__((visibility("default"))) void USBWriteAddress(uint8_t address) {
    PortRequest(kRequestPortIo, {kPortOpWrite, kEppAddressRegister, address});
}

__attribute__((visibility("default"))) void USBWriteData(uint8_t value) {
    PortRequest(kRequestPortIo, {kPortOpWrite, kEppDataRegister, value});
}

__attribute__((visibility("default"))) uint8_t USBReadData() {
    uint8_t value = 0;
    PortRequest(kRequestPortIo, {kPortOpRead, kEppDataRegister}, &value, 1);
    return value;
}

__attribute__((visibility("default"))) void USBSetEPB() {}

__attribute__((visibility("default"))) void USBLoadFPGA(const uint8_t* buffer, uint32_t length) {
    if (buffer == nullptr)
        return;
    // The port only reads the configuration bytes.
    PortRequest(kRequestLoadFpga, {}, const_cast<uint8_t*>(buffer), length);
}

__attribute__((visibility("default"))) void USBReadFromEEPROM(uint16_t index, uint16_t* word) {
    if (word == nullptr)
        return;
    uint8_t out[2] = {0xB3, 0x15};
    PortRequest(kRequestCalibrationWord, {index, 0}, out, 2);
    *word = GetU16(out);
}

__attribute__((visibility("default"))) void USBRetrieveScopeData(uint8_t* transfer) {
    if (transfer != nullptr)
        PortRequest(kRequestScopeData, {}, transfer, kTransferLength);
}

__attribute__((visibility("default"))) void USBRetrieveRollModeData(uint8_t* transfer) {
    if (transfer != nullptr)
        PortRequest(kRequestRollData, {}, transfer, kTransferLength);
}

__attribute__((visibility("default"))) void USBRetrievePreTriggerData(uint8_t* transfer) {
    if (transfer != nullptr)
        PortRequest(kRequestPreTriggerData, {}, transfer, kTransferLength);
}

__attribute__((visibility("default"))) void GetDriverVersion(uint8_t* version) {
    if (version != nullptr)
        PortRequest(kRequestDriverVersion, {}, version, 2);
}

// Exported with the others; the instrument layer looks them up but never calls them.
__attribute__((visibility("default"))) void USBFlushBuffer() {}
__attribute__((visibility("default"))) void USBWriteBuffer() {}
__attribute__((visibility("default"))) void SetDLLBehaviour() {}

} // extern "C"
