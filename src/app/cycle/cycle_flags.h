// Process-wide state the acquisition cycle reads: set by the Hold switch, the FFT library's
// result, the roll-mode view and the time-base bar.
#pragma once

namespace k740 {

extern bool HoldActive;
extern bool FftBusy;
extern bool RollModeActive;
// Position of the time-base bar, 0 (slowest) .. 20; the instrument's index runs the other way.
extern int TimeBaseIndex;
constexpr int kTimeBaseMaximum = 20;

} // namespace k740
