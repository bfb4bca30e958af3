// Parsing of zulepbd's options.
#include "zulepbd/service_options.h"

#include <cerrno>
#include <cstdlib>
#include <set>
#include <sstream>

namespace k740 {

namespace {

// Base 0 lets strtol take decimal, 0x hexadecimal and leading-zero octal, so "0x20" and "32" both
// give 32 while "08" fails. Empty text, trailing characters, overflow (errno set) and values
// outside 0..max are refused.
bool ParseNumber(const std::string& text, long max, long* value) {
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 0);
    if (errno != 0 || *end != '\0' || v < 0 || v > max)
        return false;
    *value = v;
    return true;
}

// getline yields an empty part for ",," or a leading comma, and ParseNumber later refuses it. A
// trailing comma adds no part, and empty text gives no parts at all.
std::vector<std::string> SplitCommas(const std::string& text) {
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, ',');)
        parts.push_back(part);
    return parts;
}

// The list is cleared first, so a repeated option replaces the earlier list. Duplicates are kept.
// An empty list is refused.
bool ParseAddresses(const std::string& text, std::vector<unsigned>* addresses) {
    addresses->clear();
    for (const std::string& part : SplitCommas(text)) {
        long a = 0;
        if (!ParseNumber(part, 15, &a))
            return false;
        addresses->push_back(static_cast<unsigned>(a));
    }
    return !addresses->empty();
}

// "ADDR=VALUE,..." with ADDR 0..15 and VALUE 0..max.
bool ParseAssignments(const std::string& text, long max, std::map<unsigned, int>* out) {
    // Unlike ParseAddresses, the map is not cleared, so repeated options merge and a later value
    // for the same address wins: "3=1,3=2" leaves 3 mapped to 2. The split is at the first '=', so
    // "3=4=5" fails on the value "4=5".
    const auto parts = SplitCommas(text);
    for (const std::string& part : parts) {
        const size_t eq = part.find('=');
        long a = 0, v = 0;
        if (eq == std::string::npos || !ParseNumber(part.substr(0, eq), 15, &a) ||
            !ParseNumber(part.substr(eq + 1), max, &v))
            return false;
        (*out)[static_cast<unsigned>(a)] = static_cast<int>(v);
    }
    return !parts.empty();
}

} // namespace

const char* ServiceHelpText() {
    return R"(Usage: zulepbd [OPTION]...
The virtual port service: one parallel port with virtual instruments at chosen device addresses,
served on the Unix-domain socket $XDG_RUNTIME_DIR/k740/zulepb.sock (without XDG_RUNTIME_DIR:
/tmp/k740-<uid>/zulepb.sock) to every program instance. With no options it serves one instrument
at device address 0.

Options:
  --devices LIST              device addresses 0..15 to serve, comma-separated (default 0)
  --signals FILE              the settings file choosing the signals (format below)
  --daemon                    detach and return once the socket is listening
  --status                    print the instruments of the service answering on the socket and
                              exit 0; exit 1 when none answers
  --corrupt-calibration LIST  devices whose calibration memory fails its check
  --failing-fpga LIST         devices that never accept an FPGA configuration
  --identification A=B,...    identification byte B (0..255) of device A (default 0x20)
  --failed-port-tests A=N,... device A fails N (0..3) port-mode tests during detection
  --help                      show this text

Settings file: one setting per line, '#' starts a comment.
  A|B|EXT SHAPE [frequency=HZ] [amplitude=V] [offset=V] [noise=V]
      the signal at input A, B or the external trigger input. SHAPE is sine, square, triangle,
      noise, dc or comp (the instrument's 1 kHz compensation generator, 0..1 V while it is on);
      amplitude is the peak value, noise the peak of uniform noise added to the shape.
      Defaults: A sine 1000 Hz 1 V; B square 500 Hz 0.5 V; EXT square 1000 Hz 2.5 V offset 2.5 V.
  identification BYTE | failed-port-tests N | corrupt-calibration | failing-fpga | seed N
  [device N]   the lines after it apply to device address N only (starting from the lines above)
  [usb]        the lines after it configure the virtual USB instrument of libzulusb.so, which
               hosts one when K740_VIRTUAL_USB is "1" (default signals) or names such a file
Example:
  A square frequency=1000 amplitude=0.5
  B sine frequency=1000 amplitude=1 noise=0.05
  [device 5]
  A comp

Inspection request 0x9C40E4F0 (private to this service): input u32 device address; output 40
bytes: the 16 FPGA registers as last written, relay words A and B, DAC channels 0..7, the
configured hardware mode (0xFF none), a reserved byte, then u32 protocol errors, u32 relay words
latched and u32 DAC words loaded, little-endian.
)";
}

