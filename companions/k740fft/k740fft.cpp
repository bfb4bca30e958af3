// The three calls of libk740fft.so over one spectrum window that lives while the FFT function is
// switched on.
#include "k740fft.h"

#include <QApplication>
#include <QMainWindow>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <memory>

#include "fft_window.h"
#include "frequency_analysis.h"

namespace {

std::unique_ptr<k740::fft::SpectrumWindow> g_window;

// The program's main window: the active one, else the first main window shown.
const QWidget* MainWindowBeside(const QWidget& window) {
    const QWidget* active = QApplication::activeWindow();
    if (active != nullptr && active != &window) {
        return active;
    }
    for (const QWidget* top : QApplication::topLevelWidgets()) {
        if (top != &window && top->isVisible() && qobject_cast<const QMainWindow*>(top)) {
            return top;
        }
    }
    return nullptr;
}

// Beside the main window, to its right or else below it, inside the screen: without a window
// manager a new window opens at the screen's corner, over the program's panel.
void PlaceBesideMainWindow(QWidget& window) {
    const QWidget* main = MainWindowBeside(window);
    if (main == nullptr || main->screen() == nullptr) {
        return;
    }
    const QRect frame = main->frameGeometry();
    const QRect screen = main->screen()->availableGeometry();
    const QRect right(QPoint(frame.right() + 1, frame.top()), window.size());
    const QRect below(QPoint(frame.left(), frame.bottom() + 1), window.size());
    QRect place = screen.contains(right) || !screen.contains(below) ? right : below;
    place.moveRight(std::min(place.right(), screen.right()));
    place.moveBottom(std::min(place.bottom(), screen.bottom()));
    place.moveLeft(std::max(place.left(), screen.left()));
    place.moveTop(std::max(place.top(), screen.top()));
    window.move(place.topLeft());
}

bool OnScreen(const QWidget& window) {
    return window.isVisible() && !window.isMinimized() && window.windowHandle() != nullptr &&
           window.windowHandle()->isExposed();
}

} // namespace

extern "C" int k740fft_init(void) {
    if (QApplication::instance() == nullptr) {
        return 0;
    }
    if (!g_window) {
        g_window = std::make_unique<k740::fft::SpectrumWindow>();
        PlaceBesideMainWindow(*g_window);
    }
    g_window->show();
    g_window->raise();
    return 1;
}

extern "C" int k740fft_redraw(uint8_t* const*, int timeBase, int v1, int v2, int zoom,
                              int scrollOffset, const int32_t* ranges, const uint8_t* traceA,
                              const uint8_t* traceB, const int32_t* probes, int recordLength) {
    using namespace k740::fft;
    // Closed by its user or never opened: nothing to show, nothing to wait for. Minimised or
    // unmapped, it gets no paint either: waiting for one would hold every further record.
    if (!g_window || !OnScreen(*g_window)) {
        return 0;
    }
    if (g_window->PaintPending()) {
        return 1;
    }
    const double period = SamplePeriod(timeBase);
    const Span span = SpanOfColumns(v1, v2, zoom, scrollOffset, recordLength);
    const uint8_t* traces[2] = {traceA, traceB};
    Spectrum spectra[2];
    // The scale holds the larger range of the two, so that neither trace is cut at the top.
    double topDbv = ScaleTopDbv(VoltsPerCount(0, 0));
    for (int ch = 0; ch < 2; ++ch) {
        if (traces[ch] != nullptr) {
            const double volts = VoltsPerCount(ranges ? ranges[ch] : 0, probes ? probes[ch] : 0);
            spectra[ch] = ComputeSpectrum(traces[ch] + span.first, span.count, period, volts);
            topDbv = std::max(topDbv, ScaleTopDbv(volts));
        }
    }
    const QString spanText = QString("%1 samples from %2, resolution %3")
                                 .arg(span.count)
                                 .arg(span.first)
                                 .arg(FrequencyText(spectra[0].binHz));
    g_window->SetSpectra(std::move(spectra[0]), std::move(spectra[1]), spanText, topDbv);
    return 0;
}

extern "C" int k740fft_deinit(void) {
    g_window.reset();
    return 1;
}
