// Process-wide flags of the shell: the "/qvmx" internal mode, the demo flag (the instrument did
// not start and simulated traces run) and the compensation generator menu item.
#pragma once

namespace k740 {

extern bool InternalMode;
extern bool DemoMode;
extern bool CompensationGeneratorOn;

// True for exactly one argument equal to "/qvmx" without regard to case.
bool IsInternalModeOption(int argc, const char* const* argv);

} // namespace k740
