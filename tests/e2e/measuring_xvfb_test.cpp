// scope's measuring controls end to end: the program built as scope builds it, connected to the
// virtual port service with a known sine on channel A, on a real X server. The vertical and
// horizontal cursors are placed by double clicks on the display, the voltmeter and the FFT are
// dropped onto their channels with the pointer, and the readings are checked against the sine;
// the spectrum window opens beside the main window and, unmapped, holds no record back.
// Usage: measuring_xvfb_test FREQUENCY_HZ PEAK_TO_PEAK_V; exit 0 when every check holds.
#include <QApplication>
#include <QCursor>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/panel_views/display_view.h"
#include "app/panel_views/function_switches_view.h"
#include "app/panel_views/measuring_views.h"
#include "app/resources/resource_library.h"
#include "app/shell/main_window.h"
#include "app/shell/oscilloscope_app.h"
#include "ids/control_ids.h"
#include "whole_program.h"

namespace {

using namespace k740;

int failures = 0;

void Check(bool ok, const std::string& what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAIL", what.c_str());
    failures += ok ? 0 : 1;
}

// "  1.234 V", "  820 mV", "800.0 Hz", "1.250 kHz": the value in the base unit.
double ValueOf(const std::string& text) {
    const double number = std::strtod(text.c_str(), nullptr);
    if (text.find(" mV") != std::string::npos) {
        return number * 1e-3;
    }
    if (text.find("kHz") != std::string::npos) {
        return number * 1e3;
    }
    if (text.find("mHz") != std::string::npos) {
        return number * 1e-3;
    }
    return number;
}

void WaitRecords(TMainWindow& window, uint64_t count) {
    const uint64_t start = window.RecordsTaken();
    for (int i = 0; i < 300 && window.RecordsTaken() < start + count; ++i) {
        QTest::qWait(50);
    }
}

// Presses and releases function switch n with the pointer over channel button `channel`.
void DropFunction(MeasuringViews& measuring, QWidget& form, int n, int channel) {
    QWidget* button = ControlById<QWidget>(&form, kControlChannel[channel]);
    if (button == nullptr || measuring.FunctionView() == nullptr) {
        Check(false, "channel button and function switches exist");
        return;
    }
    QCursor::setPos(button->mapToGlobal(button->rect().center()));
    QTest::qWait(100);
    QTest::mouseClick(measuring.FunctionView()->Switch(n), Qt::LeftButton);
}

void Measure(OscilloscopeApp& app, double frequency, double peakToPeak) {
    TMainWindow& window = *app.MainWindow();
    TDisplayView& view = *window.DisplayView();
    MeasuringViews& measuring = *window.Measuring();
    WaitRecords(window, 10);
    Check(window.RecordsTaken() >= 10, "records arrive from the virtual instrument");

    QTest::mouseDClick(&view, Qt::RightButton, {}, QPoint(250, 128));
    WaitRecords(window, 2);
    const std::string shown = window.Readout().String(kTimeGroup, kFrequency);
    const double f = ValueOf(shown);
    std::printf("V1 %d V2 %d: frequency \"%s\"\n", view.Display().CursorPos(CursorV1),
                view.Display().CursorPos(CursorV2), shown.c_str());
    Check(std::abs(f - frequency) <= 0.02 * frequency,
          "V1 and V2 one period apart read the frequency within 2 %");

    QTest::mouseDClick(&view, Qt::LeftButton, {}, QPoint(250, 128));
    WaitRecords(window, 2);
    const std::string difference = window.Readout().String(0, kDifference);
    const double count = window.Readout().MillivoltsPerPixel(0) * 1e-3;
    std::printf("H1 %d H2 %d: difference \"%s\", one count %.4f V\n",
                view.Display().CursorPos(CursorH1), view.Display().CursorPos(CursorH2),
                difference.c_str(), count);
    Check(std::abs(ValueOf(difference) - peakToPeak) <= count + 1e-9,
          "H1 and H2 on the peaks read the peak-to-peak voltage within one count");

    QWidget* form = window.findChild<QWidget*>(QStringLiteral("id%1").arg(kTemplateMainWindow));
    DropFunction(measuring, form ? *form : window, 10, 0);
    WaitRecords(window, 3);
    TVoltmeter* voltmeter = measuring.Voltmeter();
    Check(voltmeter != nullptr && voltmeter->isVisible(), "the voltmeter window opens on A");
    if (voltmeter != nullptr) {
        const std::string text = voltmeter->Readout().Text();
        std::printf("voltmeter \"%s\"%s\n", text.c_str(),
                    voltmeter->Readout().Clipped() ? " clipped" : "");
        Check(std::abs(ValueOf(text) - peakToPeak) <= count + 1e-9,
              "the voltmeter shows the peak-to-peak voltage");
    }

    DropFunction(measuring, form ? *form : window, 7, 2);
    WaitRecords(window, 3);
    QWidget* spectrum = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && top->windowTitle().contains("FFT")) {
            spectrum = top;
        }
    }
    Check(measuring.Functions().On(7) && spectrum != nullptr,
          "the FFT window opens with the function on C");
    if (spectrum != nullptr) {
        // The legend, "A: peak 800 Hz, -9.0 dBV", over the span between V1 and V2.
        const std::string legend = spectrum->accessibleDescription().toStdString();
        const size_t at = legend.find("A: peak ");
        const double peak = at == std::string::npos
                                ? 0
                                : ValueOf(legend.substr(at + 8, legend.find(',', at) - at - 8));
        std::printf("spectrum \"%s\"\n", legend.c_str());
        Check(std::abs(peak - frequency) <= 0.02 * frequency,
              "the spectrum of A peaks at the sine's frequency within 2 %");
        const QRect main = window.window()->frameGeometry();
        const QRect placed = spectrum->frameGeometry();
        std::printf("main window at %d,%d %dx%d, spectrum window at %d,%d %dx%d\n", main.x(),
                    main.y(), main.width(), main.height(), placed.x(), placed.y(), placed.width(),
                    placed.height());
        Check(!placed.intersects(main), "the spectrum window opens beside the main window");
        // Unmapped as a minimise does (there is no window manager here to iconify it), the
        // spectrum window gets no paint: records must go on all the same.
        const std::string unmap =
            "xdotool windowunmap --sync " + std::to_string(spectrum->winId()) + " 2>/dev/null";
        if (std::system("command -v xdotool >/dev/null") == 0 && std::system(unmap.c_str()) == 0) {
            QTest::qWait(300);
            const uint64_t before = window.RecordsTaken();
            WaitRecords(window, 10);
            std::printf("records while the spectrum window is unmapped: %llu\n",
                        static_cast<unsigned long long>(window.RecordsTaken() - before));
            Check(window.RecordsTaken() >= before + 10,
                  "records go on while the spectrum window is unmapped");
        } else {
            std::printf("skipped: no xdotool to unmap the spectrum window\n");
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FREQUENCY_HZ PEAK_TO_PEAK_V\n", argv[0]);
        return 2;
    }
    const double frequency = std::atof(argv[1]);
    const double peakToPeak = std::atof(argv[2]);
    return test::RunWholeProgram(argc, argv, [&](OscilloscopeApp& app) {
        Measure(app, frequency, peakToPeak);
        QApplication::exit(failures == 0 ? 0 : 1);
    });
}
