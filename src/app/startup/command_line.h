// scope's command-line options beyond "/qvmx": the control port, who may use it, and running
// without a screen.
#pragma once
#include <cstdint>
#include <string>

#include "platform/peer_allow_list.h"

namespace k740 {

struct ScopeOptions {
    bool headless = false;
    // 0: the control port as Options > Remote control... keeps it (off unless set there).
    uint16_t controlPort = 0;
    std::string controlListen = "127.0.0.1";
    PeerAllowList allow;
    bool help = false;
};

// Reads the options; false with `error` set for one it does not know or a bad value. "/qvmx"
// and Qt's own options (they begin with one '-') are left to their readers.
bool ParseScopeOptions(int argc, const char* const* argv, ScopeOptions& options,
                       std::string& error);

extern const char* const kScopeUsage;

} // namespace k740
