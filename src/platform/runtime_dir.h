// Where the machine-wide rendezvous points live: named locks and the virtual port service socket.
#pragma once
#include <string>

namespace k740 {

// "$XDG_RUNTIME_DIR/k740" or, without that variable, "/tmp/k740-<uid>"; created on first use.
std::string RuntimeDirectory();

} // namespace k740
