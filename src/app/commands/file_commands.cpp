// Binding of the export and printing commands; printing pauses the acquisition and lends the
// port for as long as the printer dialog and the page take.
#include "app/commands/file_commands.h"

#include <QMainWindow>

#include "app/commands/export_commands.h"
#include "app/dialogs/protocol_printout.h"
#include "app/panel_views/display_view.h"
#include "ids/command_ids.h"
#include "instrument/instrument_operations.h"
#include "settings/colour_table.h"

namespace k740 {

// Binds the frame's copy, picture, print, preview and printer set-up commands. The copy and save
// commands go to the export functions with the main window's display view. Printing and preview
// get their sources through a callback, so the display, readout and colour table are read only
// when the printout asks for them. PrintProtocol runs the printer dialog between pausing
// acquisition with port 1 activated and resuming it after port 0.
FileCommands::FileCommands(CommandFrame& frame, CommandClient& window)
    : frame_(frame), window_(window),
      printout_(std::make_unique<TWindowPrintout>(&window.Window())) {
    frame.SetCommandHandler(kCommandCopyTraceValues,
                            [this] { CopySamplesText(&frame_.Window(), *window_.DisplayView()); });
    frame.SetCommandHandler(kCommandSaveDisplayBitmap, [this] {
        SaveWindowBitmap(&frame_.Window(), *window_.DisplayView(), false);
    });
    frame.SetCommandHandler(kCommandSaveDisplayBitmapWhite, [this] {
        SaveWindowBitmap(&frame_.Window(), *window_.DisplayView(), true);
    });
    frame.SetCommandHandler(kCommandPrintProtocol, [this] { PrintProtocol(); });
    frame.SetCommandHandler(kCommandPrintPreview, [this] {
        printout_->Preview([this] {
            return ProtocolSources{&window_.DisplayView()->Display(), &window_.Readout(),
                                   ColourTable()};
        });
    });
    frame.SetCommandHandler(kCommandPrintSetUp, [this] { printout_->PrinterSetUp(); });
}

FileCommands::~FileCommands() = default;

void FileCommands::PrintProtocol() {
    // Acquisition stops before the port is switched and restarts only after it has been switched
    // back.
    window_.SetAcquisitionEnabled(false);
    ActivatePrinterPort(1);
    printout_->RunDialog(
        [this] {
            return ProtocolSources{&window_.DisplayView()->Display(), &window_.Readout(),
                                   ColourTable()};
        },
        DisplayedSwitches(window_.DisplayView()->Display()));
    ActivatePrinterPort(0);
    window_.SetAcquisitionEnabled(true);
}

} // namespace k740
