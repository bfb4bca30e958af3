// The wire form of one driver request on the service's socket, server side: takes the first
// request out of the bytes a client sent, executes it on the port and appends the reply.
#pragma once
#include "wire/zulepb_device.h"

#include <cstdint>
#include <vector>

namespace k740 {

enum class FrameResult {
    Incomplete, // not a whole request yet: wait for more bytes
    Served,     // one request executed and answered; its bytes removed from the input
    Malformed,  // a header that cannot be followed: error reply appended, input discarded
};

// scratch is the output buffer reused between calls.
FrameResult ServeOneRequest(ZulepbDevice& port, std::vector<uint8_t>& input,
                            std::vector<uint8_t>& reply, std::vector<uint8_t>& scratch);

} // namespace k740
