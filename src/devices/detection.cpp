// The lines and check boxes of the detection dialog.
#include "devices/detection.h"

namespace k740 {

namespace {
// The failed-test count is bits 8..11, so word 0x0207 gives 2.
int FailedTests(unsigned word) {
    return static_cast<int>((word >> 8) & 0x0F);
}
} // namespace

std::vector<std::string> DetectionLines(const DeviceWords& devices, const std::string& identified,
                                        const std::string& inUse) {
    std::vector<std::string> lines;
    for (std::size_t address = 0; address < devices.size(); ++address) {
        const unsigned word = devices[address];
        // Addresses are indices into devices; only words whose low byte is the oscilloscope id
        // give a line, and the in-use text follows only when the in-use bit is set.
        if ((word & 0xFF) != kOscilloscopeId) {
            continue;
        }
        std::string line = "   " + std::to_string(address) + std::string(11, ' ') + identified;
        if (word & kDeviceInUse) {
            line += std::string(10, ' ') + inUse;
        }
        lines.push_back(line);
    }
    return lines;
}

int FailedPortTests(const DeviceWords& devices) {
    for (const auto word : devices) {
        // Words with a count of 2 are passed over; when every word has 2, or there are none, the
        // result is 0.
        if (FailedTests(word) != 2) {
            return FailedTests(word);
        }
    }
    return 0;
}

} // namespace k740
