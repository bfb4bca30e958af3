// The parallel-port driver as the instrument layer sees it: device-control requests with an input
// block and an output buffer. The virtual port service implements it, in process or over a socket.
#pragma once
#include <cstdint>

namespace k740 {

class ZulepbDevice {
public:
    virtual ~ZulepbDevice() = default;
    // One device-control request. The output buffer is in/out: some requests read a preset or a
    // request header from its first bytes. Returns false when the request failed; *returned then
    // tells nothing.
    virtual bool IoControl(uint32_t code, const uint8_t* input, uint32_t input_length,
                           uint8_t* output, uint32_t output_length, uint32_t* returned) = 0;
};

// Wire form of one request on the virtual port service's Unix-domain socket, all fields
// little-endian:
//   request: u32 code, u32 input length, u32 output length, u32 preset length,
//            input bytes, preset bytes (the first min(output length, 8) bytes of the output)
//   reply:   u32 ok (1 = done, 0 = failed), u32 returned length (<= output length),
//            returned bytes
// A request the service cannot parse gets the reply ok = 0 with no bytes; the service goes on.
constexpr uint32_t kZulepbMaxInput = 65536;
constexpr uint32_t kZulepbMaxOutput = 65536;
constexpr uint32_t kZulepbPresetLength = 8;
constexpr const char* kZulepbSocketName = "zulepb.sock"; // inside RuntimeDirectory()

} // namespace k740
