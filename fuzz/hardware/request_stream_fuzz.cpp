// Arbitrary bytes from a client, in arbitrary pieces, through the service's request framing onto
// a virtual port: every reply is well-formed and nothing reads or writes out of bounds.
#include "virtual-instrument/virtual_port.h"
#include "zulepbd/request_framing.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    k740::VirtualClock clock;
    k740::VirtualPort port(clock.Source());
    port.AddInstrument(0, {});
    std::vector<uint8_t> input, reply, scratch;
    size_t at = 0;
    while (at < size) {
        // The first byte of each piece says how long the piece is.
        const size_t piece = std::min<size_t>(1 + data[at] * 4, size - at - 1);
        input.insert(input.end(), data + at + 1, data + at + 1 + piece);
        at += 1 + piece;
        clock.Advance(1'000'000);
        for (;;) {
            reply.clear();
            const auto result = k740::ServeOneRequest(port, input, reply, scratch);
            if (result == k740::FrameResult::Incomplete)
                break;
            if (reply.size() < 8)
                __builtin_trap();
            const uint32_t length = reply[4] | reply[5] << 8 | reply[6] << 16 | reply[7] << 24;
            if (reply.size() != 8 + length || length > k740::kZulepbMaxOutput)
                __builtin_trap();
            if (result == k740::FrameResult::Malformed)
                return 0; // the service closes such a connection
        }
    }
    return 0;
}
