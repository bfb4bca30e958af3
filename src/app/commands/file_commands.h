// The frame's commands that keep what was measured: copy samples (121), save the display as a
// picture (124, 125), print the measuring protocol (104), its preview (123) and the printer
// set-up (114).
#pragma once
#include <memory>

namespace k740 {

class TMainFrameWindow;
class TMainWindow;
class TWindowPrintout;

class FileCommands {
public:
    FileCommands(TMainFrameWindow& frame, TMainWindow& window);
    ~FileCommands();

private:
    void PrintProtocol();

    TMainFrameWindow& frame_;
    TMainWindow& window_;
    std::unique_ptr<TWindowPrintout> printout_;
};

} // namespace k740
