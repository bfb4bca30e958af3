// The tool dialogs of the device menu: detection of the instruments on the port, the shielding
// depth and the instrument test.
#pragma once

class QWidget;

namespace k740 {

class TestSetUpPanel;

// Template 3008: every oscilloscope answering on the port and the port mode that works.
void RunDetectDialog(QWidget* parent);

// Template 3007 with the current depth selected; the new depth (0..5) on OK, else -1.
int RunShieldDialog(QWidget* parent, int depth);

// The instrument test dialog, modeless and owned by nothing: the instructions, and its button
// applies the test set-up to the panel.
void OpenTestDialog(TestSetUpPanel& panel);

} // namespace k740
