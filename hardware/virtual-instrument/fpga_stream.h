// Acceptance of an FPGA configuration stream. The stream starts at the sync byte 0xFF; bytes 1..4
// hold the body length L in the packed form ((b1 & 0x0F) << 20 | b2 << 12 | b3 << 4 | b4 >> 4);
// byte 5 is the hardware mode (0 normal, 1 HT, 2 roll); bytes 6..L+15 are the body; bytes
// L+16..L+19 are the zlib CRC-32 of bytes 0..L+15, little-endian. Bytes after that are ignored.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace k740 {

// The hardware mode the stream configures, or nothing when the stream is not acceptable.
std::optional<int> CheckFpgaStream(const uint8_t* bytes, size_t length);

// A correct stream for mode with a body of body_length bytes; the instrument layer builds its own
// from the image, tests use this one.
std::vector<uint8_t> MakeFpgaStream(int mode, uint32_t body_length);

} // namespace k740
