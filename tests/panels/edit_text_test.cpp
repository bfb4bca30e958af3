// Numbers read out of typed edit text.
#include <gtest/gtest.h>

#include <climits>

#include "panels/edit_text.h"

namespace k740 {
namespace {

// Each case reads at most maxChars characters, so "123456" with 5 stops at 12345. A leading space
// or sign is accepted, text with no leading digits gives 0, and numbers past the int range come
// back as INT_MAX or INT_MIN.
TEST(EditText, LeadingIntReadsTheLeadingNumberOfTheFirstCharacters) {
    struct Case {
        const char* text;
        std::size_t maxChars;
        int expected;
    } cases[] = {
        {"1000", 5, 1000},
        {"9999", 5, 9999},
        {"12abc", 15, 12},
        {"abc", 15, 0},
        {"", 5, 0},
        {"-42", 5, -42},
        {" 7", 5, 7},
        {"123456", 5, 12345},
        {"99999999999", 15, INT_MAX},
        {"-99999999999", 15, INT_MIN},
        {"+3", 5, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LeadingInt(c.text, c.maxChars), c.expected) << c.text;
    }
}

// Only plain decimals with an optional exponent count: "inf", "nan" and "0x10" give 0 although
// strtod would read them, while trailing text such as the "us" of "3us" is ignored.
TEST(EditText, LeadingDoubleReadsOnlyPlainDecimals) {
    struct Case {
        const char* text;
        double expected;
    } cases[] = {
        {"2.5", 2.5}, {".5", 0.5}, {"-1.25", -1.25}, {"3us", 3}, {"inf", 0},
        {"nan", 0},   {"0x10", 0}, {"abc", 0},       {"", 0},    {"1e2", 100},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(LeadingDouble(c.text, 15), c.expected) << c.text;
    }
}

// value is the input pulled into [1, 10], and rewrite is true only when that pull changed it (0 to
// 1, 11 to 10), so a value already inside leaves the typed text alone.
TEST(EditText, ClampTypedTellsWhenTheTextMustBeRewritten) {
    EXPECT_EQ(ClampTyped(5, 1, 10).value, 5);
    EXPECT_FALSE(ClampTyped(5, 1, 10).rewrite);
    EXPECT_EQ(ClampTyped(0, 1, 10).value, 1);
    EXPECT_TRUE(ClampTyped(0, 1, 10).rewrite);
    EXPECT_EQ(ClampTyped(11, 1, 10).value, 10);
    EXPECT_TRUE(ClampTyped(11, 1, 10).rewrite);
}

} // namespace
} // namespace k740
