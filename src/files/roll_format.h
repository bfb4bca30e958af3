// Layout of the roll-mode recording files (.dta for channel A, .dtb for channel B), shared by the
// recorder that writes them and the viewer that reads them.
#pragma once
#include "wire/little_endian.h"
#include <array>
#include <cstdint>

namespace k740 {

// A u32 record count at offset 0, then the body: sample bytes, escapes and 12-byte records.
constexpr uint64_t kRollHeaderSize = 4;
constexpr uint8_t kRollRecordStart = 0xFF;
constexpr uint8_t kRollEscape = 0xFE;
constexpr uint8_t kRollRecordLength = 12;

// The second byte of an escape: 0x00 stands for a sample 0xFF, anything else for 0xFE.
constexpr uint8_t kRollEscapedFF = 0x00;
constexpr uint8_t kRollEscapedFE = 0x01;

enum RollMark : uint16_t {
    RollMarkNone = 0,
    RollMarkGap = 1,
    RollMarkTimeBase = 2,
    RollMarkPosition = 3,
    RollMarkRange = 4,
};

using RollRecordBytes = std::array<uint8_t, kRollRecordLength>;

// The 12 bytes of a record as stored: start byte, length, type, file offset, value.
inline RollRecordBytes EncodeRollRecord(uint16_t type, uint32_t fileOffset, uint32_t value) {
    RollRecordBytes r{};
    r[0] = kRollRecordStart;
    r[1] = kRollRecordLength;
    PutU16(&r[2], type);
    PutU32(&r[4], fileOffset);
    PutU32(&r[8], value);
    return r;
}

} // namespace k740
