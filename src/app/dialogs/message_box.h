// Message boxes of the program: stop-icon boxes for errors, and the hook that lets code below
// the user interface show its messages as boxes.
#pragma once
#include <string>

namespace k740 {

// A modal box with the stop icon; without a parent window while the frame does not exist.
void ShowStopMessage(const std::string& caption, const std::string& text);

// On: every box is a line "caption: text" on standard error instead (nobody could close it).
void SetMessagesToStandardError(bool on);

// Routes ShowMessage of the lower layers to message boxes; RemoveMessageBoxHook goes back to
// standard error.
void InstallMessageBoxHook();
void RemoveMessageBoxHook();

} // namespace k740
