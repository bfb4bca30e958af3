// Keeping what was measured, end to end: the program built as scope builds it, connected to the
// virtual port service with a DC level of +1 V on A and -1 V on B, on a real X server. A waveform
// is saved and loaded back through the data file panel, the display is exported as BMP and PNG
// through the export command's dialog, the measuring protocol is printed to a PDF file through the
// print command's dialogs as on a machine without printers, and a roll-mode recording is made with
// the roll controls and read back with the viewer's data source.
// Usage: keeping_xvfb_test SCREENSHOT_DIR; exit 0 when every check holds.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPrintDialog>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/panel_views/display_view.h"
#include "app/resources/resource_library.h"
#include "app/shell/main_frame_window.h"
#include "app/shell/main_window.h"
#include "app/shell/oscilloscope_app.h"
#include "files/data_directory.h"
#include "ids/command_ids.h"
#include "ids/control_ids.h"
#include "viewer/roll_data_source.h"
#include "whole_program.h"

namespace {

using namespace k740;

int failures = 0;
QString shots;

// Prints each result as "ok" or "FAIL" and counts failures without stopping, so the later steps
// still run and main's exit code reflects every check.
void Check(bool ok, const std::string& what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAIL", what.c_str());
    failures += ok ? 0 : 1;
}

// Waits until `count` more records have arrived than when it was called, polling every 50 ms up to
// 300 times (about 15 s). It returns quietly on timeout, so callers check the count themselves.
void WaitRecords(TMainWindow& window, uint64_t count) {
    const uint64_t start = window.RecordsTaken();
    for (int i = 0; i < 300 && window.RecordsTaken() < start + count; ++i) {
        QTest::qWait(50);
    }
}

// Sets the text directly rather than typing keys. A field that cannot be found counts as a failure
// and leaves the form unchanged.
void Type(QWidget& form, int id, const QString& text) {
    if (auto* edit = ControlById<QLineEdit>(&form, id)) {
        edit->setText(text);
    } else {
        Check(false, "field " + std::to_string(id) + " exists");
    }
}

// Returns an empty string when the field is missing, so a comparison against an expected value
// then fails instead of crashing.
QString Text(QWidget& form, int id) {
    auto* edit = ControlById<QLineEdit>(&form, id);
    return edit != nullptr ? edit->text() : QString();
}

// A real mouse click through QTest, so the handlers connected to the control run before this
// returns.
void Click(QWidget& form, int id) {
    if (QWidget* control = ControlById<QWidget>(&form, id)) {
        QTest::mouseClick(control, Qt::LeftButton);
    } else {
        Check(false, "control " + std::to_string(id) + " exists");
    }
}

// Saves a grab of the window as NAME.png in the directory given on the command line; whether the
// save succeeds is not checked.
void Shot(QWidget& window, const QString& name) {
    window.grab().save(shots + "/" + name + ".png");
}

// The non-ASCII name tests UTF-8 file names. The save number becomes the file extension, so saving
// "wave ü x" as 041 writes "wave ü x.041" and advances the field to 042.
void SaveAndLoadWaveform(TMainWindow& window, QWidget& form) {
    const TDisplay& display = window.DisplayView()->Display();
    const QString name = QString::fromUtf8("wave \xC3\xBC x");
    Type(form, kControlSaveName, name);
    Type(form, kControlSaveNumber, QStringLiteral("041"));
    // The click runs in this turn of the event loop: no acquisition step comes in between.
    const int length = window.DisplayView()->Display().BlocksToRead() * 512;
    // Copies channel A's current samples before the click, so the loaded trace can be compared
    // with exactly what was saved.
    const std::vector<uint8_t> saved(display.LastDataA(), display.LastDataA() + length);
    Click(form, kControlSave);
    const std::string path = DataDirectory() + name.toStdString() + ".041";
    Check(std::filesystem::exists(path), "the save switch writes \"" + path + "\"");
    Check(Text(form, kControlSaveNumber) == "042", "the save number moves on to 042");

    Type(form, kControlLoadName, name);
    Type(form, kControlLoadNumber, QStringLiteral("041"));
    Click(form, kControlLoad);
    const uint8_t* loaded = display.LoadedData(0);
    bool same = loaded != nullptr && display.LoadedShown(0);
    for (int i = 0; same && i < length; ++i) {
        // The loaded trace holds display rows rather than levels, row = 255 - level. For example,
        // a saved level of 100 must load back as 155.
        same = loaded[i] == 255 - saved[i];
    }
    Check(same, "the file loads back as channel A's loaded trace at the saved rows");
    Check(!display.LoadedShown(1), "channel B, switched off when saved, shows no loaded trace");
    // Gives the window time to paint the loaded trace before the screenshot.
    QTest::qWait(300);
    Shot(window, "loaded");
}

// Answers the export command's file dialog with `path` once it is open, as a user types it.
void AnswerFileDialog(const QString& path) {
    // Every 300 ms looks for a visible file dialog with a child named "fileNameEdit". It enters
    // the path and presses Return there, and otherwise schedules another try, so it keeps polling
    // until a dialog shows up.
    QTimer::singleShot(300, [path] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QFileDialog*>(top);
            auto* edit =
                dialog != nullptr ? dialog->findChild<QLineEdit*>("fileNameEdit") : nullptr;
            if (edit != nullptr && dialog->isVisible()) {
                edit->setText(path);
                QTest::keyClick(edit, Qt::Key_Return);
                return;
            }
        }
        AnswerFileDialog(path);
    });
}

