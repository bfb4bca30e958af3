// Process-wide flags the acquisition cycle reads: set by the Hold switch, the FFT library's
// result and the roll-mode view.
#pragma once

namespace k740 {

extern bool HoldActive;
extern bool FftBusy;
extern bool RollModeActive;

} // namespace k740
