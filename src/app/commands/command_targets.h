// What the menu commands act on: the frame they are bound to and its client window. The shell's
// TMainFrameWindow and TMainWindow play these roles, so the commands need not know the shell.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "display/record_snapshot.h"

class QAction;
class QMainWindow;
class QWidget;

namespace k740 {

class ReadoutModel;
class TDisplayView;

class CommandFrame {
public:
    virtual ~CommandFrame() = default;
    // The frame itself: the parent of the commands' dialogs, with its menus.
    virtual QMainWindow& Window() = 0;
    // The menu command with this id; nullptr for an unknown id.
    virtual QAction* Command(int id) const = 0;
    // Binds a command to its action and enables it. Commands without a handler stay disabled.
    virtual void SetCommandHandler(int id, std::function<void()> handler) = 0;
};

class CommandClient {
public:
    virtual ~CommandClient() = default;
    // The client window itself, repainted after a colour change and the printout's parent.
    virtual QWidget& Window() = 0;
    virtual void SetAcquisitionEnabled(bool on) = 0;
    // Shows the colours of the colour table after they were changed.
    virtual void ShowColours() = 0;
    virtual TDisplayView* DisplayView() const = 0;
    virtual ReadoutModel& Readout() = 0;
    // Refills the device lists with the names and selects the entry in the list in use.
    virtual void ShowDeviceList(const std::vector<std::string>& names, int selected) = 0;
    // The function host re-reads what the instrument in use offers.
    virtual void RefreshFunctions() = 0;
    // Sends the panels' settings to a freshly connected instrument.
    virtual void ResendSettings() = 0;
    // Moves the time-base bar to the position and applies it, as a move by the user does.
    virtual void MoveTimeBar(int position) = 0;
    // Panel values the instrument test sets before it clicks: the B-sweep step, the range index
    // of a channel, the next mode of the trigger mode switch.
    virtual void SetSweepStep(int step) = 0;
    virtual void SetRangeIndex(int channel, int range) = 0;
    virtual void SetNextTriggerMode(int mode) = 0;
    // The last record of A and B as the display has it, with the settings it was taken with.
    virtual RecordSnapshot CurrentRecord() const = 0;
    // Called after every record the acquisition hands to the display (roll blocks are none).
    virtual void AddRecordListener(std::function<void()> listener) = 0;
};

} // namespace k740
