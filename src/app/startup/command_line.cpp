// Parsing of scope's long options.
#include "app/startup/command_line.h"

#include <arpa/inet.h>

namespace k740 {

const char* const kScopeUsage =
    "Usage: scope [--headless] [--control-port N] [--control-listen ADDR] [--allow "
    "ADDR[/BITS]]...\n"
    "\n"
    "  --headless             run without a display (Qt's offscreen platform); messages go to\n"
    "                         standard error; SIGTERM ends the program as File > Exit does\n"
    "  --control-port N       serve SCPI commands on TCP port N (1..65535) for this run\n"
    "  --control-listen ADDR  IPv4 address of the control port (default 127.0.0.1, this machine\n"
    "                         only)\n"
    "  --allow ADDR[/BITS]    let only these networks use the control port (repeatable;\n"
    "                         127.0.0.1 always may); others are logged and closed at once\n"
    "  --help                 show this text\n";

// Arguments not starting with "--" (such as /qvmx or Qt's single-dash options) pass through
// untouched, and the first bad one stops the parse with the options read before it already set.
bool ParseScopeOptions(int argc, const char* const* argv, ScopeOptions& options,
                       std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that needs a value but is last on the line fails its own branch and ends in
        // the unknown-option error below.
        const bool hasValue = i + 1 < argc;
        if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--help") {
            options.help = true;
        } else if (arg == "--control-port" && hasValue) {
            // The next argument is taken as the value whatever it is, so "--control-port
            // --headless" fails as "not a port number: --headless".
            const std::string value = argv[++i];
            // At most five digits keeps std::stoi from throwing on empty or too long input:
            // "00080" passes as 80, while "65536" and "0" are refused.
            if (value.empty() || value.size() > 5 ||
                value.find_first_not_of("0123456789") != std::string::npos ||
                std::stoi(value) < 1 || std::stoi(value) > 65535) {
                error = "not a port number: " + value;
                return false;
            }
            options.controlPort = static_cast<uint16_t>(std::stoi(value));
        } else if (arg == "--control-listen" && hasValue) {
            // The text is stored before the check, so after a failure options holds the refused
            // address.
            options.controlListen = argv[++i];
            in_addr parsed{};
            if (inet_pton(AF_INET, options.controlListen.c_str(), &parsed) != 1) {
                error = "not an IPv4 address: " + options.controlListen;
                return false;
            }
        } else if (arg == "--allow" && hasValue) {
            if (!options.allow.Add(argv[++i])) {
                error = std::string("not an address or network: ") + argv[i];
                return false;
            }
        } else if (arg.rfind("--", 0) == 0) {
            error = "unknown option or missing value: " + arg;
            return false;
        }
    }
    return true;
}

} // namespace k740
