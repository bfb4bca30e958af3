// The shell's process-wide flags and the one command-line option.
#include "app/startup/shell_flags.h"

#include <strings.h>

namespace k740 {

bool InternalMode = false;
bool DemoMode = false;
bool CompensationGeneratorOn = false;

bool IsInternalModeOption(int argc, const char* const* argv) {
    return argc == 2 && strcasecmp(argv[1], "/qvmx") == 0;
}

} // namespace k740
