// The measurements window opened from the Options menu and fed with every record, and the
// waveform CSV export of the File menu.
#include "app/commands/measurement_commands.h"

#include <QFileDialog>
#include <QMainWindow>

#include "app/dialogs/measurements_window.h"
#include "app/dialogs/message_box.h"
#include "files/waveform_csv.h"
#include "ids/command_ids.h"
#include "platform/clock.h"
#include "texts/texts.h"

namespace k740 {

namespace {

// Opens a single measurements window on demand and passes each new record on to it, and writes the
// current record to a CSV file the user picks. The record listener is registered in the
// constructor but does nothing until the window exists. Captions and messages come from the text
// table by id, with English fallbacks.
constexpr int kExportCaption = 7207;
constexpr int kExportFailedText = 7208;
constexpr int kNoRecordText = 7210;

std::string Text(int id, const char* fallback) {
    const char* text = TextById(id);
    // An empty table entry selects the fallback.
    return *text != '\0' ? text : fallback;
}

} // namespace

MeasurementCommands::MeasurementCommands(CommandFrame& frame, CommandClient& window)
    : frame_(frame), window_(window) {
    frame.SetCommandHandler(kCommandMeasurements, [this] { OpenMeasurements(); });
    frame.SetCommandHandler(kCommandExportWaveformCsv, [this] { ExportWaveformCsv(); });
    window.AddRecordListener([this] {
        if (measurements_ != nullptr) {
            measurements_->RecordArrived();
        }
    });
}

void MeasurementCommands::OpenMeasurements() {
    if (measurements_ == nullptr) {
        // Created once, with the frame as parent; later calls show the same window again. The
        // callback asks the main window for the current record on each call.
        measurements_ =
            new TMeasurementsWindow(&frame_.Window(), [this] { return window_.CurrentRecord(); });
    }
    measurements_->show();
    measurements_->raise();
    measurements_->activateWindow();
}

void MeasurementCommands::ExportWaveformCsv() {
    const RecordSnapshot record = window_.CurrentRecord();
    const std::string caption = Text(kExportCaption, "Waveform export");
    // Checked before the file dialog, so the user is not asked for a name when there is nothing to
    // write.
    if (!HasExportableRecord(record)) {
        ShowStopMessage(caption, Text(kNoRecordText, "There is no record to export."));
        return;
    }
    QFileDialog dialog(&frame_.Window(), "Export waveform as CSV");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({"CSV files (*.csv)", "All files (*)"});
    dialog.setDefaultSuffix("csv");
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return;
    }
    const std::string path = dialog.selectedFiles().first().toStdString();
    // The record was taken before the dialog opened, so the file holds what was current when the
    // command started. The current time in milliseconds is passed along with it.
    const std::string error = SaveWaveformCsv(path, record, UnixMilliseconds());
    if (!error.empty()) {
        ShowStopMessage(caption, Text(kExportFailedText, "The waveform could not be written.") +
                                     "\n" + error);
    }
}

} // namespace k740
