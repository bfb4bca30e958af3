// Texts of times on the roll screen's axes and in the viewer's read-outs, and the round steps
// that axis labels are set at.
#pragma once
#include <cstdint>
#include <string>

namespace k740 {

// The shortest round step between two axis labels that is at least `least` microseconds: 1, 2
// or 5 times a power of ten from a millisecond to half a second; 1, 2, 5, 10, 15 or 30 seconds
// or minutes; 1, 2, 3, 6 or 12 hours; then 1, 2 or 5 times a power of ten of days.
int64_t LabelStep(int64_t least);

// The first multiple of step at or after the time.
int64_t FirstLabelTime(int64_t us, int64_t step);

// "[h:]mm:ss[.mmm]" with a leading "-" for negative times; with microseconds, ".mmm.uuu" when
// those are not 0.
std::string FormatRollTime(int64_t us, bool withMicroseconds);

} // namespace k740
