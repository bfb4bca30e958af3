// Painting the protocol page with Qt Print Support and running its dialog and preview.
#include "app/dialogs/protocol_printout.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <memory>

#include "app/dialogs/template_dialog.h"
#include "app/resources/resource_library.h"
#include "ids/control_ids.h"

namespace k740 {

namespace {

// The preview frame is this wide and is centred on the main window.
constexpr int kPreviewWidth = 350;

// The Rgb value is passed through unchanged as a QRgb.
QColor ColourOf(Rgb rgb) {
    return QColor::fromRgb(static_cast<QRgb>(rgb));
}

// The preview's tool bar at 350 pixels: the protocol is one page, so the page steps and the
// several-page views go, and Print comes first, where the narrow frame still shows it.
void FitToolBar(QPrintPreviewDialog& preview) {
    // Actions are matched by the texts Qt itself translates, so the matching holds in the language
    // Qt is translated to. Unwanted entries are hidden, not removed.
    QToolBar* bar = preview.findChild<QToolBar*>();
    if (bar == nullptr) {
        return;
    }
    const QStringList onePageNeedsNot = {QPrintPreviewDialog::tr("First page"),
                                         QPrintPreviewDialog::tr("Previous page"),
                                         QPrintPreviewDialog::tr("Next page"),
                                         QPrintPreviewDialog::tr("Last page"),
                                         QPrintPreviewDialog::tr("Show single page"),
                                         QPrintPreviewDialog::tr("Show facing pages"),
                                         QPrintPreviewDialog::tr("Show overview of all pages")};
    QAction* print = nullptr;
    for (QAction* action : bar->actions()) {
        QWidget* widget = bar->widgetForAction(action);
        // The page number field and its "/ 1" label.
        const bool pageNumber =
            qobject_cast<QLineEdit*>(widget) != nullptr || qobject_cast<QLabel*>(widget) != nullptr;
        // Both widget kinds in the bar are treated as part of the page number and hidden.
        if (pageNumber || onePageNeedsNot.contains(action->text())) {
            action->setVisible(false);
        }
        if (action->text() == QPrintPreviewDialog::tr("Print")) {
            print = action;
        }
    }
    // Inserting an action that is already in the bar moves it, here in front of the first action.
    if (print != nullptr && !bar->actions().isEmpty()) {
        bar->insertAction(bar->actions().front(), print);
    }
}

// The current local time, through the POSIX localtime_r.
std::tm Now() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

// The boxes of the dialog by id, in the order of the print options.
struct DialogBoxes {
    // Any box the template lacks stays null, and every member function tolerates that.
    explicit DialogBoxes(QWidget* dialog) {
        for (int i = 0; i < kChannels; ++i) {
            trace[i] = ControlById<QCheckBox>(dialog, kControlPrintFirstTrace + i);
            loaded[i] = ControlById<QCheckBox>(dialog, kControlPrintFirstLoadedTrace + i);
        }
        vertical = ControlById<QCheckBox>(dialog, kControlPrintVertical);
        horizontal = ControlById<QCheckBox>(dialog, kControlPrintHorizontal);
        reference = ControlById<QCheckBox>(dialog, kControlPrintReference);
        grid = ControlById<QCheckBox>(dialog, kControlPrintGrid);
        black = ControlById<QRadioButton>(dialog, kControlPrintBlack);
        colour = ControlById<QRadioButton>(dialog, kControlPrintColour);
    }
    // A box is ticked and enabled only when its option is on, so an option that is off cannot be
    // ticked in the dialog.
    static void Offer(QCheckBox* box, bool on) {
        if (box != nullptr) {
            box->setChecked(on);
            box->setEnabled(on);
        }
    }
    static bool Ticked(const QCheckBox* box) { return box != nullptr && box->isChecked(); }
    void Show(const PrintOptions& o) {
        for (int i = 0; i < kChannels; ++i) {
            Offer(trace[i], o.trace[i]);
            Offer(loaded[i], o.loaded[i]);
        }
        Offer(vertical, o.verticalCursors);
        Offer(horizontal, o.horizontalCursors);
        Offer(reference, o.referenceCursor);
        Offer(grid, o.grid);
        if (colour != nullptr && black != nullptr) {
            (o.colour ? colour : black)->setChecked(true);
        }
    }
    // A missing box reads as false. Colour is chosen only when its radio button exists and is
    // checked.
    PrintOptions Read() const {
        PrintOptions o;
        for (int i = 0; i < kChannels; ++i) {
            o.trace[i] = Ticked(trace[i]);
            o.loaded[i] = Ticked(loaded[i]);
        }
        o.verticalCursors = Ticked(vertical);
        o.horizontalCursors = Ticked(horizontal);
        o.referenceCursor = Ticked(reference);
        o.grid = Ticked(grid);
        o.colour = colour != nullptr && colour->isChecked();
        return o;
    }

