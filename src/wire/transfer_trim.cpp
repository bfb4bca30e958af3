// The trimmed form of the transfer buffer: both ends of the port service's socket use it.
#include "wire/transfer_trim.h"

#include "wire/little_endian.h"
#include "wire/zulepb_device.h"

#include <cstring>

namespace k740 {

namespace {

constexpr size_t kPartLengthField = 4;

size_t UsedLength(const uint8_t* half) {
    // Eight bytes at a time over the zeros, then byte by byte within the last word that has some.
    size_t used = kTransferHalf;
    uint64_t word = 0;
    while (used >= sizeof word) {
        std::memcpy(&word, half + used - sizeof word, sizeof word);
        if (word != 0)
            break;
        used -= sizeof word;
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