// Options are read left to right. *options is reset first, so device 0 stays the default unless
// --devices names others.
bool ParseServiceOptions(const std::vector<std::string>& args, ServiceOptions* options,
                         std::string* error) {
    *options = ServiceOptions{};
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // has_value only checks that another argument follows, so "--devices --daemon" takes
        // "--daemon" as the list and fails as a bad value.
        const bool has_value = i + 1 < args.size();
        const std::string value = has_value ? args[i + 1] : std::string();
        bool ok = true;
        // Flags continue past the ++i at the bottom because they take no value.
        if (arg == "--help" || arg == "-h") {
            options->help = true;
            continue;
        }
        if (arg == "--daemon") {
            options->daemon = true;
            continue;
        }
        if (arg == "--status") {
            options->status = true;
            continue;
        }
        if (arg == "--devices" && has_value) {
            ok = ParseAddresses(value, &options->devices);
        } else if (arg == "--signals" && has_value) {
            options->signals_path = value;
        } else if (arg == "--corrupt-calibration" && has_value) {
            ok = ParseAddresses(value, &options->corrupt_calibration);
        } else if (arg == "--failing-fpga" && has_value) {
            ok = ParseAddresses(value, &options->failing_fpga);
        } else if (arg == "--identification" && has_value) {
            ok = ParseAssignments(value, 255, &options->identification);
        } else if (arg == "--failed-port-tests" && has_value) {
            ok = ParseAssignments(value, 3, &options->failed_port_tests);
        } else {
            // Reached for an unknown option and for a valued option given as the last argument.
            // The set tells these two cases apart so the right message is given.
            static const std::set<std::string> kValued = {
                "--devices",      "--signals",        "--corrupt-calibration",
                "--failing-fpga", "--identification", "--failed-port-tests"};
            *error =
                kValued.count(arg) ? "option " + arg + " needs a value" : "unknown option " + arg;
            return false;
        }
        if (!ok) {
            *error = "bad value for " + arg + ": " + value;
            return false;
        }
        // Steps over the value this option consumed.
        ++i;
    }
    return true;
}

// Each address in options.devices starts from its settings-file options. Repeating an address
// simply overwrites the entry with the same options.
std::map<unsigned, InstrumentOptions> ServedInstruments(const ServiceOptions& options,
                                                        const SignalsFile& signals) {
    std::map<unsigned, InstrumentOptions> served;
    for (unsigned a : options.devices) {
        InstrumentOptions o = signals.ForDevice(a);
        // Each device gets its own noise, even with identical settings.
        o.seed = o.seed * 16 + a;
        served[a] = o;
    }
    // Command-line per-device settings override what the settings file gave, but only for served
    // addresses; entries for any other address are ignored.
    for (unsigned a : options.corrupt_calibration)
        if (served.count(a))
            served[a].corrupt_calibration = true;
    for (unsigned a : options.failing_fpga)
        if (served.count(a))
            served[a].fail_fpga = true;
    for (const auto& [a, id] : options.identification)
        if (served.count(a))
            served[a].identification = static_cast<uint8_t>(id);
    for (const auto& [a, n] : options.failed_port_tests)
        if (served.count(a))
            served[a].failed_port_tests = n;
    return served;
}

} // namespace k740
