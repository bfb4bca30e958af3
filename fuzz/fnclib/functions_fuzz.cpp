// Fuzz target: every trace function of the plug-in on arbitrary traces, channels and offsets.
// The output has exactly 500 bytes on the heap, so any write or read past a trace is reported.
#include "fnclib/k740fnc.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

const k740fnc_function kFunctions[K740FNC_SLOT_COUNT] = {
    function1, function2, function3,  function4,  function5,  function6,  function7,
    function8, function9, function10, function11, function12, function13, function14,
};

constexpr size_t kLength = K740FNC_TRACE_LENGTH;

int32_t ReadI32(const uint8_t* bytes) {
    return static_cast<int32_t>(
        static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
        static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Header: slot, channel, offset; then up to four traces, zero-filled where the input ends.
    if (size < 9)
        return 0;
    const int slot = data[0] % K740FNC_SLOT_COUNT;
    const int32_t channel = ReadI32(data + 1);
    const int32_t offset = ReadI32(data + 5);
    data += 9;
    size -= 9;
    std::unique_ptr<unsigned char[]> traces[4];
    for (auto& trace : traces) {
        trace = std::make_unique<unsigned char[]>(kLength);
        const size_t taken = size < kLength ? size : kLength;
        std::memcpy(trace.get(), data, taken);
        data += taken;
        size -= taken;
    }
    auto output = std::make_unique<unsigned char[]>(kLength);
    kFunctions[slot](output.get(), traces[0].get(), traces[1].get(), traces[2].get(),
                     traces[3].get(), 2, 3, channel, offset);
    return 0;
}
