// The per-user runtime directory shared by every process of the oscilloscope software.
#include "runtime_dir.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace k740 {

std::string RuntimeDirectory() {
    const char* base = std::getenv("XDG_RUNTIME_DIR");
    std::string dir =
        (base && *base) ? std::string(base) + "/k740" : "/tmp/k740-" + std::to_string(getuid());
    mkdir(dir.c_str(), 0700);
    return dir;
}

} // namespace k740
