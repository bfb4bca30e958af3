// The file dialogs of the settings commands.
#include "app/dialogs/settings_file_dialogs.h"

#include <QFileDialog>

namespace k740 {

namespace {
// Both dialogs share one filter, so a file saved with the default suffix shows under the load
// dialog's first filter.
const char* const kSettingsFilter = "Ini Files (*.ini);;All Files (*)";
} // namespace

QString ChooseSettingsFileToLoad(QWidget* parent) {
    return QFileDialog::getOpenFileName(parent, QString(), QString(), kSettingsFilter);
}

QString ChooseSettingsFileToSave(QWidget* parent) {
    QFileDialog dialog(parent, QString(), QString(), kSettingsFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix("ini");
    // Cancel, or acceptance with nothing selected, gives an empty string, as the load dialog does
    // on Cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return QString();
    }
    return dialog.selectedFiles().first();
}

} // namespace k740
