// Reading numbers out of what was typed into a numeric edit: the leading number of the first
// characters, as the edits of the panels read it (anything else reads as 0).
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace k740 {

// The leading decimal integer (optional sign) of the first `maxChars` characters; 0 when there
// is none. Numbers beyond the int range saturate.
int LeadingInt(std::string_view text, std::size_t maxChars);
// The leading floating-point number of the first `maxChars` characters; 0 when there is none.
double LeadingDouble(std::string_view text, std::size_t maxChars);

// A typed value after its limits: `rewrite` tells that the edit must show `value` instead.
struct ClampedValue {
    int value;
    bool rewrite;
};
ClampedValue ClampTyped(int value, int minimum, int maximum);

// Decimal text of a value, as the edits show it.
std::string DecimalText(int value);

} // namespace k740
