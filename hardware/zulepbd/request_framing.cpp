// Parsing of request headers and building of replies.
#include "zulepbd/request_framing.h"
#include "wire/little_endian.h"

#include <algorithm>

namespace k740 {

namespace {

constexpr size_t kHeaderLength = 16;

void AppendReply(std::vector<uint8_t>& reply, bool ok, const uint8_t* data, uint32_t length) {
    AppendU32(reply, ok ? 1 : 0);
    AppendU32(reply, length);
    reply.insert(reply.end(), data, data + length);
}

} // namespace

FrameResult ServeOneRequest(ZulepbDevice& port, std::vector<uint8_t>& input,
                            std::vector<uint8_t>& reply, std::vector<uint8_t>& scratch) {
    if (input.size() < kHeaderLength)
        return FrameResult::Incomplete;
    const uint8_t* h = input.data();
    const uint32_t code = GetU32(h);
    const uint32_t input_length = GetU32(h + 4);
    const uint32_t output_length = GetU32(h + 8);
    const uint32_t preset_length = GetU32(h + 12);
    if (input_length > kZulepbMaxInput || output_length > kZulepbMaxOutput ||
        preset_length > output_length) {
        AppendReply(reply, false, nullptr, 0);
        input.clear();
        return FrameResult::Malformed;
    }
    const size_t total = kHeaderLength + input_length + preset_length;
    if (input.size() < total)
        return FrameResult::Incomplete;
    const uint8_t* request_input = h + kHeaderLength;
    scratch.assign(output_length, 0);
    std::copy_n(request_input + input_length, preset_length, scratch.begin());
    uint32_t returned = 0;
    const bool ok =
        port.IoControl(code, input_length ? request_input : nullptr, input_length,
                       output_length ? scratch.data() : nullptr, output_length, &returned);
    AppendReply(reply, ok, scratch.data(), ok ? std::min(returned, output_length) : 0);
    input.erase(input.begin(), input.begin() + static_cast<long>(total));
    return FrameResult::Served;
}

ServedRequests ServeRequests(ZulepbDevice& port, std::vector<uint8_t>& input,
                             std::vector<uint8_t>& reply, std::vector<uint8_t>& scratch,
                             size_t reply_limit) {
    ServedRequests served;
    while (reply.size() < reply_limit) {
        const FrameResult result = ServeOneRequest(port, input, reply, scratch);
        if (result == FrameResult::Incomplete)
            break;
        if (result == FrameResult::Malformed) {
            served.malformed = true;
            break;
        }
        ++served.count;
    }
    return served;
}

} // namespace k740
