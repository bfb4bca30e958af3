// Export and printing on Qt (offscreen): saved BMP and PNG files read back by Qt's own image
// readers show the display's pixels, the save dialog names them after the chosen type, the
// protocol dialog's template, and the protocol printed to a PDF file with no printer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QImageReader>
#include <QPrinter>
#include <QRadioButton>
#include <QTimer>
#include <memory>
#include <vector>

#include "app/commands/export_commands.h"
#include "app/dialogs/protocol_printout.h"
#include "app/panel_views/display_view.h"
#include "app/resources/resource_library.h"
#include "files/picture_export.h"
#include "ids/control_ids.h"
#include "settings/colour_table.h"
#include "support/fake_display_host.h"
#include "support/qt_test_environment.h"

namespace k740 {
namespace {

const auto* const g_environment =
    ::testing::AddGlobalTestEnvironment(new test::QtTestEnvironment());

class FileExportTest : public ::testing::Test {
protected:
    // A fresh colour table and display view are built for each test; the fake host fills all three
    // host roles of the view.
    void SetUp() override {
        colours_ = ColourTable();
        view_ = std::make_unique<TDisplayView>(nullptr, colours_, host_, host_, host_);
        TDisplay& display = view_->Display();
        for (std::size_t i = 0; i < a_.size(); ++i) {
            // Channel a is a square wave switching every 50 samples: i = 0..49 gives 128 + 60 =
            // 188, and i = 50..99 gives 128 - 60 = 68. Channel b ramps 0..255 and repeats.
            a_[i] = static_cast<uint8_t>(128 + (i % 100 < 50 ? 60 : -60));
            b_[i] = static_cast<uint8_t>(i % 256);
        }
        display.ShowChannel(0, true);
        display.ShowChannel(1, true);
        display.SetGrid(true);
        display.SetLineMode(true);
        display.SetData(a_.data(), b_.data(), 0, 0, 0, false);
        display.Refresh();
        ASSERT_FALSE(dir_.empty());
    }

    // Members are built in the order declared and destroyed in reverse, so view_ goes before host_
    // and colours_, which it was given.
    DisplayColours colours_{};
    test::FakeDisplayHost host_;
    std::unique_ptr<TDisplayView> view_;
    std::vector<uint8_t> a_ = std::vector<uint8_t>(32768);
    std::vector<uint8_t> b_ = std::vector<uint8_t>(32768);
    // temp_ is declared before dir_, so the directory exists before dir_ takes its path.
    test::TempDir temp_{"file-export"};
    std::string dir_ = temp_.Path();
};

TEST_F(FileExportTest, SavedPicturesReadBackAsTheDisplayPixels) {
    const Raster& raster = view_->Display().Picture();
    // Each format is saved twice: once as shown, and once with black (0) pixels replaced by white.
    // whites counts those replacements, so the plain run must find none and the white run some.
    for (const bool white : {false, true}) {
        for (const char* name : {"display.bmp", "display.png"}) {
            const std::string path = dir_ + "/" + (white ? "white " : "") + name;
            // SavePicture returns an empty string on success, and otherwise its message is shown.
            ASSERT_EQ(SavePicture(path, CapturePicture(raster, white)), "") << path;
            QImage image(QString::fromStdString(path));
            ASSERT_FALSE(image.isNull()) << path;
            ASSERT_EQ(image.size(), QSize(500, 256));
            int differences = 0;
            int whites = 0;
            for (int y = 0; y < 256; ++y) {
                for (int x = 0; x < 500; ++x) {
                    Rgb want = raster.PixelAt(x, y);
                    if (white && want == 0) {
                        want = 0xFFFFFF;
                        ++whites;
                    }
                    // QImage::pixel carries alpha in the top byte, which is masked off before
                    // comparing with the raster's RGB.
                    differences += (image.pixel(x, y) & 0xFFFFFF) != want;
                }
            }
            EXPECT_EQ(differences, 0) << path;
            EXPECT_EQ(whites > 0, white) << "the background is black on the display";
        }
    }
}

TEST_F(FileExportTest, ANameTypedWithoutSuffixTakesTheChosenTypesSuffixAndFormat) {
    struct Case {
        const char* filter; // the start of the chosen filter
        const char* typed;
        const char* saved;
        const char* format; // as Qt's reader names it
    };
    // A name with no suffix takes the chosen type's suffix and format. A typed .bmp stays BMP even
    // under the PNG filter, and under "All" the name stays bare and the file is written as BMP.
    const Case cases[] = {{"Bitmaps", "plain", "plain.bmp", "bmp"},
                          {"PNG", "shot", "shot.png", "png"},
                          {"PNG", "kept.bmp", "kept.bmp", "bmp"},
                          {"All", "bare", "bare", "bmp"}};
    for (const Case& c : cases) {
        QTimer::singleShot(0, [this, &c] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            for (const QString& filter : dialog->nameFilters()) {
                if (filter.startsWith(c.filter)) {
                    dialog->selectNameFilter(filter);
                    // The signal is emitted by hand, so any handler connected to it sees the
                    // choice as it would a user's.
                    emit dialog->filterSelected(filter);
                }
            }
            dialog->selectFile(QString::fromStdString(dir_ + "/" + c.typed));
            static_cast<QDialog*>(dialog)->accept();
        });
        // SaveWindowBitmap opens the file dialog, and the timer queued above answers it.
        SaveWindowBitmap(nullptr, *view_, false);
        // The reader names the format it finds in the file, so the case checks what was written,
        // not just the file name.
        QImageReader reader(QString::fromStdString(dir_ + "/" + c.saved));
        EXPECT_EQ(reader.format().toStdString(), c.format) << c.typed;
    }
}

TEST_F(FileExportTest, ProtocolDialogTemplateHasItsBoxes) {
    std::unique_ptr<QWidget> dialog(LoadTemplate(kTemplatePrintProtocol));
    ASSERT_NE(dialog, nullptr);
    // The loop assumes that every id from the first trace box to the grid box is a check box.
    for (int id = kControlPrintFirstTrace; id <= kControlPrintGrid; ++id) {
        EXPECT_NE(ControlById<QCheckBox>(dialog.get(), id), nullptr) << id;
    }
    EXPECT_NE(ControlById<QRadioButton>(dialog.get(), kControlPrintBlack), nullptr);
    EXPECT_NE(ControlById<QRadioButton>(dialog.get(), kControlPrintColour), nullptr);
    EXPECT_NE(LoadTemplate(kTemplateWait), nullptr);
}

TEST_F(FileExportTest, ProtocolPrintsToAOnePagePdfWithGraticuleAndTraces) {
    ReadoutModel readout;
    const ProtocolSources sources{&view_->Display(), &readout, colours_};
    PrintOptions options = InitialPrintOptions(view_->Display(), {false, false, false, true}, true);
    ASSERT_TRUE(options.trace[0] && options.trace[1] && options.grid);
    std::tm when{};

    const QString pdf = QString::fromStdString(dir_ + "/protocol.pdf");
    QFile::remove(pdf);
    {
        // The printer lives in its own scope so that the PDF is finished when it is destroyed,
        // before the file is read back.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        PaintProtocol(printer, sources, options, when);
    }
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // Each separator after "/Type /Page" is counted; "/Type /Pages" is left out because an "s"
    // follows.
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") +
                  bytes.count("/Type /Page/") + bytes.count("/Type /Page "),
              1)
        << "one page";

