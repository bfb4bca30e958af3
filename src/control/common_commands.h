// The IEEE 488.2 common commands (*IDN?, *RST, *CLS, *OPC?, *WAI) and the error queue's query
// :SYSTem:ERRor?, which every control connection offers.
#pragma once
#include <functional>
#include <string>

#include "control/command_table.h"

namespace k740 {

struct InstrumentIdentity {
    std::string maker;
    std::string model;
    std::string serial;
    std::string version;
};

// reset: brings the instrument to its starting set-up (*RST).
void AddCommonCommands(CommandTable& table, std::function<InstrumentIdentity()> identity,
                       std::function<void()> reset);

} // namespace k740