void ExportPictures(OscilloscopeApp& app, TMainWindow& window) {
    TDisplayView& view = *window.DisplayView();
    // Stops acquisition so the picture cannot change between Refresh and the pixel comparison; the
    // 200 ms wait lets events already queued finish first.
    window.SetAcquisitionEnabled(false);
    QTest::qWait(200);
    view.Display().Refresh();
    const Raster& picture = view.Display().Picture();
    struct Case {
        const char* name;
        bool white;
    };
    // Two plain exports in different formats, plus one through the command that turns black white.
    for (const Case c :
         {Case{"display.bmp", false}, Case{"display.png", false}, Case{"white.bmp", true}}) {
        const QString path = QString::fromStdString(DataDirectory()) + c.name;
        AnswerFileDialog(path);
        app.Frame()
            ->Command(c.white ? kCommandSaveDisplayBitmapWhite : kCommandSaveDisplayBitmap)
            ->trigger();
        const QImage image(path);
        bool same = image.width() == Raster::kWidth && image.height() == Raster::kHeight;
        int blackTurnedWhite = 0;
        for (int y = 0; same && y < Raster::kHeight; ++y) {
            for (int x = 0; same && x < Raster::kWidth; ++x) {
                Rgb want = picture.PixelAt(x, y);
                // In the white case, every expected black pixel (0) is expected as white
                // (0xFFFFFF), and each one is counted.
                if (c.white && want == 0) {
                    want = 0xFFFFFF;
                    ++blackTurnedWhite;
                }
                // QImage::pixel returns 0xAARRGGBB; masking off the alpha byte leaves 0xRRGGBB to
                // compare with the display's colour.
                same = (image.pixel(x, y) & 0xFFFFFFu) == want;
            }
        }
        Check(same, std::string(c.name) + " holds the display's pixels" +
                        (c.white ? " with black made white" : ""));
        if (c.white) {
            // Without any black pixels the white case would pass without testing the conversion.
            Check(blackTurnedWhite > 0, "the display has black pixels to turn white");
        }
    }
    // Later steps need records flowing again.
    window.SetAcquisitionEnabled(true);
}

// Answers the print command's dialogs as a user without a printer does: the protocol dialog with
// OK, then the print dialog with printing to the PDF file `pdf`.
void AnswerPrintDialogs(const QString& pdf) {
    // Every 300 ms inspects the active modal widget. Any dialog that is not the print dialog is
    // accepted, including the protocol dialog, and polling continues. Polling stops only once the
    // print dialog has been accepted or rejected.
    QTimer::singleShot(300, [pdf] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* print = qobject_cast<QPrintDialog*>(modal)) {
            // Finds the destination list and file name field of Qt's print dialog by object name,
            // and picks the first destination whose text contains "PDF".
            auto* destination = print->findChild<QComboBox*>("printers");
            auto* file = print->findChild<QLineEdit*>("filename");
            const int pdfEntry =
                destination != nullptr ? destination->findText("PDF", Qt::MatchContains) : -1;
            if (pdfEntry >= 0 && file != nullptr) {
                destination->setCurrentIndex(pdfEntry);
                file->setText(pdf);
                print->accept();
                return;
            }
            Check(false, "the print dialog offers printing to a PDF file");
            // Rejecting lets trigger() return rather than wait on a dialog no one will answer.
            print->reject();
            return;
        }
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->accept();
        }
        AnswerPrintDialogs(pdf);
    });
}

