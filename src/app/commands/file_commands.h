// The frame's commands that keep what was measured: copy samples (121), save the display as a
// picture (124, 125), print the measuring protocol (104), its preview (123) and the printer
// set-up (114).
#pragma once
#include <memory>

#include "app/commands/command_targets.h"

namespace k740 {

class TWindowPrintout;

class FileCommands {
public:
    FileCommands(CommandFrame& frame, CommandClient& window);
    ~FileCommands();

private:
    void PrintProtocol();

    CommandFrame& frame_;
    CommandClient& window_;
    std::unique_ptr<TWindowPrintout> printout_;
};

} // namespace k740
