// The cycle's process-wide flags.
#include "app/cycle_flags.h"

namespace k740 {

bool HoldActive = false;
bool FftBusy = false;
bool RollModeActive = false;

} // namespace k740
