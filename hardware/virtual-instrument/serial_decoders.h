// Bit-by-bit decoders of the two serial buses behind the FPGA registers: the relay shift registers
// on the control register and the 12-bit DAC word on the serial register. Each counts malformed
// sequences (a data line that changes while its clock moves, a latch or load after the wrong number
// of bits, a nonzero reserved bit). As shift registers do, they latch whatever they hold,
// so a word cut short by a vanished writer is repaired by the next complete one.
#pragma once
#include <array>
#include <cstdint>

namespace k740 {

// Control register lines: channel A clock 0x01, data 0x02; channel B clock 0x04, data 0x08. A data
// bit is shifted in on the rising edge of its clock, MSB first; a rising edge of the host-attached
// bit 0x20 latches every channel that received bits since its last latch.
class RelayDecoder {
public:
    // Feed one write of the control register.
    void Write(uint8_t value);
    uint8_t Word(int channel) const { return words_[channel]; }
    uint32_t Errors() const { return errors_; }
    uint32_t Latches() const { return latches_; }

private:
    uint8_t previous_ = 0;
    std::array<uint8_t, 2> words_{0x9F, 0x9F};
    std::array<uint8_t, 2> shift_{};
    std::array<int, 2> bits_{};
    uint32_t errors_ = 0;
    uint32_t latches_ = 0;
};

// Serial register lines: data 0x01, clock 0x02, load 0x08 (active low). A bit is taken on the
// falling edge of the clock while load is high, MSB first: three channel bits, one 0 bit, eight
// value bits. The falling edge of load transfers the word to the DAC channel it names.
class DacDecoder {
public:
    void Write(uint8_t value);
    uint8_t Value(int channel) const { return values_[channel]; }
    uint32_t Errors() const { return errors_; }
    uint32_t Loads() const { return loads_; }

private:
    uint8_t previous_ = 0x09;
    std::array<uint8_t, 8> values_{0xD2, 0x80, 0x80, 0x80, 0xD2, 0x80, 0x80, 0x80};
    uint16_t shift_ = 0;
    int bits_ = 0;
    uint32_t errors_ = 0;
    uint32_t loads_ = 0;
};

} // namespace k740
