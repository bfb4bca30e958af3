// Sync byte, length field, mode byte and CRC of a configuration stream.
#include "virtual-instrument/fpga_stream.h"
#include "wire/little_endian.h"

#include <zlib.h>

namespace k740 {

namespace {

// The CRC covers stream bytes 0..L+15 and follows them.
constexpr size_t kHeaderLength = 16;
constexpr size_t kCrcLength = 4;

// Standard zlib CRC-32, started from the initial value that crc32(0, Z_NULL, 0) returns. The
// length is narrowed to zlib's uInt.
uint32_t Crc(const uint8_t* bytes, size_t length) {
    return static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), bytes, static_cast<uInt>(length)));
}

} // namespace

std::optional<int> CheckFpgaStream(const uint8_t* bytes, size_t length) {
    if (bytes == nullptr || length < 6 || bytes[0] != 0xFF)
        return std::nullopt;
    // Rebuilds the packed 24-bit body length. For example, bytes 1..4 of 0x00, 0x01, 0x23, 0x40
    // give 4096 + 560 + 4 = 4660, so the CRC sits at offset 4676. The length < 6 check above keeps
    // bytes 1..5 readable.
    const size_t body = (static_cast<size_t>(bytes[1] & 0x0F) << 20) |
                        (static_cast<size_t>(bytes[2]) << 12) |
                        (static_cast<size_t>(bytes[3]) << 4) | (bytes[4] >> 4);
    const size_t crc_at = body + kHeaderLength;
    // The buffer must reach the end of the CRC. Anything after it is accepted and ignored.
    if (length < crc_at + kCrcLength)
        return std::nullopt;
    const int mode = bytes[5];
    if (mode > 2)
        return std::nullopt;
    // The stored CRC is compared with the CRC of every byte before it, header included.
    const uint32_t stored = GetU32(bytes + crc_at);
    if (stored != Crc(bytes, crc_at))
        return std::nullopt;
    return mode;
}

std::vector<uint8_t> MakeFpgaStream(int mode, uint32_t body_length) {
    std::vector<uint8_t> s(body_length + kHeaderLength + kCrcLength);
    s[0] = 0xFF;
    // The inverse of the packing that CheckFpgaStream undoes: high nibble in byte 1, then bytes 2
    // and 3, then the low nibble in the top half of byte 4.
    s[1] = static_cast<uint8_t>((body_length >> 20) & 0x0F);
    s[2] = static_cast<uint8_t>(body_length >> 12);
    s[3] = static_cast<uint8_t>(body_length >> 4);
    s[4] = static_cast<uint8_t>((body_length & 0x0F) << 4);
    s[5] = static_cast<uint8_t>(mode);
    // Filler bytes depend only on their index and the mode, so the same arguments always build the
    // same stream.
    for (size_t i = 6; i < body_length + kHeaderLength; ++i)
        s[i] = static_cast<uint8_t>(i * 37 + mode);
    const uint32_t crc = Crc(s.data(), body_length + kHeaderLength);
    for (size_t i = 0; i < kCrcLength; ++i)
        s[body_length + kHeaderLength + i] = static_cast<uint8_t>(crc >> (8 * i));
    return s;
}

} // namespace k740