    // The same painting on an image of an A4 page at 100 dpi shows the graticule and traces.
    QImage page(827, 1169, QImage::Format_RGB32);
    page.fill(Qt::white);
    PaintProtocol(page, sources, options, when);
    // L = 59 and T = 292, so the top edge is row 292 from x = 59 to 767, and more than (827 - 118)
    // / 3 = 236 of those pixels must be dark.
    const int L = 827 / 14, T = 1169 / 4;
    int frame = 0;
    for (int x = L; x < 827 - L; ++x) {
        frame += qGray(page.pixel(x, T)) < 128;
    }
    EXPECT_GT(frame, (827 - 2 * L) / 3) << "the dashed top edge";
    int traceA = 0, traceB = 0;
    for (int y = T; y < 1169 - T; ++y) {
        for (int x = L; x < 827 - L; ++x) {
            const QRgb p = page.pixel(x, y) & 0xFFFFFF;
            // Counts pixels that exactly match the colour of the first trace and of the next table
            // entry; each needs more than 500.
            traceA += p == (colours_[ColourTraceA] & 0xFFFFFF);
            traceB += p == (colours_[ColourTraceA + 1] & 0xFFFFFF);
        }
    }
    EXPECT_GT(traceA, 500);
    EXPECT_GT(traceB, 500);
}

TEST_F(FileExportTest, APreviewBeforeTheDialogShowsTheGridOfTheDisplayInBlackToo) {
    ReadoutModel readout;
    const ProtocolSources sources{&view_->Display(), &readout, colours_};
    view_->Display().EnableVerticalCursors(true);
    QWidget mainWindow;
    TWindowPrintout printout(&mainWindow);
    // Preview runs before any print dialog, so the options come from the display: grid and
    // vertical cursors on, printed in black.
    printout.Preview([&sources] { return sources; });
    const PrintOptions& options = printout.Options();
    EXPECT_FALSE(options.colour) << "black until the dialog chooses colour";
    EXPECT_TRUE(options.grid);
    EXPECT_TRUE(options.verticalCursors);
    EXPECT_FALSE(options.horizontalCursors);

    // The black page carries the dashed grid: the middle row of the graticule.
    QImage page(827, 1169, QImage::Format_RGB32);
    page.fill(Qt::white);
    PaintProtocol(page, sources, options, std::tm{});
    const int L = 827 / 14, T = 1169 / 4;
    // middle = 292 + (1169 - 584) / 2 = 584, the middle row of the graticule.
    const int middle = T + (1169 - 2 * T) / 2;
    int dark = 0;
    for (int x = L; x < 827 - L; ++x) {
        dark += qGray(page.pixel(x, middle)) < 128;
    }
    EXPECT_GT(dark, (827 - 2 * L) / 3) << "the dashed grid line across the middle";
}

} // namespace
} // namespace k740
