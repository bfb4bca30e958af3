// The trace functions of the plug-in on their defining cases and on arbitrary traces.
#include "fnclib/k740fnc.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Several tests use indices such as 250, 256 and 400 that assume this length is 500.
constexpr int kLength = K740FNC_TRACE_LENGTH;
using Trace = std::array<unsigned char, kLength>;

Trace Filled(unsigned char value) {
    Trace trace;
    trace.fill(value);
    return trace;
}

Trace Ramp(int start) {
    Trace trace;
    for (int i = 0; i < kLength; ++i)
        trace[i] = static_cast<unsigned char>(start + i);
    return trace;
}

// Slot n is stored at index n - 1.
const k740fnc_function kFunctions[K740FNC_SLOT_COUNT] = {
    function1, function2, function3,  function4,  function5,  function6,  function7,
    function8, function9, function10, function11, function12, function13, function14,
};

// Runs slot n (1..14) on constant traces and returns output sample 0 after checking that all
// samples agree.
int Constant(int n, unsigned char a, unsigned char b, int offset, int channel = 0) {
    // C and D are zero. The output starts at 77 so any sample the function leaves unwritten shows
    // up as a mismatch against sample 0.
    const Trace ta = Filled(a), tb = Filled(b), tc = Filled(0), td = Filled(0);
    Trace out = Filled(77);
    kFunctions[n - 1](out.data(), ta.data(), tb.data(), tc.data(), td.data(), 2, 3, channel,
                      offset);
    for (int i = 1; i < kLength; ++i)
        EXPECT_EQ(out[i], out[0]) << "slot " << n << " sample " << i;
    return out[0];
}