void PrintProtocol(OscilloscopeApp& app, TMainWindow& window) {
    const QString pdf = QString::fromStdString(DataDirectory()) + "protocol ü.pdf";
    // Removes any earlier output so a stale file cannot pass the checks.
    QFile::remove(pdf);
    QAction* print = app.Frame()->Command(kCommandPrintProtocol);
    Check(print != nullptr && print->isEnabled(), "the print command is there");
    if (print == nullptr) {
        return;
    }
    AnswerPrintDialogs(pdf);
    print->trigger();
    Check(window.AcquisitionEnabled(), "acquisition runs again after printing");
    QFile file(pdf);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    // Counts page objects: "/Type /Page" must be followed by a character other than 's', so "/Type
    // /Pages" (the page tree) is not counted. Latin-1 maps every byte to one character, so binary
    // streams do not break the search.
    const qsizetype pages =
        QString::fromLatin1(bytes).count(QRegularExpression("/Type\\s*/Page[^s]"));
    std::printf("protocol: %lld bytes, %lld page(s)\n", static_cast<long long>(bytes.size()),
                static_cast<long long>(pages));
    Check(bytes.startsWith("%PDF") && pages == 1, "the protocol is a PDF file of one page");
}

// Reads every sample and record of a recording file through the viewer's data source; records are
// appended to the caller's vector. If the file fails to open, a failure is counted and an empty
// vector is returned.
std::vector<uint8_t> Samples(const std::string& path, std::vector<RollRecord>& records) {
    TRollDataSource source;
    std::vector<uint8_t> samples;
    if (!source.Open(path, false, false)) {
        Check(false, "the viewer's data source opens \"" + path + "\"");
        return samples;
    }
    for (uint64_t i = 0; i < source.SampleCount(); ++i) {
        samples.push_back(source.Sample(i));
    }
    for (size_t i = 0; i < source.RecordCount(); ++i) {
        records.push_back(source.Record(i));
    }
    return samples;
}

