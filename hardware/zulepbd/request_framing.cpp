// Parsing of request headers and building of replies.
#include "zulepbd/request_framing.h"
#include "wire/little_endian.h"
#include "wire/transfer_trim.h"

#include <algorithm>

namespace k740 {

namespace {

constexpr size_t kHeaderLength = 16;

void AppendReply(std::vector<uint8_t>& reply, bool ok, const uint8_t* data, uint32_t length) {
    AppendU32(reply, ok ? 1 : 0);
    AppendU32(reply, length);
    reply.insert(reply.end(), data, data + length);
}

// A whole transfer buffer goes out trimmed: the length field says how long the trimmed form is.
void AppendTransferReply(std::vector<uint8_t>& reply, const uint8_t* transfer) {
    AppendU32(reply, kReplyDoneTrimmed);
    const size_t length_at = reply.size();
    AppendU32(reply, 0);
    AppendTrimmedTransfer(transfer, reply);
    PutU32(reply.data() + length_at, static_cast<uint32_t>(reply.size() - length_at - 4));
}

// Serves the request that starts at `at` in input and moves `at` past it.
FrameResult ServeAt(ZulepbDevice& port, const std::vector<uint8_t>& input, size_t& at,
                    std::vector<uint8_t>& reply, std::vector<uint8_t>& scratch) {
    if (input.size() - at < kHeaderLength)
        return FrameResult::Incomplete;
    const uint8_t* h = input.data() + at;
    const uint32_t code = GetU32(h);
    const uint32_t input_length = GetU32(h + 4);
    const uint32_t output_length = GetU32(h + 8);
    const uint32_t preset_length = GetU32(h + 12);
    if (input_length > kZulepbMaxInput || output_length > kZulepbMaxOutput ||
        preset_length > output_length) {
        AppendReply(reply, false, nullptr, 0);
        return FrameResult::Malformed;
    }
    const size_t total = kHeaderLength + input_length + preset_length;
    if (input.size() - at < total)
        return FrameResult::Incomplete;
    const uint8_t* request_input = h + kHeaderLength;
    scratch.assign(output_length, 0);
    std::copy_n(request_input + input_length, preset_length, scratch.begin());
    uint32_t returned = 0;
    const bool ok =
        port.IoControl(code, input_length ? request_input : nullptr, input_length,
                       output_length ? scratch.data() : nullptr, output_length, &returned);
    if (ok && TravelsTrimmed(code, output_length))
        AppendTransferReply(reply, scratch.data());
    else
        AppendReply(reply, ok, scratch.data(), ok ? std::min(returned, output_length) : 0);
    at += total;
    return FrameResult::Served;
}

// Removes what was served from the front of input, or all of it after a malformed header.
void DropServed(std::vector<uint8_t>& input, size_t at, FrameResult last) {
    if (last == FrameResult::Malformed)
        input.clear();
    else
        input.erase(input.begin(), input.begin() + static_cast<long>(at));
}

} // namespace

FrameResult ServeOneRequest(ZulepbDevice& port, std::vector<uint8_t>& input,
                            std::vector<uint8_t>& reply, std::vector<uint8_t>& scratch) {
    size_t at = 0;
    const FrameResult result = ServeAt(port, input, at, reply, scratch);
    DropServed(input, at, result);
    return result;
}

ServedRequests ServeRequests(ZulepbDevice& port, std::vector<uint8_t>& input,
                             std::vector<uint8_t>& reply, std::vector<uint8_t>& scratch,
                             size_t reply_limit) {
    ServedRequests served;
    size_t at = 0;
    FrameResult result = FrameResult::Incomplete;
    while (reply.size() < reply_limit) {
        result = ServeAt(port, input, at, reply, scratch);
        if (result != FrameResult::Served)
            break;
        ++served.count;
    }
    served.malformed = result == FrameResult::Malformed;
    // Served requests leave the input once, however many there were.
    DropServed(input, at, result);
    return served;
}

} // namespace k740
