// Arbitrary bytes from a client, in arbitrary pieces, through the service's request framing onto
// a virtual port, several requests served at a time as the service serves them: every reply is
// well-formed, there is one per request served, and nothing reads or writes out of bounds.
#include "virtual-instrument/virtual_port.h"
#include "wire/transfer_trim.h"
#include "zulepbd/request_framing.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

uint32_t U32(const uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The number of whole replies in bytes, or -1 when they do not parse exactly. A whole transfer
// buffer comes trimmed (a little longer than the output at most) and must restore.
int CountReplies(const std::vector<uint8_t>& bytes) {
    static std::vector<uint8_t> transfer(k740::kTransferLength);
    int count = 0;
    size_t at = 0;
    while (at < bytes.size()) {
        if (bytes.size() - at < 8)
            return -1;
        const uint32_t ok = U32(&bytes[at]);
        const uint32_t length = U32(&bytes[at + 4]);
        const bool trimmed = ok == k740::kReplyDoneTrimmed;
        if (ok > k740::kReplyDoneTrimmed ||
            length > (trimmed ? k740::kMostTrimmedTransfer : k740::kZulepbMaxOutput) ||
            (ok == 0 && length != 0) || bytes.size() - at - 8 < length)
            return -1;
        if (trimmed && !k740::RestoreTrimmedTransfer(&bytes[at + 8], length, transfer.data()))
            return -1;
        at += 8 + length;
        ++count;
    }
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    k740::VirtualClock clock;
    k740::VirtualPort port(clock.Source());
    port.AddInstrument(0, {});
    std::vector<uint8_t> input, reply, scratch;
    size_t at = 0;
    while (at + 1 < size) {
        // The first byte of each piece says how long the piece is, the second how many reply
        // bytes the service gathers before it sends them.
        const size_t piece = std::min<size_t>(1 + data[at] * 4, size - at - 2);
        const size_t reply_limit = 1 + static_cast<size_t>(data[at + 1]) * 1024;
        input.insert(input.end(), data + at + 2, data + at + 2 + piece);
        at += 2 + piece;
        clock.Advance(1'000'000);
        for (;;) {
            reply.clear();
            const k740::ServedRequests served =
                k740::ServeRequests(port, input, reply, scratch, reply_limit);
            if (CountReplies(reply) != served.count + (served.malformed ? 1 : 0))
                __builtin_trap();
            if (served.malformed)
                return 0; // the service closes such a connection
            if (served.count == 0)
                break;
        }
    }
    return 0;
}
