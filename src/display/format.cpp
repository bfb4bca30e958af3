// Value formatting for the screen read-outs: volts, seconds, hertz, roll times, and the scale
// tables behind them.
#include "display/format.h"

#include <cmath>
#include <cstdio>
#include <optional>

namespace k740 {

// clang-format off
const VoltsPerDiv VoltsPerDivTable[kProbeSeriesCount][kRangeCount] = {
    {{" 10 mV/d", 0.3125}, {" 20 mV/d", 0.625}, {" 50 mV/d", 1.5625}, {"100 mV/d", 3.125},
     {"200 mV/d", 6.25}, {"500 mV/d", 15.625}, {"  1  V/d", 31.25}, {"  2  V/d", 62.5},
     {"  5  V/d", 156.25}},
    {{"100 mV/d", 3.125}, {"200 mV/d", 6.25}, {"500 mV/d", 15.625}, {"  1 V/d", 31.25},
     {"  2 V/d", 62.5}, {"  5 V/d", 156.25}, {" 10 V/d", 312.5}, {" 20 V/d", 625},
     {" 50 V/d", 1562.5}},
    {{"  1 V/d", 31.25}, {"  2 V/d", 62.5}, {"  5 V/d", 156.25}, {" 10 V/d", 312.5},
     {" 20 V/d", 625}, {" 50 V/d", 1562.5}, {"100 V/d", 3125}, {"200 V/d", 6250},
     {"500 V/d", 15625}},
};
// clang-format on

namespace {

// The factor of a time-per-division text is its number / 50 (one division is 50 pixels), in the
// unit the text names. The number is taken as digits over a power of ten so that the quotient is
// the double nearest to the exact factor ("12.8ms/d" gives exactly the double 0.256).
constexpr ScaleEntry TimeEntry(const char* text) {
    // The texts are right-aligned, so leading spaces are skipped before the number is read.
    const char* p = text;
    while (*p == ' ')
        ++p;
    double digits = 0;
    // The scale starts at 50 for the 50 pixels of a division, and each digit after the point
    // multiplies it by ten. For example, "1.28 s/d" gives digits 128 over scale 5000, which is a
    // factor of 0.0256.
    double scale = 50;
    bool point = false;
    // Reading stops at the first character that is neither a digit nor a point. That character is
    // the space, or the unit letter directly in texts like "12.8ms/d".
    for (; (*p >= '0' && *p <= '9') || *p == '.'; ++p) {
        if (*p == '.') {
            point = true;
            continue;
        }
        digits = digits * 10 + (*p - '0');
        // Only digits after the point raise the divisor, so the point itself adds no value.
        if (point)
            scale *= 10;
    }
    while (*p == ' ')
        ++p;
    // The unit letter picks the exponent: m is 6, u is 3 and n is 0. Any other letter, such as the
    // 's' of " 1.6 s/d", gives 9. For example, " 50 ms/d" gives factor 1 and exponent 6, which is
    // 1 ms per pixel.
    const double exponent = *p == 'm' ? 6 : *p == 'u' ? 3 : *p == 'n' ? 0 : 9;
    // The stored text is the original pointer, leading spaces included, so the display keeps the
    // right alignment.
    return {text, digits / scale, exponent};
}

} // namespace

// clang-format off
#define T TimeEntry
// Rows are zoom series 0..6, and columns are time-base indexes. At the same index each row doubles
// the previous one: index 0 runs 50, 100, 200, 400, 800 ms, then 1.6 s and 3.2 s.
const ScaleEntry TimePerDivTable[kZoomSeriesCount][kTimeBaseCount] = {
    {T(" 50 ms/d"), T(" 20 ms/d"), T(" 10 ms/d"), T("  5 ms/d"), T("  2 ms/d"), T("  1 ms/d"),
     T("500 us/d"), T("200 us/d"), T("100 us/d"), T(" 50 us/d"), T(" 20 us/d"), T(" 10 us/d"),
     T("  5 us/d"), T("  2 us/d"), T("  1 us/d"), T("500 ns/d"), T("200 ns/d"), T("100 ns/d"),
     T(" 50 ns/d"), T(" 20 ns/d"), T(" 10 ns/d"), T("  5 ns/d")},
    {T("100 ms/d"), T(" 40 ms/d"), T(" 20 ms/d"), T(" 10 ms/d"), T("  4 ms/d"), T("  2 ms/d"),
     T("  1 ms/d"), T("400 us/d"), T("200 us/d"), T("100 us/d"), T(" 40 us/d"), T(" 20 us/d"),
     T(" 10 us/d"), T("  4 us/d"), T("  2 us/d"), T("  1 us/d"), T("400 ns/d"), T("200 ns/d"),
     T("100 ns/d"), T(" 40 ns/d"), T(" 20 ns/d"), T(" 10 ns/d")},
    {T("200 ms/d"), T(" 80 ms/d"), T(" 40 ms/d"), T(" 20 ms/d"), T("  8 ms/d"), T("  4 ms/d"),
     T("  2 ms/d"), T("800 us/d"), T("400 us/d"), T("200 us/d"), T(" 80 us/d"), T(" 40 us/d"),
     T(" 20 us/d"), T("  8 us/d"), T("  4 us/d"), T("  2 us/d"), T("800 ns/d"), T("400 ns/d"),
     T("200 ns/d"), T(" 80 ns/d"), T(" 40 ns/d"), T(" 20 ns/d")},
    {T("400 ms/d"), T("160 ms/d"), T(" 80 ms/d"), T(" 40 ms/d"), T(" 16 ms/d"), T("  8 ms/d"),
     T("  4 ms/d"), T("1.6 ms/d"), T("800 us/d"), T("400 us/d"), T("160 us/d"), T(" 80 us/d"),
     T(" 40 us/d"), T(" 16 us/d"), T("  8 us/d"), T("  4 us/d"), T("1.6 us/d"), T("800 ns/d"),
     T("400 ns/d"), T("160 ns/d"), T(" 80 ns/d"), T(" 40 ns/d")},
    {T("800 ms/d"), T("320 ms/d"), T("160 ms/d"), T(" 80 ms/d"), T(" 32 ms/d"), T(" 16 ms/d"),
     T("  8 ms/d"), T("3.2 ms/d"), T("1.6 ms/d"), T("800 us/d"), T("320 us/d"), T("160 us/d"),
     T(" 80 us/d"), T(" 32 us/d"), T(" 16 us/d"), T("  8 us/d"), T("3.2 us/d"), T("1.6 us/d"),
     T("800 ns/d"), T("320 ns/d"), T("160 ns/d"), T(" 80 ns/d")},
    {T(" 1.6 s/d"), T("640 ms/d"), T("320 ms/d"), T("160 ms/d"), T(" 64 ms/d"), T(" 32 ms/d"),
     T(" 16 ms/d"), T("6.4 ms/d"), T("3.2 ms/d"), T("1.6 ms/d"), T("640 us/d"), T("320 us/d"),
     T("160 us/d"), T(" 64 us/d"), T(" 32 us/d"), T(" 16 us/d"), T("6.4 us/d"), T("3.2 us/d"),
     T("1.6 us/d"), T("640 ns/d"), T("320 ns/d"), T("160 ns/d")},
    {T(" 3.2 s/d"), T("1.28 s/d"), T("640 ms/d"), T("320 ms/d"), T("128 ms/d"), T(" 64 ms/d"),
     T(" 32 ms/d"), T("12.8ms/d"), T("6.4 ms/d"), T("3.2 ms/d"), T("1.28ms/d"), T("640 us/d"),
     T("320 us/d"), T("128 us/d"), T(" 64 us/d"), T(" 32 us/d"), T("12.8us/d"), T("6.4 us/d"),
     T("3.2 us/d"), T("1.28us/d"), T("640 ns/d"), T("320 ns/d")},
};
#undef T

// Written out directly: factor * 10^exponent equals samples per second / 50. For example, "1 kS/s"
// is 0.02 * 10^3 = 20 = 1000 / 50, and "1/200 S/s" is 0.1 * 10^-3 = 0.005 / 50.
const ScaleEntry SampleRateTable[kTimeBaseCount] = {
    {"1/200 S/s", 0.1, -3}, {"1/100 S/s", 0.2, -3}, {"1/40 S/s", 0.5, -3}, {"1/20 S/s", 1, -3},
    {"1/10 S/s", 2, -3},    {"1/4 S/s", 5, -3},     {"1/2 S/s", 10, -3},   {"  1 S/s", 0.02, 0},
    {"2.5 S/s", 0.05, 0},   {"  5 S/s", 0.1, 0},    {" 10 S/s", 0.2, 0},   {" 25 S/s", 0.5, 0},
    {" 50 S/s", 1, 0},      {"100 S/s", 2, 0},      {"250 S/s", 5, 0},     {"500 S/s", 10, 0},
    {"1 kS/s", 0.02, 3},    {"2.5 kS/s", 0.05, 3},  {"5 kS/s", 0.1, 3},    {"10 kS/s", 0.2, 3},
    {"25 kS/s", 0.5, 3},    {"50 kS/s", 1, 3},
};
// clang-format on

int ZoomSeries(int zoom) {
    for (int series = 0; series < kZoomSeriesCount; ++series) {
        // Only exact powers of two from 1 to 64 match. For example, 64 = 1 << 6 gives series 6,
        // while 0, 3 or 128 fall through to -1.
        if (zoom == 1 << series)
            return series;
    }
    return -1;
}

namespace {

// "integer.thousandths" cut after five characters, which keeps four significant digits for
// values 1..999.9. Empty when the integer part is 0 (unless the value is exactly 0) or does not
// fit an int: such values are outside what the read-outs can show.
std::optional<std::string> FiveCharacters(double value, bool zeroShown) {
    // NaN and infinity are rejected, and the 2^31 bound keeps the later cast to int defined.
    if (!std::isfinite(value) || std::fabs(value) >= 2147483648.0)
        return std::nullopt;
    int integer = 0;
    int fraction = 0;
    // An exact zero with zeroShown skips this block, so integer and fraction stay 0 and the text
    // is "0.000". Without zeroShown, zero reaches the integer test and yields nothing.
    if (value != 0 || !zeroShown) {
        // The cast truncates toward zero, so 0.75 gives 0 and no text. Callers therefore lift
        // small values with ScaleIntoRange first.
        integer = static_cast<int>(value);
        if (integer == 0)
            return std::nullopt;
        // The magnitude keeps a negative value from printing a second minus sign.
        fraction = static_cast<int>(std::fabs(std::fmod(value, integer)) * 1000);
    }
    char text[32];
    std::snprintf(text, sizeof text, "%d.%03d", integer, fraction);
    // The format always yields at least five characters ("1.000"), so the cut never passes the
    // terminator.
    return std::string(text, 5);
}

// Values above 1000 are divided by 1000 at most `times` times, and each step adds stepAbove1000 to
// e. Then positive values below 1 are multiplied back up the same way. For example, 1500000 with e
// = 0 and times = 2 becomes 1.5 with e = 6. Exactly 1000, zero and negative values are left as
// they are.
void ScaleIntoRange(double& value, int& e, int times, int stepAbove1000) {
    for (int i = 0; i < times; ++i) {
        if (value > 1000) {
            value *= 0.001;
            e += stepAbove1000;
        }
    }
    for (int i = 0; i < times; ++i) {
        if (value > 0 && value < 1) {
            value *= 1000;
            e -= stepAbove1000;
        }
    }
}

} // namespace

// The text goes from one decimal in mV below 100, to whole mV up to 999, to volts with three
// decimals. For example, 1562.5 gives volts 1 and rest 562, which is " 1.562 V". Negative input,
// or 5,000,000 and above, reaches the early return.
void FormatVoltage(double millivolts, std::string& destination, bool positive) {
    char text[32];
    if (millivolts >= 0 && millivolts < 100) {
        // The sign is not taken from millivolts but chosen by positive. For example, 5.0 prints "
        // 5.0 mV", or " -5.0 mV" when positive is false.
        std::snprintf(text, sizeof text, positive ? "  %.1f mV" : " -%.1f mV", millivolts);
    } else if (millivolts >= 100 && millivolts < 1000) {
        std::snprintf(text, sizeof text, positive ? "  %3i mV" : " -%3i mV",
                      static_cast<int>(millivolts));
    } else if (millivolts >= 1000 && millivolts < 5000000) {
        const int volts = static_cast<int>(millivolts * 0.001);
        // The rest is the truncated millivolts beyond whole volts, and it is printed as three
        // digits.
        const int rest = static_cast<int>(millivolts - volts * 1000.0);
        std::snprintf(text, sizeof text, positive ? " %i.%03i V" : "-%i.%03i V", volts, rest);
    } else {
        return;
    }
    destination = text;
}

void FormatTime(double value, int e, std::string& destination) {
    ScaleIntoRange(value, e, 2, 3);
    // An exponent that ends up off the ladder from -3 to 9 in steps of three has no unit, and the
    // text is left unchanged.
    const char* unit = e == -3  ? " ps"
                       : e == 0 ? " ns"
                       : e == 3 ? " us"
                       : e == 6 ? " ms"
                       : e == 9 ? " s"
                                : nullptr;
    // A zero time is printed: value 0 with e = 6 gives "0.000 ms".
    const auto number = FiveCharacters(value, true);
    if (unit == nullptr || !number)
        return;
    destination = *number + unit;
}

void FormatFrequency(double value, int e, std::string& destination) {
    // The magnitude is taken before scaling, because only positive values are lifted above 1.
    value = std::fabs(value);
    ScaleIntoRange(value, e, 2, 3);
    const char* unit = e == -3  ? " mHz"
                       : e == 0 ? " Hz"
                       : e == 3 ? " kHz"
                       : e == 6 ? " MHz"
                       : e == 9 ? " GHz"
                                : nullptr;
    const auto number = FiveCharacters(value, false);
    if (unit == nullptr || !number)
        return;
    destination = *number + unit;
}

void FormatRollTime(int n, double factor, int e, std::string& destination) {
    // value = n / factor is in units of 10^-e s. For example, "1 kS/s" (factor 0.02, e = 3) with n
    // = 1 gives 50 at e = 3, which prints "50.00 ms/d". When n is 0 the value stays 0 and the text
    // is left unchanged.
    double value = n * (1 / factor);
    // The exponent counts the other way here: it names the unit of the sample rate.
    ScaleIntoRange(value, e, 3, -3);
    const char* unit = e == -6   ? " Ms/d"
                       : e == -3 ? " ks/d"
                       : e == 0  ? " s/d"
                       : e == 3  ? " ms/d"
                                 : nullptr;
    const auto number = FiveCharacters(value, false);
    if (unit == nullptr || !number)
        return;
    destination = *number + unit;
}

} // namespace k740
