// How a bulk read's 64 KiB transfer buffer travels over the port service's socket: each channel's
// half without the zero bytes that end it. A record of one screen fills a few hundred bytes of
// each half, so most of the buffer never has to be copied through the socket.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace k740 {

constexpr uint32_t kTransferLength = 65536;
constexpr uint32_t kTransferHalf = kTransferLength / 2; // channel A's half, then channel B's
// The longest trimmed form: both halves whole and the length field of A's part.
constexpr uint32_t kMostTrimmedTransfer = kTransferLength + 4;
// The verdict of a reply that carries the trimmed form (1 is done with the output as it is, 0
// failed): a client also understands a service that still sends the whole buffer.
constexpr uint32_t kReplyDoneTrimmed = 2;

// The requests whose output is the whole transfer buffer travel trimmed.
bool TravelsTrimmed(uint32_t code, uint32_t output_length);

// Appends the trimmed form of a whole transfer buffer: u32 length of A's part, A's part, then B's
// part (the rest of the form), each part its half up to the last non-zero byte.
void AppendTrimmedTransfer(const uint8_t* transfer, std::vector<uint8_t>& out);

// Restores the whole transfer buffer from its trimmed form; false (and the buffer untouched) when
// the form cannot be one.
bool RestoreTrimmedTransfer(const uint8_t* trimmed, size_t length, uint8_t* transfer);

} // namespace k740