    QCheckBox* trace[kChannels]{};
    QCheckBox* loaded[kChannels]{};
    QCheckBox* vertical = nullptr;
    QCheckBox* horizontal = nullptr;
    QCheckBox* reference = nullptr;
    QCheckBox* grid = nullptr;
    QRadioButton* black = nullptr;
    QRadioButton* colour = nullptr;
};

} // namespace

// Nothing is painted without both a display and a readout. BuildProtocolPage lays the page out
// from the device size and this font's metrics; texts are drawn first and lines over them.
void PaintProtocol(QPaintDevice& device, const ProtocolSources& sources,
                   const PrintOptions& options, const std::tm& when) {
    if (sources.display == nullptr || sources.readout == nullptr) {
        return;
    }
    QPainter painter(&device);
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(12);
    font.setWeight(QFont::Normal);
    painter.setFont(font);
    const QFontMetrics metrics(font, &device);
    PageGeometry geometry;
    geometry.width = device.width();
    geometry.height = device.height();
    geometry.textHeight = metrics.height();
    geometry.textWidth = [&metrics](const std::string& text) {
        return metrics.horizontalAdvance(QString::fromStdString(text));
    };
    const ProtocolPage layout = BuildProtocolPage(geometry, options, *sources.display,
                                                  *sources.readout, sources.colours, when);
    for (const PageText& text : layout.texts) {
        painter.setPen(ColourOf(text.colour));
        // The layout gives the top of each text, and the ascent moves it to the baseline.
        painter.drawText(text.x, text.y + metrics.ascent(), QString::fromStdString(text.text));
    }
    for (const PageLine& line : layout.lines) {
        QPen pen(ColourOf(line.colour));
        pen.setWidth(line.width);
        pen.setStyle(line.dashed ? Qt::DashLine : Qt::SolidLine);
        painter.setPen(pen);
        painter.drawLine(line.x0, line.y0, line.x1, line.y1);
    }
}

// The page is painted only when the print dialog is accepted, with the options last stored.
void TWindowPrintout::Print(const ProtocolSources& sources) {
    printer_.setDocName(QStringLiteral("Measuring Protocol"));
    QPrintDialog dialog(&printer_, mainWindow_);
    if (dialog.exec() == QDialog::Accepted) {
        PaintProtocol(printer_, sources, options_, Now());
    }
}

void TWindowPrintout::RunDialog(const std::function<ProtocolSources()>& sources,
                                const CursorSwitchStates& switches) {
    std::unique_ptr<QDialog> owned = TemplateDialog(kTemplatePrintProtocol, mainWindow_);
    QDialog* dialog = owned.get();
    // The sources are read once here for the initial options.
    const ProtocolSources now = sources();
    const PrintOptions initial = InitialPrintOptions(*now.display, switches, options_.colour);
    if (dialog == nullptr) {
        // Without the resource library the page is printed with what the display shows.
        options_ = initial;
        Print(now);
        return;
    }
    DialogBoxes boxes(dialog);
    boxes.Show(initial);
    if (auto* preview = ControlById<QPushButton>(dialog, kControlPrintPreview)) {
        // `boxes` is captured by reference and is used only during exec. `sources` is copied
        // because the preview keeps it for later repaints.
        QObject::connect(preview, &QPushButton::clicked, dialog, [this, &boxes, sources] {
            options_ = boxes.Read();
            optionsChosen_ = true;
            Preview(sources);
        });
    }
    if (dialog->exec() != QDialog::Accepted) {
        return;
    }
    options_ = boxes.Read();
    optionsChosen_ = true;
    // The sources are read again, so the page shows the state at the time of OK.
    Print(sources());
}

void TWindowPrintout::Preview(const std::function<ProtocolSources()>& sources) {
    // Kept so that later repaints of the preview use these sources.
    previewSources_ = sources;
    if (!optionsChosen_) {
        // Before the dialog has chosen, the page shows what the display shows.
        const TDisplay& display = *sources().display;
        options_ = InitialPrintOptions(display, DisplayedSwitches(display), options_.colour);
    }
    if (preview_ == nullptr) {
        preview_ = new QPrintPreviewDialog(&printer_, mainWindow_);
        preview_->setAttribute(Qt::WA_DeleteOnClose);
        preview_->setWindowTitle(QStringLiteral("Print preview"));
        // Each repaint reads previewSources_ and options_ as they are at paint time, so later
        // calls to Preview change what it shows.
        QObject::connect(preview_, &QPrintPreviewDialog::paintRequested, preview_,
                         [this](QPrinter* printer) {
                             PaintProtocol(*printer, previewSources_(), options_, Now());
                         });
        FitToolBar(*preview_);
    } else if (auto* widget = preview_->findChild<QPrintPreviewWidget*>()) {
        // An existing preview is repainted with the current options instead of being created
        // again.
        widget->updatePreview();
    }
    // Opened from the modal protocol dialog, the preview is modal over it, or that dialog would
    // keep every input from it; opened from the menu it stays beside the running program.
    const QWidget* modal = QApplication::activeModalWidget();
    const Qt::WindowModality modality =
        modal != nullptr && modal != preview_ ? Qt::ApplicationModal : Qt::NonModal;
    if (preview_->windowModality() != modality) {
        // Qt applies a window's modality when it is shown, so the preview is hidden before the
        // change and shown again below.
        preview_->hide();
        preview_->setWindowModality(modality);
    }
    const QRect main = mainWindow_->window()->frameGeometry();
    // For example, a main frame spanning x 100..900 has its centre at 500, so the preview is
    // placed at x 325 and is 350 wide, with the main frame's top and height.
    preview_->setGeometry(main.center().x() - kPreviewWidth / 2, main.top(), kPreviewWidth,
                          main.height());
    preview_->show();
    preview_->raise();
}

void TWindowPrintout::PrinterSetUp() {
    // The page settings go into the same printer that print and preview use.
    QPageSetupDialog dialog(&printer_, mainWindow_);
    dialog.exec();
}

} // namespace k740
