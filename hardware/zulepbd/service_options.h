// Command line of zulepbd and the instruments it describes.
#pragma once
#include "virtual-instrument/signals_file.h"

#include <map>
#include <string>
#include <vector>

namespace k740 {

struct ServiceOptions {
    std::vector<unsigned> devices{0};
    std::string signals_path;
    bool daemon = false;
    bool status = false;
    bool help = false;
    std::vector<unsigned> corrupt_calibration;
    std::vector<unsigned> failing_fpga;
    std::map<unsigned, int> identification;
    std::map<unsigned, int> failed_port_tests;
};

// False with a message for an unknown option or a bad value.
bool ParseServiceOptions(const std::vector<std::string>& args, ServiceOptions* options,
                         std::string* error);
const char* ServiceHelpText();

// The instrument options of every served device address: the settings file first, then the
// command line's per-device settings on top.
std::map<unsigned, InstrumentOptions> ServedInstruments(const ServiceOptions& options,
                                                        const SignalsFile& signals);

} // namespace k740
