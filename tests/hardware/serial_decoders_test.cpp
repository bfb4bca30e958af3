// The relay and DAC buses decoded bit by bit from the exact write sequences the host sends.
#include "virtual-instrument/serial_decoders.h"

#include <gtest/gtest.h>

#include <vector>

namespace k740 {
namespace {

// Each bit takes three writes: the data bit alone, then with the channel's clock bit, then alone
// again, so data holds steady around the clock's rise. Eight bits go most significant first, then
// a write with 0x20 set latches the word, 25 writes in all.
std::vector<uint8_t> RelaySequence(int channel, uint8_t word, uint8_t control_base = 0x50) {
    const uint8_t clock = channel == 0 ? 0x01 : 0x04;
    const uint8_t data = channel == 0 ? 0x02 : 0x08;
    std::vector<uint8_t> writes;
    for (int bit = 7; bit >= 0; --bit) {
        const uint8_t d = (word >> bit) & 1 ? data : 0;
        writes.insert(writes.end(), {d, static_cast<uint8_t>(d | clock), d});
    }
    writes.push_back(control_base | 0x20);
    return writes;
}

// A DAC word of `bits` bits (normally 12: channel, reserved 0 bit, value), then the load pulse.
std::vector<uint8_t> DacWordSequence(uint16_t word, int bits = 12) {
    // Each bit is written twice, with 0x02 set and then cleared, keeping 0x08 set and the bit
    // value in 0x01. The load pulse then clears 0x08 for one write with 0x01 set.
    std::vector<uint8_t> writes;
    for (int bit = bits - 1; bit >= 0; --bit) {
        const uint8_t b = (word >> bit) & 1;
        writes.insert(writes.end(),
                      {static_cast<uint8_t>(0x0A | b), static_cast<uint8_t>(0x08 | b)});
    }
    writes.insert(writes.end(), {0x09, 0x01, 0x09});
    return writes;
}

std::vector<uint8_t> DacSequence(int channel, uint8_t value) {
    // Channel 3 with value 0x80 gives 3 << 9 | 0x80 = 0x680: the channel in bits 11 to 9, a zero
    // bit 8 and the value in bits 7 to 0.
    return DacWordSequence(static_cast<uint16_t>(channel << 9 | value));
}

TEST(RelayDecoder, ShiftsEachChannelMsbFirstAndLatchesOnTheHostBit) {
    struct Case {
        int channel;
        uint8_t word;
        uint8_t control_base;
    };
    // The cases with control base 0 show that the latch follows the 0x20 bit, not the base.
    for (const Case& c : {Case{0, 0x9F, 0x50}, Case{1, 0x53, 0x50}, Case{0, 0x00, 0x00},
                          Case{1, 0xFF, 0x00}, Case{0, 0xA5, 0x50}}) {
        RelayDecoder relay;
        // The other channel's word is read first, to show that the sequence leaves it alone.
        const uint8_t other_before = relay.Word(1 - c.channel);
        const auto writes = RelaySequence(c.channel, c.word, c.control_base);
        EXPECT_EQ(writes.size(), 25u);
        for (uint8_t w : writes)
            relay.Write(w);
        EXPECT_EQ(relay.Word(c.channel), c.word) << "channel " << c.channel;
        EXPECT_EQ(relay.Word(1 - c.channel), other_before);
        EXPECT_EQ(relay.Errors(), 0u);
        EXPECT_EQ(relay.Latches(), 1u);
    }
}

TEST(RelayDecoder, WordsOfBothChannelsInTurnAndIdleWritesLeaveThemAlone) {
    RelayDecoder relay;
    for (uint8_t w : RelaySequence(0, 0x83))
        relay.Write(w);
    for (uint8_t w : RelaySequence(1, 0x3C))
        relay.Write(w);
    // The link test toggles the control base while the host bit stays set: no latch, no error.
    for (const uint8_t w : std::initializer_list<uint8_t>{0x20, 0x70, 0x20, 0x70})
        relay.Write(w);
    EXPECT_EQ(relay.Word(0), 0x83);
    EXPECT_EQ(relay.Word(1), 0x3C);
    EXPECT_EQ(relay.Errors(), 0u);
    EXPECT_EQ(relay.Latches(), 2u);
}

TEST(RelayDecoder, MalformedSequencesAreCountedAndTheNextWholeWordRepairsThem) {
    {
        SCOPED_TRACE("a writer vanished after three bits; the next word still arrives whole");
        RelayDecoder relay;
        auto cut = RelaySequence(0, 0x12);
        // Nine writes are three whole bits. With the eight of the next word that makes eleven, so
        // one error is counted, yet the last eight bits shifted in are still the new word.
        cut.resize(9);
        for (uint8_t w : cut)
            relay.Write(w);
        for (uint8_t w : RelaySequence(0, 0xC5))
            relay.Write(w);
        EXPECT_EQ(relay.Errors(), 1u) << "eleven bits before the latch";
        EXPECT_EQ(relay.Word(0), 0xC5);
        // A clean word afterwards adds no further error.
        for (uint8_t w : RelaySequence(0, 0x3A))
            relay.Write(w);
        EXPECT_EQ(relay.Errors(), 1u);
        EXPECT_EQ(relay.Word(0), 0x3A);
    }
    {
        SCOPED_TRACE("latch after seven bits");
        RelayDecoder relay;
        auto writes = RelaySequence(1, 0x12);
        // Dropping the first three writes removes the top bit, so only seven bits come before the
        // latch.
        writes.erase(writes.begin(), writes.begin() + 3);
        for (uint8_t w : writes)
            relay.Write(w);
        EXPECT_EQ(relay.Errors(), 1u);
    }
    {
        SCOPED_TRACE("data changes together with the clock edge");
        RelayDecoder relay;
        // For channel 0, 0x03 raises the clock and data bits in the same write.
        for (const uint8_t w : std::initializer_list<uint8_t>{0x00, 0x03})
            relay.Write(w);
        EXPECT_EQ(relay.Errors(), 1u);
    }
}

TEST(DacDecoder, TwelveBitWordsReachTheChannelTheyName) {
    struct Case {
        int channel;
        uint8_t value;
    };
    DacDecoder dac;
    // All eight channels that three channel bits can name, in mixed order.
    const Case cases[] = {{3, 0x80}, {0, 0xD2}, {1, 0x7F}, {2, 0x00},
                          {4, 0xFF}, {5, 0x01}, {6, 0xAA}, {7, 0x55}};
    for (const Case& c : cases) {
        for (uint8_t w : DacSequence(c.channel, c.value))
            dac.Write(w);
    }
    for (const Case& c : cases)
        EXPECT_EQ(dac.Value(c.channel), c.value) << "channel " << c.channel;
    EXPECT_EQ(dac.Errors(), 0u);
    // One load per word.
    EXPECT_EQ(dac.Loads(), 8u);
}

TEST(DacDecoder, ChannelThreeValue0x80IsTheDocumentedBitStream) {
    // Channel bits 0,1,1, the 0 bit, then 1,0,0,0,0,0,0,0, then the load pulse.
    const std::vector<uint8_t> expected = {0x0A, 0x08, 0x0B, 0x09, 0x0B, 0x09, 0x0A, 0x08, 0x0B,
                                           0x09, 0x0A, 0x08, 0x0A, 0x08, 0x0A, 0x08, 0x0A, 0x08,
                                           0x0A, 0x08, 0x0A, 0x08, 0x0A, 0x08, 0x09, 0x01, 0x09};
    EXPECT_EQ(DacSequence(3, 0x80), expected);
    DacDecoder dac;
    for (uint8_t w : expected)
        dac.Write(w);
    EXPECT_EQ(dac.Value(3), 0x80);
    EXPECT_EQ(dac.Errors(), 0u);
}

TEST(DacDecoder, MalformedSequencesAreCounted) {
    struct Case {
        const char* what;
        std::vector<uint8_t> writes;
        uint8_t channel2; // value of channel 2 afterwards
    };
    // Channel 2 with value 0x33 gives 0x433. Cases that never deliver it leave channel 2 at 0x80,
    // the value of a channel no word has reached.
    const uint16_t word = 2 << 9 | 0x33;
    const Case cases[] = {
        // Eleven bits leave the channel number shifted: the word lands on channel 1.
        {"load after eleven bits", DacWordSequence(word >> 1, 11), 0x80},
        // The last twelve bits are the whole word.
        {"load after thirteen bits", DacWordSequence(word, 13), 0x33},
        {"reserved bit set", DacWordSequence(word | 0x100), 0x33},
        {"load pulse without bits", {0x09, 0x01, 0x09}, 0x80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DacDecoder dac;
        for (uint8_t w : c.writes)
            dac.Write(w);
        // Every case counts one error, yet a set reserved bit still delivers 0x33 to channel 2.
        EXPECT_EQ(dac.Errors(), 1u);
        EXPECT_EQ(dac.Value(2), c.channel2);
    }
}

TEST(DacDecoder, AWordCutShortIsRepairedByTheNextWholeOne) {
    DacDecoder dac;
    auto cut = DacSequence(5, 0x44);
    cut.resize(10); // five bits, then the writer vanished
    for (uint8_t w : cut)
        dac.Write(w);
    // Five bits plus twelve make seventeen before the load, and the last twelve form the new word.
    // So channel 6 gets 0x21, channel 5 keeps 0x80 and one error is counted.
    for (uint8_t w : DacSequence(6, 0x21))
        dac.Write(w);
    EXPECT_EQ(dac.Errors(), 1u);
    EXPECT_EQ(dac.Value(6), 0x21);
    EXPECT_EQ(dac.Value(5), 0x80);
}

} // namespace
} // namespace k740
