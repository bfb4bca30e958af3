// Builders of server-to-client frames for the protocol tests.
#pragma once
#include "wire/command_table.h"
#include "wire/little_endian.h"

#include <algorithm>
#include <string>
#include <vector>
#include <zlib.h>

namespace k740::test {

using Bytes = std::vector<uint8_t>;

// Compresses with zlib at Z_BEST_SPEED into a buffer sized by compressBound, then trims it to the
// length compress2 wrote.
inline Bytes Packed(const Bytes& plain) {
    uLongf length = compressBound(plain.size());
    Bytes packed(length);
    compress2(packed.data(), &length, plain.data(), plain.size(), Z_BEST_SPEED);
    packed.resize(length);
    return packed;
}

// Op in byte 0, byte 1 left zero, and the record from byte 2 on.
inline Bytes StatusFrame(uint8_t op, const Bytes& record) {
    Bytes frame(2 + record.size());
    frame[0] = op;
    std::copy(record.begin(), record.end(), frame.begin() + 2);
    return frame;
}

// Four bytes: op, a zero byte, then the result written by PutU16 at offset 2.
inline Bytes ResultFrame(uint8_t op, uint16_t result) {
    Bytes frame = {op, 0, 0, 0};
    PutU16(frame.data() + 2, result);
    return frame;
}

// The length field counts the text plus a trailing byte that stays zero; for example, "hi" gives a
// 7-byte frame with length 3.
inline Bytes ChatFrame(const std::string& text) {
    Bytes frame(4 + text.size() + 1);
    frame[0] = kOpChatText;
    PutU16(frame.data() + 2, static_cast<uint16_t>(text.size() + 1));
    for (size_t i = 0; i < text.size(); ++i)
        frame[4 + i] = static_cast<uint8_t>(text[i]);
    return frame;
}

// A Data reply; for status 2 the block header and both blocks follow.
inline Bytes DataFrame(uint16_t status, Bytes descriptor, uint8_t echo = 0, const Bytes& a = {},
                       const Bytes& b = {}) {
    // Op and status form a 4-byte head, followed by the descriptor.
    Bytes frame = {kOpData, 0, 0, 0};
    PutU16(frame.data() + 2, status);
    frame.insert(frame.end(), descriptor.begin(), descriptor.end());
    if (status == 2) {
        // Ten bytes: echo, a zero byte, then the sizes of a and b as 32-bit values.
        uint8_t header[10] = {echo, 0};
        PutU32(header + 2, static_cast<uint32_t>(a.size()));
        PutU32(header + 6, static_cast<uint32_t>(b.size()));
        frame.insert(frame.end(), header, header + 10);
        frame.insert(frame.end(), a.begin(), a.end());
        frame.insert(frame.end(), b.begin(), b.end());
    }
    return frame;
}

// Joins the parts in order into one buffer, for feeding several frames at once.
inline Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

} // namespace k740::test
