// Arbitrary text as the service's settings file and as its command line.
#include "virtual-instrument/signals_file.h"
#include "zulepbd/service_options.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

// The same bytes are used twice, once as a settings file and once as command-line words. The
// options are checked against the file only when they parse.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    k740::SignalsFile file;
    std::string error;
    const bool parsed = k740::ParseSignalsFile(text, &file, &error);
    // A failed parse must always leave an error message. A failure with an empty error traps.
    if (!parsed && error.empty())
        __builtin_trap();
    std::vector<std::string> args;
    std::istringstream words(text);
    // Splitting on whitespace turns each line of the settings text into command-line words.
    for (std::string w; words >> w;)
        args.push_back(w);
    k740::ServiceOptions options;
    if (k740::ParseServiceOptions(args, &options, &error)) {
        for (const auto& [address, instrument] : k740::ServedInstruments(options, file)) {
            // Every instrument served under parsed options must have an address of at most 15 and
            // at most three failed port tests.
            if (address > 15 || instrument.failed_port_tests > 3)
                __builtin_trap();
        }
    }
    return 0;
}