// The cases fit these rules: slot 1 = 255 - A + offset, slot 2 = 255 - B + offset, slot 3 = A + B
// - offset and slot 4 = A - B + offset, each clamped to 0..255. For example, slot 3 with 10, 20
// and -5 gives 35, and slot 2 with B = 100 and offset -20 gives 135. The INT_MIN and INT_MAX
// offsets must still land on the clamp.
TEST(Functions, ArithmeticClampsToTheSampleRange) {
    const struct {
        int slot;
        unsigned char a, b;
        int offset, expected;
    } cases[] = {
        {1, 0, 99, 0, 255},        {1, 10, 99, -250, 0},      {1, 0, 99, 10, 255},
        {1, 100, 99, 0, 155},      {1, 100, 0, INT_MAX, 255}, {1, 100, 0, INT_MIN, 0},
        {2, 99, 0, 0, 255},        {2, 99, 10, -250, 0},      {2, 99, 100, -20, 135},
        {3, 200, 200, 0, 255},     {3, 200, 200, 200, 200},   {3, 0, 0, 1, 0},
        {3, 10, 20, -5, 35},       {3, 0, 0, INT_MIN, 255},   {3, 255, 255, INT_MAX, 0},
        {4, 10, 20, 0, 0},         {4, 10, 20, 128, 118},     {4, 200, 20, 0, 180},
        {4, 0, 255, INT_MAX, 255}, {4, 255, 0, INT_MIN, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Constant(c.slot, c.a, c.b, c.offset), c.expected)
            << "slot " << c.slot << " A " << int{c.a} << " B " << int{c.b} << " offset "
            << c.offset;
}

TEST(Functions, ArithmeticWorksSampleBySample) {
    // Ramp(100) wraps 156 samples before Ramp(0) does. The expected A - B + 100 therefore switches
    // between an exact 0 and a clamped 256 -> 255 wherever one ramp has wrapped and the other has
    // not.
    const Trace a = Ramp(0), b = Ramp(100), zero = Filled(0);
    Trace out{};
    function4(out.data(), a.data(), b.data(), zero.data(), zero.data(), 2, 3, 0, 100);
    for (int i = 0; i < kLength; ++i) {
        const int expected = std::clamp(a[i] - b[i] + 100, 0, 255);
        ASSERT_EQ(out[i], expected) << i;
    }
}

// Channel 0 selects A, 1 B, 2 C and 3 D. Any other channel gives zeros. The half trace averages to
// 250 * 255 / 500 = 127.5, and the expected 127 shows the fraction is dropped.
TEST(Functions, AverageOfTheSelectedChannel) {
    Trace half;
    for (int i = 0; i < kLength; ++i)
        half[i] = i < 250 ? 0 : 255;
    const Trace tens = Filled(10), twenty = Filled(20), thirty = Filled(30);
    const struct {
        int channel;
        unsigned char expected;
    } cases[] = {{0, 127}, {1, 10}, {2, 20}, {3, 30}, {4, 0}, {-1, 0}, {INT_MAX, 0}};
    for (const auto& c : cases) {
        Trace out = Filled(99);
        function5(out.data(), half.data(), tens.data(), twenty.data(), thirty.data(), 2, 3,
                  c.channel, 0);
        EXPECT_EQ(out, Filled(c.expected)) << "channel " << c.channel;
    }
    // The full-scale trace does not overflow the sum.
    EXPECT_EQ(Constant(5, 255, 0, 0, 0), 255);
}

// The index is ((256 - A) * 50) >> 5. A = 0 gives 12800 >> 5 = 400 and A = 255 gives 50 >> 5 = 1,
// so index 0 and indices 401 to 499 are never targets. Samples that no A points at stay 0.
TEST(Functions, XYPlacesBAtTheIndexOfA) {
    Trace a, b;
    for (int i = 0; i < kLength; ++i) {
        a[i] = static_cast<unsigned char>(i % 256);
        b[i] = static_cast<unsigned char>(255 - i % 200);
    }
    const Trace zero = Filled(0);
    Trace out = Filled(99);
    function6(out.data(), a.data(), b.data(), zero.data(), zero.data(), 2, 3, 0, 0);
    Trace expected = Filled(0);
    for (int i = 0; i < kLength; ++i)
        expected[((256 - a[i]) * 50) >> 5] = b[i];
    EXPECT_EQ(out, expected);
    EXPECT_EQ(out[400], b[256]); // A = 0 lands at 400; the later sample wins
    EXPECT_EQ(out[1], b[255]);   // A = 255 lands at 1
    EXPECT_EQ(out[0], 0);
    for (int i = 401; i < kLength; ++i)
        ASSERT_EQ(out[i], 0) << i;
}

// Every output starts as Ramp(9), so cases expecting untouched show function8 writing nothing for
// channels 5 and -1. The offset of 50 has no effect on any of these copies.
TEST(Functions, CopiesAndSelections) {
    const Trace a = Ramp(1), b = Ramp(2), c = Ramp(3), d = Ramp(4);
    const Trace untouched = Ramp(9), zeros = Filled(0);
    const struct {
        k740fnc_function function;
        int channel;
        const Trace& expected;
    } cases[] = {
        {function7, 3, a},          {function8, 0, a},      {function8, 1, b},
        {function8, 2, c},          {function8, 3, d},      {function8, 5, untouched},
        {function8, -1, untouched}, {function9, 0, zeros},  {function10, 0, a},
        {function10, 1, b},         {function10, 2, zeros}, {function11, 0, a},
        {function11, 1, b},         {function11, 3, zeros}, {function12, 0, zeros},
        {function13, 1, zeros},     {function14, 2, zeros},
    };
    for (const auto& test : cases) {
        Trace out = untouched;
        test.function(out.data(), a.data(), b.data(), c.data(), d.data(), 2, 3, test.channel, 50);
        EXPECT_EQ(out, test.expected) << "case " << (&test - cases);
    }
}

// Only the fifth and sixth arguments differ between the two calls (2, 3 against INT_MIN, -1), so
// equal outputs show every slot ignores them.
TEST(Functions, ReservedArgumentsAreNotRead) {
    const Trace a = Ramp(5), b = Ramp(60), c = Ramp(7), d = Ramp(8);
    for (int slot = 1; slot <= K740FNC_SLOT_COUNT; ++slot) {
        Trace usual{}, odd{};
        kFunctions[slot - 1](usual.data(), a.data(), b.data(), c.data(), d.data(), 2, 3, 1, 40);
        kFunctions[slot - 1](odd.data(), a.data(), b.data(), c.data(), d.data(), INT_MIN, -1, 1,
                             40);
        EXPECT_EQ(usual, odd) << "slot " << slot;
    }
}

// Every function on random traces, channels and offsets, with guard bytes around the output:
// nothing is written outside the 500 samples and nothing but the output changes.
TEST(Functions, AnyInputStaysInsideTheTraces) {
    // The fixed seed makes every round repeatable. Bytes of 0xA5 on both sides of the output catch
    // writes outside the 500 samples. After each round the inputs are compared with a saved copy
    // to catch writes into them.
    std::mt19937 random(740);
    std::uniform_int_distribution<int> byte(0, 255);
    const int32_t channels[] = {0, 1, 2, 3, 4, -1, INT_MIN, INT_MAX};
    const int32_t offsets[] = {0, 1, -1, 255, -255, 100000, INT_MIN, INT_MAX};
    constexpr int kGuard = 64;
    for (int round = 0; round < 50; ++round) {
        std::array<Trace, 4> inputs;
        for (auto& trace : inputs) {
            for (auto& sample : trace)
                sample = static_cast<unsigned char>(byte(random));
        }
        const auto saved = inputs;
        for (int slot = 1; slot <= K740FNC_SLOT_COUNT; ++slot) {
            for (int32_t channel : channels) {
                for (int32_t offset : offsets) {
                    std::vector<unsigned char> guarded(kLength + 2 * kGuard, 0xA5);
                    kFunctions[slot - 1](guarded.data() + kGuard, inputs[0].data(),
                                         inputs[1].data(), inputs[2].data(), inputs[3].data(), 2, 3,
                                         channel, offset);
                    for (int i = 0; i < kGuard; ++i) {
                        ASSERT_EQ(guarded[i], 0xA5) << "slot " << slot;
                        ASSERT_EQ(guarded[kGuard + kLength + i], 0xA5) << "slot " << slot;
                    }
                }
            }
        }
        ASSERT_EQ(inputs, saved);
    }
}

// Slots 9 and 11 to 14, whose shown results are zeros or untouched output regardless of input, are
// not in the list. Each listed channel selects an input trace the function would read.
TEST(Functions, NullTracesLeaveTheOutputAlone) {
    const Trace a = Ramp(1);
    for (int slot = 1; slot <= K740FNC_SLOT_COUNT; ++slot) {
        // No output buffer at all: nothing may be written.
        kFunctions[slot - 1](nullptr, a.data(), a.data(), a.data(), a.data(), 2, 3, 0, 0);
    }
    const struct {
        k740fnc_function function;
        int channel;
    } cases[] = {{function1, 0}, {function2, 0}, {function3, 0}, {function4, 0}, {function5, 2},
                 {function6, 0}, {function7, 0}, {function8, 3}, {function10, 1}};
    for (const auto& test : cases) {
        Trace out = Ramp(9);
        // Without input traces, a function that would read one leaves the output as it was.
        test.function(out.data(), nullptr, nullptr, nullptr, nullptr, 2, 3, test.channel, 0);
        EXPECT_EQ(out, Ramp(9)) << "case " << (&test - cases);
    }
}

} // namespace
