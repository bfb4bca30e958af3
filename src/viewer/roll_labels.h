// Texts of times on the roll screen's axes and in the viewer's read-outs, and the rounding
// that puts axis labels on round times.
#pragma once
#include <cstdint>
#include <string>

namespace k740 {

// The time moved up to the next value suited to a label step of `step` microseconds (a negative
// time's magnitude is cut instead, which also moves it later).
int64_t RoundLabelTime(int64_t us, int64_t step);

// "[h:]mm:ss[.mmm]" with a leading "-" for negative times; with microseconds, ".mmm.uuu" when
// those are not 0.
std::string FormatRollTime(int64_t us, bool withMicroseconds);

} // namespace k740
