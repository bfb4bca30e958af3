// Edge detection of the relay and DAC serial buses.
#include "virtual-instrument/serial_decoders.h"

namespace k740 {

namespace {

struct RelayLines {
    uint8_t clock;
    uint8_t data;
};
constexpr RelayLines kRelayLines[2] = {{0x01, 0x02}, {0x04, 0x08}};
constexpr uint8_t kHostAttached = 0x20;

constexpr uint8_t kDacData = 0x01;
constexpr uint8_t kDacClock = 0x02;
constexpr uint8_t kDacLoad = 0x08;
constexpr int kDacBits = 12;

// True only for a 0-to-1 change of the bit between two consecutive writes.
bool Rises(uint8_t before, uint8_t after, uint8_t bit) {
    return !(before & bit) && (after & bit);
}

bool Falls(uint8_t before, uint8_t after, uint8_t bit) {
    return (before & bit) && !(after & bit);
}

} // namespace

void RelayDecoder::Write(uint8_t value) {
    for (int ch = 0; ch < 2; ++ch) {
        const RelayLines& lines = kRelayLines[ch];
        if (!Rises(previous_, value, lines.clock))
            continue;
        // The data line must have been set up before the clock edge.
        if ((previous_ ^ value) & lines.data)
            ++errors_;
        // The uint8_t keeps only the last eight bits shifted, so extra bits push the oldest ones
        // out.
        shift_[ch] = static_cast<uint8_t>((shift_[ch] << 1) | ((value & lines.data) ? 1 : 0));
        ++bits_[ch];
    }
    if (Rises(previous_, value, kHostAttached)) {
        for (int ch = 0; ch < 2; ++ch) {
            if (bits_[ch] == 0)
                continue;
            // A latch after any count other than eight is an error, yet the register's current
            // eight bits are still taken.
            if (bits_[ch] != 8)
                ++errors_;
            words_[ch] = shift_[ch];
            ++latches_;
            bits_[ch] = 0;
        }
    }
    previous_ = value;
}

void DacDecoder::Write(uint8_t value) {
    // Load must be high both before and after the write, so the write that drops load is never
    // also a bit sample.
    const bool load_high = (previous_ & kDacLoad) && (value & kDacLoad);
    if (load_high && Falls(previous_, value, kDacClock)) {
        if ((previous_ ^ value) & kDacData)
            ++errors_;
        // Keeps the last 12 bits. For example, 0x4D2 names DAC channel 0x4D2 >> 9 = 2 with value
        // 0xD2, and its bit 0x100 is clear.
        shift_ = static_cast<uint16_t>(((shift_ << 1) | (value & kDacData)) & 0x0FFF);
        ++bits_;
    } else if (!load_high && ((previous_ ^ value) & kDacClock)) {
        // The clock must not move while load is low.
        ++errors_;
    }
    if (Falls(previous_, value, kDacLoad)) {
        if (bits_ != kDacBits || (shift_ & 0x100) != 0)
            ++errors_;
        // shift_ never exceeds 0xFFF, so the channel index is 0..7. A word flagged as an error is
        // still written.
        values_[shift_ >> 9] = static_cast<uint8_t>(shift_);
        ++loads_;
        // Only the bit count restarts; shift_ keeps its bits, so a short next word is completed by
        // the old ones.
        bits_ = 0;
    }
    previous_ = value;
}

} // namespace k740
