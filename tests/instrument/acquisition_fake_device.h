// A scripted port driver for the acquisition tests: records every register write, answers
// status and phase reads from settable values, and fills bulk reads from a sample generator or a
// queue of roll blocks. Runs in process through AttachZulepbDevice.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "wire/zulepb_device.h"

namespace k740::test {

struct RegisterWrite {
    int slot;
    uint8_t value;
    bool operator==(const RegisterWrite&) const = default;
};

struct RecordRequest {
    uint16_t length;
    uint16_t first;
    uint16_t step;
};

struct RollBlock {
    std::vector<uint8_t> a;
    std::vector<uint8_t> b;
    bool overrun = false;
};

class AcquisitionFakeDevice : public ZulepbDevice {
public:
    bool IoControl(uint32_t code, const uint8_t* input, uint32_t input_length, uint8_t* output,
                   uint32_t output_length, uint32_t* returned) override;

    // Register values a read returns, by slot (status 10, phase 11, ...).
    uint8_t read_value[16] = {};
    // Sample of channel 0/1 at a record position for normal and HT bulk reads.
    std::function<uint8_t(int channel, int position)> sample = [](int, int) { return 100; };
    std::deque<RollBlock> roll_blocks;

    std::vector<RegisterWrite> writes;
    std::vector<RecordRequest> record_requests;
    int ht_reads = 0;
    int roll_reads = 0;

    // Writes to one slot, in order.
    std::vector<uint8_t> WritesTo(int slot) const;
    void ClearLog();

private:
    int selected_slot_ = -1;
};

} // namespace k740::test
