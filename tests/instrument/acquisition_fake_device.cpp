// The scripted port driver of the acquisition tests.
#include "acquisition_fake_device.h"

#include "instrument/epp_backend.h"
#include "wire/little_endian.h"

#include <algorithm>
#include <cstring>

namespace k740::test {

// Dispatches on the request code and returns true on every path, so a test never sees a driver
// failure; unknown codes and buffers that are too short are accepted and nothing is written.
bool AcquisitionFakeDevice::IoControl(uint32_t code, const uint8_t* input, uint32_t input_length,
                                      uint8_t* output, uint32_t output_length, uint32_t* returned) {
    // The byte count is cleared first, so requests that produce no data report zero bytes.
    if (returned) {
        *returned = 0;
    }
    // A port request carries the operation in its first four bytes and the register offset in the
    // next four, both read with GetU32.
    if (code == kRequestPortIo && input_length >= 8) {
        const uint32_t op = GetU32(input);
        const uint32_t offset = GetU32(input + 4);
        if (op == kPortOpWrite && input_length >= 12) {
            const uint8_t value = input[8];
            if (offset == kEppAddressRegister) {
                // Only the low four bits select a slot, so the slot always indexes one of
                // read_value's 16 entries; a value of 0x5A selects slot 10.
                selected_slot_ = value & 0x0F;
            } else if (offset == kEppDataRegister) {
                // Data writes are logged against whichever slot was last selected, which is -1
                // before any address write.
                writes.push_back({selected_slot_, value});
            }
        } else if (op == kPortOpRead && output_length >= 1) {
            // A read before any slot has been selected answers 0.
            output[0] = selected_slot_ >= 0 ? read_value[selected_slot_] : 0;
            if (returned) {
                *returned = 1;
            }
        }
        return true;
    }
    if (code == kRequestScopeData && output_length >= 65536) {
        // The caller fills the first six bytes of the output buffer with the request before the
        // call, and the fake takes them from there.
        const RecordRequest request{GetU16(output), GetU16(output + 2), GetU16(output + 4)};
        record_requests.push_back(request);
        // Channel 0 fills the first 32768 bytes and channel 1 the second half; the requested
        // length is capped at one half.
        for (int i = 0; i < request.length && i < 32768; ++i) {
            output[i] = sample(0, i);
            output[32768 + i] = sample(1, i);
        }
        return true;
    }
    // An HT read ignores any request and fills both halves completely; only the count of such
    // reads is logged.
    if (code == kRequestPreTriggerData && output_length >= 65536) {
        ++ht_reads;
        for (int i = 0; i < 32768; ++i) {
            output[i] = sample(0, i);
            output[32768 + i] = sample(1, i);
        }
        return true;
    }
    if (code == kRequestRollData && output_length >= 65536) {
        ++roll_reads;
        // Zeroing first means an empty queue answers a block of length 0 with no overrun flag.
        std::memset(output, 0, 65536);
        if (!roll_blocks.empty()) {
            const RollBlock block = roll_blocks.front();
            roll_blocks.pop_front();
            const size_t n = block.a.size();
            // Each call consumes one queued block and stores its length low byte first: n = 300
            // gives bytes 44 and 1.
            output[0] = static_cast<uint8_t>(n);
            output[1] = static_cast<uint8_t>(n >> 8);
            // Both copies are capped at 32766 bytes so each stays inside its half after the
            // two-byte offset.
            std::copy_n(block.a.begin(), std::min<size_t>(n, 32766), output + 2);
            std::copy_n(block.b.begin(), std::min<size_t>(n, 32766), output + 32770);
            output[32768] = block.overrun ? 1 : 0;
        }
        return true;
    }
    return true;
}

std::vector<uint8_t> AcquisitionFakeDevice::WritesTo(int slot) const {
    std::vector<uint8_t> values;
    for (const RegisterWrite& w : writes) {
        if (w.slot == slot) {
            values.push_back(w.value);
        }
    }
    return values;
}

// Clears only the logs; the scripted inputs and the selected slot are kept.
void AcquisitionFakeDevice::ClearLog() {
    writes.clear();
    record_requests.clear();
    ht_reads = 0;
    roll_reads = 0;
}

} // namespace k740::test