void RecordRoll(OscilloscopeApp& app, TMainWindow& window, QWidget& form) {
    QAction* openCurrent = app.Frame()->Command(kCommandOpenCurrentRecording);
    Check(openCurrent != nullptr && !openCurrent->isEnabled(),
          "\"Open current recording\" is greyed outside roll mode");
    const TDisplay& display = window.DisplayView()->Display();
    // Three fresh records make LastDataA/B show the DC levels; sample 100 is taken as each
    // channel's level.
    WaitRecords(window, 3);
    const int levelA = display.LastDataA()[100];
    const int levelB = display.LastDataB()[100];
    std::printf("normal mode: A at %d, B at %d\n", levelA, levelB);

    const QString name = QString::fromUtf8("roll \xC3\xBC rec");
    Type(form, kControlRollRecordName, name);
    // The record checkbox is set before roll mode is entered, so the recording is armed when roll
    // mode starts.
    if (auto* box = ControlById<QCheckBox>(&form, kControlRollRecord)) {
        box->setChecked(true);
    }
    Click(form, kControlRollMode);
    Check(openCurrent != nullptr && openCurrent->isEnabled(),
          "\"Open current recording\" is enabled in roll mode");
    // The fastest sampling and the fastest scrolling: 50 000 samples a second, 100 a column.
    if (auto* bar = ControlById<QScrollBar>(&form, kControlTimeBaseBar)) {
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
    }
    if (auto* speed = ControlById<QScrollBar>(&form, kControlRollSpeed)) {
        speed->setValue(speed->maximum());
    }
    // With the bar at its maximum, roll mode must report time-base position 21.
    Check(window.TimeTrigger()->Bar().Position() == 21,
          "the time-base bar reaches 21 in roll mode");
    // Three seconds let the chart scroll and the recording gather well over 1000 samples.
    QTest::qWait(3000);
    Shot(window, "roll");
    const Raster& picture = display.Picture();
    // Column 499 is the newest column, and level L is drawn at row 255 - L; for example, level 178
    // lands on row 177's mirror, row 77. Row 10 in the same column serves as a pixel that should
    // not carry the trace.
    const Rgb traceA = picture.PixelAt(499, 255 - levelA);
    Check(traceA != picture.PixelAt(499, 10), "the chart's newest column shows A's level");
    Check(picture.PixelAt(300, 255 - levelA) == traceA, "the chart has scrolled A's level left");
    // The second click leaves roll mode before the recorded files are read.
    Click(form, kControlRollMode);

    const std::string base = DataDirectory() + name.toStdString();
    std::vector<RollRecord> recordsA, recordsB;
    // Channel A is recorded to .dta and channel B to .dtb under the same base name.
    const std::vector<uint8_t> a = Samples(base + ".dta", recordsA);
    const std::vector<uint8_t> b = Samples(base + ".dtb", recordsB);
    std::printf("recorded %zu samples of A, %zu of B; %zu and %zu records\n", a.size(), b.size(),
                recordsA.size(), recordsB.size());
    Check(a.size() > 1000 && a.size() == b.size(), "both channels recorded the same samples");
    int offA = 0, offB = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        // A sample counts as off when it is more than 2 counts from the level measured in normal
        // mode.
        offA += std::abs(a[i] - levelA) > 2 ? 1 : 0;
        offB += std::abs(b[i] - levelB) > 2 ? 1 : 0;
    }
    Check(offA == 0 && offB == 0, "every recorded sample is the level the instrument produced (" +
                                      std::to_string(offA) + " and " + std::to_string(offB) +
                                      " off)");
    Check(!recordsA.empty() && recordsA[0].type == 4 && recordsA[0].value == 6,
          "the recording of A starts with its range record (1 V/div)");
}

// Every command of the frame's menu has its handler once the program is up; opening the current
// recording waits for roll mode (checked there).
void CheckEveryCommandIsHandled(TMainFrameWindow& frame) {
    // Only actions whose object name is "id" followed by digits are treated as menu commands.
    const QList<QAction*> commands =
        frame.findChildren<QAction*>(QRegularExpression(QStringLiteral("^id\\d+$")));
    QStringList unhandled;
    for (const QAction* command : commands) {
        // A disabled command is taken as one without a handler; the exception is "Open current
        // recording", which is disabled outside roll mode.
        if (!command->isEnabled() && command != frame.Command(kCommandOpenCurrentRecording)) {
            unhandled << command->objectName();
        }
    }
    // Requiring more than one command keeps an empty search from passing.
    Check(commands.size() > 1 && unhandled.isEmpty(),
          "every menu command has a handler (without: " + unhandled.join(' ').toStdString() + ")");
}

void Keep(OscilloscopeApp& app) {
    CheckEveryCommandIsHandled(*app.Frame());
    TMainWindow& window = *app.MainWindow();
    // Looks up the main form by its object name "id" plus the template id, falling back to the
    // window itself.
    QWidget* form = window.findChild<QWidget*>(QStringLiteral("id%1").arg(kTemplateMainWindow));
    QWidget& root = form != nullptr ? *form : window;
    WaitRecords(window, 10);
    Check(window.RecordsTaken() >= 10, "records arrive from the virtual instrument");
    Shot(window, "panel");
    // Order matters: the export turns acquisition off and back on, and roll mode comes last
    // because it switches the window's mode.
    SaveAndLoadWaveform(window, root);
    ExportPictures(app, window);
    PrintProtocol(app, window);
    RecordRoll(app, window, root);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s SCREENSHOT_DIR\n", argv[0]);
        return 2;
    }
    shots = QString::fromLocal8Bit(argv[1]);
    // Unbuffered stdout keeps each result line on the console even if the process dies before
    // exiting normally.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    // The callback runs the whole sequence and then ends the event loop with 0 only when no check
    // failed.
    return test::RunWholeProgram(argc, argv, [](OscilloscopeApp& app) {
        Keep(app);
        QApplication::exit(failures == 0 ? 0 : 1);
    });
}
