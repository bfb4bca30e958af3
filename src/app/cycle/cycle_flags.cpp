// The cycle's process-wide flags.
#include "app/cycle/cycle_flags.h"

namespace k740 {

bool HoldActive = false;
bool FftBusy = false;
bool RollModeActive = false;
int TimeBaseIndex = 14;

} // namespace k740
