// How switch states, trigger polarities and probe ratios are spelled in settings files.
#pragma once
#include <cstddef>
#include <string_view>

namespace k740 {

// Buffer sizes of the reads (terminator included): a longer value is cut before it is compared.
inline constexpr std::size_t kSwitchBuffer = 5;
inline constexpr std::size_t kPolarityBuffer = 6;
inline constexpr std::size_t kProbeRatioBuffer = 6;

// "On" for any non-zero state, else "Off"; reads as 1 only for "On" in any case.
std::string_view SwitchText(int state);
int SwitchState(std::string_view text);

// "HiLow" for state 0, "LowHi" otherwise; reads as 0 only for "HiLow" in any case.
std::string_view PolarityText(int state);
int PolarityState(std::string_view text);

// "1:1" for 0, "1:10" for 1, "1:100" otherwise; any text but "1:1" and "1:10" reads as 2.
std::string_view ProbeRatioText(int ratio);
int ProbeRatioIndex(std::string_view text);

} // namespace k740
