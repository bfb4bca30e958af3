// The viewer launch over QProcess: an argument list, never a shell string.
#include "app/commands/viewer_commands.h"

#include <QMainWindow>

#include <QAction>
#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>
#include <QStringList>

#include "app/menu/viewer_launch.h"
#include "files/data_directory.h"
#include "ids/command_ids.h"

namespace k740 {

namespace {
// The recordings' suffixes .dta and .dtb, shown as the first filter.
const char* const kRecordingFilter = "Data (*.dta or *dtb) (*.dt?);;All Files (*.*) (*)";
} // namespace

// Starts the recording viewer as a detached process, using the program and arguments that
// LaunchViewerOn builds from the application's directory and the file. It also binds the two
// File-menu commands that give it a file. One lets the user choose a recording. The other builds
// the current recording's path in the data directory from a name callback, and is enabled and
// disabled through the setter it hands to enableWhen.
bool StartViewer(QWidget* owner, const std::string& file) {
    const ViewerLaunch launch =
        LaunchViewerOn(QCoreApplication::applicationDirPath().toStdString(), file);
    QStringList arguments;
    for (const std::string& argument : launch.arguments) {
        arguments << QString::fromStdString(argument);
    }
    const QString program = QString::fromStdString(launch.program);
    // Detached, the viewer runs on by itself; false here means the process could not be started.
    if (QProcess::startDetached(program, arguments)) {
        return true;
    }
    QMessageBox::warning(owner, "Viewer not started",
                         QString("The recording viewer could not be started:\n%1").arg(program));
    return false;
}

void BindViewerCommands(CommandFrame& frame) {
    frame.SetCommandHandler(kCommandOpenRollDataFile, [&frame] {
        const QString file =
            QFileDialog::getOpenFileName(&frame.Window(), QString(), QString(), kRecordingFilter,
                                         nullptr, QFileDialog::HideNameFilterDetails);
        if (!file.isEmpty()) {
            StartViewer(&frame.Window(), file.toStdString());
        }
    });
}

void BindCurrentRecordingCommand(CommandFrame& frame, std::function<std::string()> recordingName,
                                 const std::function<void(std::function<void(bool)>)>& enableWhen) {
    frame.SetCommandHandler(kCommandOpenCurrentRecording, [&frame, recordingName] {
        const std::string file = CurrentRecordingFile(DataDirectory(), recordingName());
        // An empty path from CurrentRecordingFile starts nothing.
        if (!file.empty()) {
            StartViewer(&frame.Window(), file);
        }
    });
    if (QAction* command = frame.Command(kCommandOpenCurrentRecording)) {
        // Greyed from the start. The setter given to enableWhen holds the action's pointer and
        // turns it on or off later.
        command->setEnabled(false);
        enableWhen([command](bool on) { command->setEnabled(on); });
    }
}

} // namespace k740
