// Arbitrary driver request sequences against a virtual port with two instruments: every request
// code with arbitrary inputs, output sizes and presets, time moving between requests.
#include "virtual-instrument/virtual_port.h"
#include "virtual-instrument/zulepb_requests.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// These are the driver's named request codes plus 0xFFFFFFFF. A header byte taken modulo
// kCodeCount picks one.
constexpr uint32_t kCodes[] = {
    k740::kRequestPortIo,         k740::kRequestLoadFpga,        k740::kRequestScopeData,
    k740::kRequestPreTriggerData, k740::kRequestRollData,        k740::kRequestPortMode,
    k740::kRequestPortOwner,      k740::kRequestCalibrationWord, k740::kRequestStartUp,
    k740::kRequestDriverVersion,  k740::kRequestInspect,         0xFFFFFFFF,
};
constexpr size_t kCodeCount = sizeof kCodes / sizeof kCodes[0];
// The largest size, 65536, equals the size of the output vector, so every chosen output length
// fits that buffer.
constexpr uint32_t kOutputSizes[] = {0, 1, 2, 8, 40, 44, 4096, 65535, 65536};
constexpr size_t kOutputSizeCount = sizeof kOutputSizes / sizeof kOutputSizes[0];

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    k740::VirtualClock clock;
    k740::VirtualPort port(clock.Source());
    k740::InstrumentOptions options;
    options.channels[1].noise = 0.1;
    port.AddInstrument(0, options);
    port.AddInstrument(5, options);
    std::vector<uint8_t> output(65536);
    size_t at = 0;
    // Each request starts with a 4-byte header: the code index, the input length (0 to 15, cut to
    // the bytes left), the output size index and a clock step. For example, header 13, 20, 4, 2
    // picks kCodes[1], 4 input bytes and output size 40, then advances the clock by 74,000.
    while (at + 4 <= size) {
        const uint32_t code = kCodes[data[at] % kCodeCount];
        const size_t input_length = std::min<size_t>(data[at + 1] % 16, size - at - 4);
        const uint32_t output_length = kOutputSizes[data[at + 2] % kOutputSizeCount];
        clock.Advance(static_cast<int64_t>(data[at + 3]) * 37'000);
        at += 4;
        const uint8_t* input = data + at;
        // The bytes after the input both preset the output and begin the next header.
        at += input_length;
        // The next bytes preset the output (bulk request headers).
        const size_t preset = std::min<size_t>(8, size - at);
        std::memcpy(output.data(), data + at, preset);
        uint32_t returned = 0;
        // A zero length is passed as a null pointer, so the port sees the no-buffer case.
        port.IoControl(code, input_length ? input : nullptr, static_cast<uint32_t>(input_length),
                       output_length ? output.data() : nullptr, output_length, &returned);
        // The port must never report more bytes returned than the output size it was given.
        if (returned > output_length)
            __builtin_trap();
    }
    return 0;
}
