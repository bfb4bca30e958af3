// The file dialogs of the settings commands: which .ini file to load the settings from, or to
// save them to.
#pragma once
#include <QString>

class QWidget;

namespace k740 {

// An existing file chosen by the user; empty on Cancel.
QString ChooseSettingsFileToLoad(QWidget* parent);
// The file to save to; a name typed without a suffix gets ".ini", so the load dialog's filter
// shows it later. Empty on Cancel.
QString ChooseSettingsFileToSave(QWidget* parent);

} // namespace k740
