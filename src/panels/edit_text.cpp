// Numbers out of edit text.
#include "panels/edit_text.h"

#include <cctype>
#include <climits>
#include <cstdlib>

namespace k740 {

// strtoll skips leading spaces and stops at the first non-digit, so "12ab" gives 12 and "abc"
// gives 0. A value outside int range is clamped: "99999999999" gives INT_MAX.
int LeadingInt(std::string_view text, std::size_t maxChars) {
    const std::string head(text.substr(0, maxChars));
    const long long value = std::strtoll(head.c_str(), nullptr, 10);
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

// After optional spaces and a sign, the text must start with a digit or '.': " -.5x" gives -0.5,
// and "-inf" gives 0.
double LeadingDouble(std::string_view text, std::size_t maxChars) {
    const std::string head(text.substr(0, maxChars));
    // Only plain decimal numbers count: "inf", "nan" and hexadecimal forms read as 0.
    std::size_t i = 0;
    while (i < head.size() && std::isspace(static_cast<unsigned char>(head[i]))) {
        ++i;
    }
    if (i < head.size() && (head[i] == '+' || head[i] == '-')) {
        ++i;
    }
    if (i >= head.size() ||
        !(std::isdigit(static_cast<unsigned char>(head[i])) || head[i] == '.')) {
        return 0;
    }
    // This check is needed because strtod would otherwise read "0x10" as 16.
    if (head.compare(i, 2, "0x") == 0 || head.compare(i, 2, "0X") == 0) {
        return 0;
    }
    return std::strtod(head.c_str(), nullptr);
}

// A value outside the bounds comes back as the nearer bound, flagged true. For example, (15, 0,
// 10) gives 10 flagged true, while 5 comes back unchanged and flagged false.
ClampedValue ClampTyped(int value, int minimum, int maximum) {
    if (value < minimum) {
        return {minimum, true};
    }
    if (value > maximum) {
        return {maximum, true};
    }
    return {value, false};
}

std::string DecimalText(int value) {
    return std::to_string(value);
}

} // namespace k740
