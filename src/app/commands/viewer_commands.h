// File menu command 135: a recording chosen in a file dialog opens in the viewer K740Prw, which
// runs on its own beside scope.
#pragma once
#include <string>

class QWidget;

namespace k740 {

class TMainFrameWindow;

void BindViewerCommands(TMainFrameWindow& frame);

// Starts K740Prw from scope's directory on the file, detached; tells the user when it cannot be
// started. False when it was not started.
bool StartViewer(QWidget* owner, const std::string& file);

} // namespace k740
