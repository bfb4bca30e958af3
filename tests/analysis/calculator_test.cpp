// The calculator's arithmetic and display rules, fed as key sequences.
#include <gtest/gtest.h>

#include <string>

#include "analysis/calculator.h"

namespace k740 {
namespace {

// Keys as text; '\b' is backspace, '\r' Enter.
std::string Keys(Calculator& c, const std::string& keys) {
    for (char k : keys) {
        // The key is cast to unsigned char so that a byte above 127 does not become a negative key
        // code.
        c.CalcKey(static_cast<unsigned char>(k));
    }
    return c.ReadOut();
}

std::string Keys(const std::string& keys) {
    // Each sequence gets a fresh calculator, so no case inherits another's state.
    Calculator c;
    return Keys(c, keys);
}

struct Case {
    const char* keys;
    const char* shown;
};

TEST(Calculator, KeySequencesShowTheirResults) {
    // The cases show that % is taken of the left operand (200+10% gives 220, 50*10% gives 5), that
    // _ toggles the sign, that a sixteenth digit is dropped, that a result above fifteen digits
    // gives Error, and that repeated = does not repeat the addition.
    const Case cases[] = {
        {"", "0"},
        {"7+8=", "15"},
        {"7+8==", "15"},
        {"7+8\r", "15"},
        {"200+10%", "220"},
        {"200-10%", "180"},
        {"50*10%", "5"},
        {"50/10%", "500"},
        {"1/3=", "0.3333333"},
        {"2/3=", "0.6666667"},
        {"5/0=", "Error"},
        {"3-5=", "-2"},
        {"0.1+0.2=", "0.3"},
        {"999999999999999*1=", "999999999999999"},
        {"999999999999999+1=", "Error"},
        {"99999999*99999999=", "Error"},
        {"1234567890123456", "123456789012345"},
        {"12\b", "1"},
        {"7\b", "0"},
        {"7\b\b", "0"},
        {"1.5.2", "1.52"},
        {".5", "0.5"},
        {"5_", "-5"},
        {"5__", "5"},
        {"5_*2=", "-10"},
        {"4+5C", "0"},
        {"4+5c", "0"},
        {"0001", "1"},
        {"9x", "9"},
        {"2*3=4", "4"},
        {"2*3=\b", "0"},
        {"8*=", "8"},
        {"123456789012345+0.6=", "123456789012345."},
        {"0.00000004*1=", "0"},
        {"1_*0.00000006=", "-0.0000001"},
    };
    for (const Case& c : cases) {
        // A failure names the key sequence that produced it.
        EXPECT_EQ(Keys(c.keys), c.shown) << "keys \"" << c.keys << "\"";
    }
}

TEST(Calculator, ErrorIgnoresEveryKeyButClear) {
    Calculator c;
    EXPECT_EQ(Keys(c, "5/0="), "Error");
    EXPECT_EQ(c.CalcStatus(), Calculator::kError);
    // Once in the error state, digits, operators, sign, backspace and = all leave "Error" shown.
    EXPECT_EQ(Keys(c, "123+_.\b=%*"), "Error");
    EXPECT_EQ(Keys(c, "C"), "0");
    EXPECT_EQ(c.CalcStatus(), Calculator::kNewNumber);
    EXPECT_EQ(Keys(c, "6*7="), "42");
}

TEST(Calculator, SignChangeKeepsTheState) {
    Calculator c;
    Keys(c, "12");
    ASSERT_EQ(c.CalcStatus(), Calculator::kTyping);
    // A sign change during typing leaves the state as typing, so further digits extend the number.
    EXPECT_EQ(Keys(c, "_"), "-12");
    EXPECT_EQ(c.CalcStatus(), Calculator::kTyping);
    EXPECT_EQ(Keys(c, "3"), "-123") << "typing goes on after the sign change";
    Keys(c, "+");
    ASSERT_EQ(c.CalcStatus(), Calculator::kNewNumber);
    Keys(c, "_");
    EXPECT_EQ(c.CalcStatus(), Calculator::kNewNumber);
}

TEST(Calculator, FurtherEqualsKeepsTheResultAndItsOperator) {
    Calculator c;
    Keys(c, "7+8=");
    // After =, the pending operator is '=' and the result stays the accumulator for the next
    // operation.
    EXPECT_EQ(c.PendingOp(), '=');
    EXPECT_EQ(c.Accumulator(), 15);
    EXPECT_EQ(Keys(c, "="), "15");
    EXPECT_EQ(c.Accumulator(), 15);
    EXPECT_EQ(Keys(c, "+1="), "16") << "the result is the left operand of the next operation";
}

TEST(Calculator, SixteenDigitsKeepTheFirstFifteen) {
    Calculator c;
    EXPECT_EQ(Keys(c, "1111111111111112"), "111111111111111");
    // Backspace removes the last of the fifteen digits that were kept.
    EXPECT_EQ(Keys(c, "\b"), "11111111111111");
}

} // namespace
} // namespace k740
