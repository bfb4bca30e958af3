// What the operator is told about the result of InitHardware, and whether the program then runs
// on simulated traces (the demo flag).
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace k740 {

struct InitHardwareVerdict {
    int textId = 0;             // message text; 0 = no message
    int captionId = 0;          // caption text of the message box
    bool internalError = false; // the message is "Internal error ! (<code>)" instead of a text
    bool demo = false;
    bool retryWithForce = false; // the device is in use by another instance: take it over
};

InitHardwareVerdict JudgeInitHardware(int code, uint8_t force);

using InitHardwareFunction = std::function<int(int address, uint8_t force)>;
using StopMessage = std::function<void(const std::string& caption, const std::string& text)>;

// Calls init(address, force), shows its message, sets demo, and retries once with force = 1
// when the device belongs to another instance. Returns the final code.
int ReportInitHardware(int address, uint8_t force, const InitHardwareFunction& init,
                       const StopMessage& show, bool& demo);

} // namespace k740
