// The wire form of driver requests on the service's socket, server side: takes whole requests out
// of the bytes a client sent, executes them on the port in order and appends their replies.
#pragma once
#include "wire/zulepb_device.h"

#include <cstddef>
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

// Serves the whole requests at the front of input one after the other, as long as reply holds
// fewer than reply_limit bytes (so a client that sends many requests and reads nothing cannot
// make the replies grow without bound). Stops at an incomplete request and after a malformed one.
struct ServedRequests {
    int count = 0;          // requests executed
    bool malformed = false; // a header that cannot be followed ended the stream
};
ServedRequests ServeRequests(ZulepbDevice& port, std::vector<uint8_t>& input,
                             std::vector<uint8_t>& reply, std::vector<uint8_t>& scratch,
                             size_t reply_limit);

} // namespace k740
