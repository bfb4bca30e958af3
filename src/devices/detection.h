// What the detection dialog lists: every oscilloscope answering on the port, and which port
// mode passed its tests; the depths offered by the shielding dialog.
#pragma once
#include <string>
#include <vector>

#include "instrument/instrument_state.h"

namespace k740 {

// One line per address whose device word identifies an oscilloscope: the address, then
// identified text, then in-use text when another instance holds the instrument.
std::vector<std::string> DetectionLines(const DeviceWords& devices, const std::string& identified,
                                        const std::string& inUse);

// The failed-test count (bits 8..11) of the first address whose count is not 2; 0 means the
// first port mode works.
int FailedPortTests(const DeviceWords& devices);

// The items of the shielding depth list; the depth is the item's index.
inline constexpr const char* kShieldingDepthItems[6] = {"2", "4", "8", "16", "32", "64"};

} // namespace k740
