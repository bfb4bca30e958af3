// The export commands of the frame over the Qt-free picture and clipboard encoders.
#include "app/commands/export_commands.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>

#include "app/panel_views/display_view.h"
#include "app/resources/resource_library.h"
#include "files/picture_export.h"
#include "ids/control_ids.h"
#include "instrument/instrument_state.h"

namespace k740 {

namespace {} // namespace

void SaveWindowBitmap(QWidget* frame, TDisplayView& view, bool whiteBackground) {
    QFileDialog dialog(frame, QStringLiteral("Save display"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    const QStringList filters = {QStringLiteral("Bitmaps (*.bmp)"),
                                 QStringLiteral("PNG pictures (*.png)"),
                                 QStringLiteral("All Files (*)")};
    dialog.setNameFilters(filters);
    dialog.setOption(QFileDialog::ReadOnly, false);
    // A name typed without a suffix gets the chosen type's, which also picks the file format.
    dialog.setDefaultSuffix(QStringLiteral("bmp"));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog, filters](const QString& filter) {
                         const qsizetype type = filters.indexOf(filter);
                         dialog.setDefaultSuffix(type == 0   ? QStringLiteral("bmp")
                                                 : type == 1 ? QStringLiteral("png")
                                                             : QString());
                     });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return;
    }
    const QString path = dialog.selectedFiles().first();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The picture the operator sees: any pending paint is finished before it is copied.
    view.Display().Refresh();
    view.repaint();
    const std::string error =
        SavePicture(path.toStdString(), CapturePicture(view.Display().Picture(), whiteBackground));
    QApplication::restoreOverrideCursor();
    if (!error.empty()) {
        QMessageBox::warning(frame, QStringLiteral("Save display"), QString::fromStdString(error));
    }
}

void CopySamplesText(QWidget* frame, TDisplayView& view) {
    QWidget* wait = LoadTemplate(kTemplateWait, frame);
    if (wait != nullptr) {
        wait->setWindowModality(Qt::NonModal);
        wait->show();
        QApplication::processEvents();
    }
    if (TraceBufferA != nullptr && TraceBufferB != nullptr) {
        const std::string text =
            SamplesClipboardText(TraceBufferA, TraceBufferB, view.Display().BlocksToRead());
        QApplication::clipboard()->setText(
            QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
    }
    if (wait != nullptr) {
        // Shown until the clock's whole second has advanced by two, without blocking the loop.
        const int rest = 2000 - QTime::currentTime().msec();
        QTimer::singleShot(rest, wait, &QObject::deleteLater);
    }
}

} // namespace k740
