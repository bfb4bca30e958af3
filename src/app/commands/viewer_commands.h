// File menu commands 135 and 136: a recording chosen in a file dialog, or the current roll-mode
// recording, opens in the viewer K740Prw, which runs on its own beside scope.
#pragma once
#include <functional>
#include <string>

#include "app/commands/command_targets.h"

class QWidget;

namespace k740 {

void BindViewerCommands(CommandFrame& frame);
// Command 136 opens channel A's file of the recording named in the roll controls; it is greyed
// until roll mode is entered. enableWhen receives the switch the roll controls turn.
void BindCurrentRecordingCommand(CommandFrame& frame, std::function<std::string()> recordingName,
                                 const std::function<void(std::function<void(bool)>)>& enableWhen);

// Starts K740Prw from scope's directory on the file, detached; tells the user when it cannot be
// started. False when it was not started.
bool StartViewer(QWidget* owner, const std::string& file);

} // namespace k740
