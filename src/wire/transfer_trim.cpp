// The trimmed form of the transfer buffer: both ends of the port service's socket use it.
#include "wire/transfer_trim.h"

#include "wire/little_endian.h"
#include "wire/zulepb_device.h"

#include <cstring>

namespace k740 {

namespace {

constexpr size_t kPartLengthField = 4;

size_t UsedLength(const uint8_t* half) {
    // Most of a half is the zeros after a short record: they are passed over 64 bytes at a time,
    // then 8, then byte by byte within the last word that has some.
    constexpr size_t kWord = sizeof(uint64_t);
    constexpr size_t kBlock = 8 * kWord;
    size_t used = kTransferHalf;
    while (used >= kBlock) {
        uint64_t words[8];
        std::memcpy(words, half + used - kBlock, kBlock);
        uint64_t any = 0;
        for (const uint64_t word : words)
            any |= word;
        if (any != 0)
            break;
        used -= kBlock;
    }
    uint64_t word = 0;
    while (used >= kWord) {
        std::memcpy(&word, half + used - kWord, kWord);
        if (word != 0)
            break;
        used -= kWord;
    }
    while (used > 0 && half[used - 1] == 0)
        --used;
    return used;
}

} // namespace

bool TravelsTrimmed(uint32_t code, uint32_t output_length) {
    return output_length == kTransferLength &&
           (code == kRequestScopeData || code == kRequestPreTriggerData ||
            code == kRequestRollData);
}

void AppendTrimmedTransfer(const uint8_t* transfer, std::vector<uint8_t>& out) {
    const uint8_t* b = transfer + kTransferHalf;
    const size_t used_a = UsedLength(transfer);
    const size_t used_b = UsedLength(b);
    AppendU32(out, static_cast<uint32_t>(used_a));
    out.insert(out.end(), transfer, transfer + used_a);
    out.insert(out.end(), b, b + used_b);
}

bool RestoreTrimmedTransfer(const uint8_t* trimmed, size_t length, uint8_t* transfer) {
    if (length < kPartLengthField)
        return false;
    const size_t used_a = GetU32(trimmed);
    if (used_a > kTransferHalf || length - kPartLengthField < used_a)
        return false;
    const size_t used_b = length - kPartLengthField - used_a;
    if (used_b > kTransferHalf)
        return false;
    const uint8_t* part_a = trimmed + kPartLengthField;
    std::memcpy(transfer, part_a, used_a);
    std::memset(transfer + used_a, 0, kTransferHalf - used_a);
    std::memcpy(transfer + kTransferHalf, part_a + used_a, used_b);
    std::memset(transfer + kTransferHalf + used_b, 0, kTransferHalf - used_b);
    return true;
}

} // namespace k740
