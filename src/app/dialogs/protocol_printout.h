// The measuring protocol: the dialog choosing what goes on the page, the page
// painted on a printer (or a PDF file), and the print preview.
#pragma once
#include <QPointer>
#include <QPrinter>
#include <QWidget>
#include <ctime>
#include <functional>

#include "display/protocol_page.h"

class QPrintPreviewDialog;

namespace k740 {

// What the page is drawn from.
struct ProtocolSources {
    const TDisplay* display = nullptr;
    const ReadoutModel* readout = nullptr;
    DisplayColours colours{};
};

// Paints the one page of the protocol over the whole paintable area of a printer page (or any
// other paint device), at the given time.
void PaintProtocol(QPaintDevice& device, const ProtocolSources& sources,
                   const PrintOptions& options, const std::tm& when);

// The printer object, the options of the last dialog and the preview frame, kept for the life
// of the program.
class TWindowPrintout {
public:
    explicit TWindowPrintout(QWidget* mainWindow) : mainWindow_(mainWindow) {}

    // Runs the dialog; OK prints through the printer dialog (which offers a PDF file where no
    // printer exists). The sources are read when the page is painted.
    void RunDialog(const std::function<ProtocolSources()>& sources,
                   const CursorSwitchStates& switches);
    // Opens the preview frame (or brings back the open one) with the current options.
    void Preview(const std::function<ProtocolSources()>& sources);
    void PrinterSetUp();
    QPrinter& Printer() { return printer_; }
    // What the next page is painted with.
    const PrintOptions& Options() const { return options_; }

private:
    void Print(const ProtocolSources& sources);

    QWidget* mainWindow_;
    QPrinter printer_;
    PrintOptions options_;
    bool optionsChosen_ = false;
    QPointer<QPrintPreviewDialog> preview_;
    std::function<ProtocolSources()> previewSources_;
};

} // namespace k740
