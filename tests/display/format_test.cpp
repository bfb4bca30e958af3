// Scale tables and number formatters of the read-outs.
#include "display/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace k740 {
namespace {

// Seeded into the output before each call. If it is still there afterwards, the formatter rejected
// the input and left the string alone.
constexpr char kUnchanged[] = "unchanged";

// Holds the magnitude in millivolts, the sign as a separate flag and the whole expected text. A
// negative magnitude is rejected outright.
struct VoltageCase {
    double millivolts;
    bool positive;
    const char* expected;
};

// Below 100 mV the value gets one decimal. Up to 999.99 mV it shows whole millivolts, cut rather
// than rounded: 999.99 gives 999 and 250.7 gives 250. From 1000 mV it shows volts with three
// decimals. The sign replaces the first pad character, so '  100 mV' and ' -250 mV' are equally
// wide. 4999999 mV is the largest value accepted.
TEST(FormatVoltage, PrintsEachBranchWithItsSignAndLimits) {
    const VoltageCase cases[] = {
        {99.96, true, "  100.0 mV"}, // %.1f rounds up inside the first branch
        {100.0, true, "  100 mV"},        {0.0, true, "  0.0 mV"},       {5.0, false, " -5.0 mV"},
        {999.99, true, "  999 mV"},       {250.7, false, " -250 mV"},    {1000.0, true, " 1.000 V"},
        {1234.5, true, " 1.234 V"},       {1234.5, false, "-1.234 V"},   {1005.0, true, " 1.005 V"},
        {4999999.0, true, " 4999.999 V"}, {5000000.0, true, kUnchanged}, {-0.5, true, kUnchanged},
        {std::nan(""), true, kUnchanged},
    };
    for (const auto& c : cases) {
        std::string text = kUnchanged;
        FormatVoltage(c.millivolts, text, c.positive);
        EXPECT_EQ(text, c.expected) << c.millivolts << (c.positive ? " positive" : " negative");
    }
}

// Holds a value in the unit named by exponent e, and the expected text. For times e = 0 is ns and
// 6 is ms; for frequencies e = 0 is Hz and 6 is MHz.
struct ScaledCase {
    double value;
    int e;
    const char* expected;
};

TEST(FormatTime, ScalesTwiceEachWayAndCutsToFiveCharacters) {
    const ScaledCase cases[] = {
        {1500, 0, "1.500 us"},   {1000, 6, "1000. ms"}, // only values above 1000 are scaled
        {0.0004, 3, "400.0 ps"}, {0, 6, "0.000 ms"},
        {12.345, 0, "12.34 ns"}, {123.456, 3, "123.4 us"},
        {2e6, 0, "2.000 ms"},    {5e9, 0, "5000. ms"}, // two scalings at most
        {0.5, 9, "500.0 ms"},    {1.5, 9, "1.500 s"},
        {-5.5, 0, "-5.50 ns"}, // the fraction of a negative value is printed without a sign
        {5e-7, 0, kUnchanged}, // still below 1 after two scalings
        {5, 12, kUnchanged},     {0.5, -3, kUnchanged}, // scaled to e = -6, which has no unit
        {1e300, 0, kUnchanged},  {std::numeric_limits<double>::infinity(), 0, kUnchanged},
    };
    for (const auto& c : cases) {
        std::string text = kUnchanged;
        FormatTime(c.value, c.e, text);
        EXPECT_EQ(text, c.expected) << c.value << " e=" << c.e;
    }
}

// The magnitude is printed, so -0.5 reads the same as 0.5. Unlike FormatTime, zero is rejected.
// 0.01 at e = 3 is multiplied once, giving 10.00 Hz.
TEST(FormatFrequency, IgnoresSignAndWritesNothingForZero) {
    const ScaledCase cases[] = {
        {0.5, 0, "500.0 mHz"},  {-0.5, 0, "500.0 mHz"}, {0.01, 3, "10.00 Hz"},
        {2500, 3, "2.500 MHz"}, {7, 6, "7.000 MHz"},    {1, 9, "1.000 GHz"},
        {0, 0, kUnchanged},     {0.5, -3, kUnchanged},  {std::nan(""), 0, kUnchanged},
    };
    for (const auto& c : cases) {
        std::string text = kUnchanged;
        FormatFrequency(c.value, c.e, text);
        EXPECT_EQ(text, c.expected) << c.value << " e=" << c.e;
    }
}

struct RollCase {
    int n;
    double factor;
    int e;
    const char* expected;
};

// The arguments are samples per pixel and a sample-rate entry's factor and exponent. The cases fit
// n / (factor × 10^e) seconds per division: 4 / (0.02 × 10^3) = 0.2 s gives 200.0 ms/d, and 1 /
// (0.1 × 10^-3) = 10000 s gives 10.00 ks/d. A zero count or zero factor is rejected.
TEST(FormatRollTime, TimePerDivisionFromSamplesPerPixelAndRate) {
    const RollCase cases[] = {
        {1, 1, 0, "1.000 s/d"},        // 50 S/s: one second a division
        {1, 0.1, -3, "10.00 ks/d"},    // 1/200 S/s
        {1000, 0.1, -3, "10.00 Ms/d"}, // scaled up
        {4, 0.02, 3, "200.0 ms/d"},    // 1 kS/s, four samples a pixel
        {1, 0.02, 0, "50.00 s/d"},     {1, 1, 3, "1.000 ms/d"},
        {1, 10, 3, kUnchanged}, // 0.1 ms scales to e = 6, which has no unit
        {1, 0, 0, kUnchanged},         {0, 1, 0, kUnchanged},
    };
    for (const auto& c : cases) {
        std::string text = kUnchanged;
        FormatRollTime(c.n, c.factor, c.e, text);
        EXPECT_EQ(text, c.expected) << c.n << " / " << c.factor << " e=" << c.e;
    }
}

// The number of a table text in its unit, e.g. " 50 mV/d" -> 50, "1.28ms/d" -> 1.28.
double NumberOf(const char* text) {
    // strtod skips leading blanks and stops at the unit. '1/200 S/s' would read as 1, so the
    // sample-rate test skips the '1/' first.
    return std::strtod(text, nullptr);
}

// The row is the probe series (1, 10, 100) and the column the ladder from 10 mV to 5 V. Millivolts
// per pixel is the division over 32, so 10 V/d in series 1 is 312.5. Texts containing ' V/d' are
// read as volts, the others as millivolts.
TEST(VoltsPerDivTable, FactorIsTheDivisionOver32AndTextsAreAligned) {
    EXPECT_STREQ(VoltsPerDivTable[0][6].text, "  1  V/d");
    EXPECT_STREQ(VoltsPerDivTable[1][6].text, " 10 V/d");
    EXPECT_STREQ(VoltsPerDivTable[2][8].text, "500 V/d");
    EXPECT_STREQ(VoltsPerDivTable[0][0].text, " 10 mV/d");
    const double ladder[kRangeCount] = {10, 20, 50, 100, 200, 500, 1000, 2000, 5000};
    const double probe[kProbeSeriesCount] = {1, 10, 100};
    for (int series = 0; series < kProbeSeriesCount; ++series) {
        for (int range = 0; range < kRangeCount; ++range) {
            const VoltsPerDiv& entry = VoltsPerDivTable[series][range];
            const double millivolts = ladder[range] * probe[series];
            EXPECT_DOUBLE_EQ(entry.millivoltsPerPixel, millivolts / 32) << series << "/" << range;
            const bool volts = std::strstr(entry.text, " V/d") != nullptr;
            EXPECT_DOUBLE_EQ(NumberOf(entry.text) * (volts ? 1000 : 1), millivolts) << entry.text;
        }
    }
}

// Series s holds zoom 2^s, and ZoomSeries maps the zoom back, giving -1 for 0, 3 or 128. An
// entry's time is factor × 50 × 10^exponent ns, and the number in its 8-character text times
// 10^exponent gives the same time. At zoom 64, index 7: 0.256 × 50 × 10^6 ns = 12.8 ms, which is
// 64 × 200 us.
TEST(TimePerDivTable, EverySeriesIsTheFirstTimesItsZoom) {
    // Time per division of zoom 1 in nanoseconds, index 0 (slowest) first.
    const double base[kTimeBaseCount] = {50e6,  20e6, 10e6, 5e6,  2e6, 1e6, 500e3, 200e3,
                                         100e3, 50e3, 20e3, 10e3, 5e3, 2e3, 1e3,   500,
                                         200,   100,  50,   20,   10,  5};
    for (int series = 0; series < kZoomSeriesCount; ++series) {
        const int zoom = 1 << series;
        EXPECT_EQ(ZoomSeries(zoom), series);
        for (int index = 0; index < kTimeBaseCount; ++index) {
            const ScaleEntry& entry = TimePerDivTable[series][index];
            EXPECT_EQ(std::strlen(entry.text), 8u) << entry.text;
            const double nanoseconds = entry.factor * 50 * std::pow(10.0, entry.exponent);
            EXPECT_NEAR(nanoseconds, base[index] * zoom, base[index] * zoom * 1e-12)
                << "zoom " << zoom << " index " << index << " " << entry.text;
            // The text states the same time in the unit the exponent names.
            EXPECT_NEAR(NumberOf(entry.text) * std::pow(10.0, entry.exponent), nanoseconds,
                        nanoseconds * 1e-12)
                << entry.text;
        }
    }
    EXPECT_EQ(ZoomSeries(3), -1);
    EXPECT_EQ(ZoomSeries(128), -1);
    EXPECT_EQ(ZoomSeries(0), -1);
}

// Each case checks one entry. Zoom 32 at index 0 reads 1.6 s/d from factor 0.032 and exponent 9:
// 0.032 × 50 × 10^9 ns.
TEST(TimePerDivTable, FactorsMatchTheLiteralValues) {
    const struct {
        int series, index;
        const char* text;
        double factor, exponent;
    } cases[] = {
        {0, 0, " 50 ms/d", 1.0, 6},     {6, 7, "12.8ms/d", 0.256, 6}, {5, 0, " 1.6 s/d", 0.032, 9},
        {6, 19, "1.28us/d", 0.0256, 3}, {0, 21, "  5 ns/d", 0.1, 0},  {1, 0, "100 ms/d", 2.0, 6},
    };
    for (const auto& c : cases) {
        const ScaleEntry& entry = TimePerDivTable[c.series][c.index];
        EXPECT_STREQ(entry.text, c.text);
        EXPECT_EQ(entry.factor, c.factor) << c.text; // exactly the double of the literal
        EXPECT_EQ(entry.exponent, c.exponent) << c.text;
    }
}

// Rates rise strictly from 1/200 S/s at index 0 to 50 kS/s at index 21. '1/n' parses as 1/n and
// kS/s multiplies by 1000, so '50 kS/s' needs factor × 10^exponent = 50000 / 50 = 1000.
TEST(SampleRateTable, FactorTimesPowerIsTheRateOver50) {
    for (int index = 0; index < kTimeBaseCount; ++index) {
        const ScaleEntry& entry = SampleRateTable[index];
        // The text is "n S/s", "1/n S/s" or "n kS/s".
        const char* text = entry.text;
        double rate = std::strncmp(text, "1/", 2) == 0 ? 1 / NumberOf(text + 2) : NumberOf(text);
        if (std::strstr(text, "kS/s"))
            rate *= 1000;
        EXPECT_NEAR(entry.factor * std::pow(10.0, entry.exponent), rate / 50, rate / 50 * 1e-12)
            << text;
        if (index > 0) {
            EXPECT_GT(entry.factor * std::pow(10.0, entry.exponent),
                      SampleRateTable[index - 1].factor *
                          std::pow(10.0, SampleRateTable[index - 1].exponent));
        }
    }
    EXPECT_STREQ(SampleRateTable[0].text, "1/200 S/s");
    EXPECT_STREQ(SampleRateTable[21].text, "50 kS/s");
}

} // namespace
} // namespace k740
