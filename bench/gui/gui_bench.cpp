// Offscreen: records per second from the acquisition step through the display to the widget's
// pixels, at zoom 1 and at zoom 64 with full memory, beside a plain copy of the same bytes; and
// the time from start-up to the first drawn record.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/cycle/acquisition_cycle.h"
#include "app/panel_views/display_view.h"
#include "app/resources/resource_library.h"
#include "app/shell/main_window.h"
#include "app/shell/oscilloscope_app.h"
#include "instrument/instrument_lifecycle.h"
#include "instrument/instrument_state.h"
#include "settings/colour_table.h"
#include "support/fake_cycle_links.h"
#include "support/fake_display_host.h"
#include "texts/texts.h"

namespace k740 {
namespace {

// Pairs of records that differ everywhere, so that every block of every trace is redrawn: a
// fast signal (period 250 samples: a band of long vertical strokes at zoom 64) and a slow one
// (2.5 periods across the whole memory).
struct Records {
    std::vector<uint8_t> a[2][2], b[2][2]; // [slow][record]
    Records() {
        for (int slow = 0; slow < 2; ++slow) {
            const double period = slow ? 12800.0 : 250.0;
            for (int r = 0; r < 2; ++r) {
                a[slow][r].resize(kTraceCapacity);
                b[slow][r].resize(kTraceCapacity);
                for (size_t i = 0; i < kTraceCapacity; ++i) {
                    const double phase = 2 * M_PI * static_cast<double>(i) / period + r * 0.7;
                    a[slow][r][i] = static_cast<uint8_t>(128 + 100 * std::sin(phase));
                    b[slow][r][i] = static_cast<uint8_t>(128 + 60 * std::cos(phase * 3));
                }
            }
        }
    }
};
Records g_records;
std::vector<uint8_t> g_bufferA(kTraceCapacity), g_bufferB(kTraceCapacity);
int g_next = 0;
int g_slow = 0;

// The instrument's transfer of a complete record: both channels' bytes into the trace buffers.
class RecordTransfer final : public RecordSource {
public:
    uint16_t Data(uint16_t lengthCode, uint8_t) override {
        const size_t n = lengthCode * 512;
        std::memcpy(g_bufferA.data(), g_records.a[g_slow][g_next].data(), n);
        std::memcpy(g_bufferB.data(), g_records.b[g_slow][g_next].data(), n);
        g_next ^= 1;
        return 2;
    }
};

void Configure(TDisplay& display, int zoom, bool fullMemory) {
    display.ShowChannel(0, true);
    display.ShowChannel(1, true);
    display.SetLineMode(true);
    display.SetGrid(true);
    display.SetZoom(zoom);
    display.SetReadFullMemory(fullMemory);
}

void BM_RecordToPixels(benchmark::State& state) {
    const int zoom = static_cast<int>(state.range(0));
    const bool full = state.range(1) != 0;
    g_slow = static_cast<int>(state.range(2));
    TraceBufferA = g_bufferA.data();
    TraceBufferB = g_bufferB.data();
    ColourValues colours = DefaultColours();
    test::FakeDisplayHost host;
    TDisplayView view(nullptr, colours, host, host, host);
    RecordTransfer transfer;
    test::FakeCycleLinks panels;
    AcquisitionCycle cycle(view.Display(), panels.Links(transfer));
    Configure(view.Display(), zoom, full);
    cycle.SetAcquisitionEnabled(true);
    QImage screen(ScreenWidth, ScreenHeight, QImage::Format_RGB32);
    const uint64_t writesBefore = view.Display().Picture().PixelWrites();
    for (auto _ : state) {
        cycle.Step();
        // The widget's paint: the display's pending paint, then the copy to the screen.
        view.render(&screen);
    }
    const int samples = view.Display().BlocksToRead() * 512;
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * 2 * samples);
    state.counters["samples_per_channel"] = samples;
    state.counters["pixels_per_record"] =
        static_cast<double>(view.Display().Picture().PixelWrites() - writesBefore) /
        static_cast<double>(state.iterations());
    TraceBufferA = nullptr;
    TraceBufferB = nullptr;
}
BENCHMARK(BM_RecordToPixels)
    ->ArgNames({"zoom", "full", "slow"})
    ->Args({1, 0, 0})
    ->Args({64, 1, 0})
    ->Args({64, 1, 1})
    ->Unit(benchmark::kMicrosecond);

// The limit the record path is measured against: copying the same bytes and nothing else.
void BM_PlainCopy(benchmark::State& state) {
    const size_t n = state.range(0);
    std::vector<uint8_t> a(kTraceCapacity), b(kTraceCapacity);
    int r = 0;
    for (auto _ : state) {
        std::memcpy(a.data(), g_records.a[0][r].data(), n);
        std::memcpy(b.data(), g_records.b[0][r].data(), n);
        benchmark::DoNotOptimize(a.data());
        benchmark::DoNotOptimize(b.data());
        r ^= 1;
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * 2 * n);
}
BENCHMARK(BM_PlainCopy)->Arg(512)->Arg(63 * 512)->Unit(benchmark::kMicrosecond);

// From the start of the instrument layer to the first record on the screen, with the real
// program objects; message boxes (no service running) are answered at once.
double StartUpToFirstRecordMs() {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    QTimer answerBoxes;
    QObject::connect(&answerBoxes, &QTimer::timeout, [] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            box->close();
        }
    });
    answerBoxes.start(1);
    InstrumentStartUp();
    CompanionStatus companions;
    companions.texts = LoadTextLibrary();
    companions.resources = LoadResourceLibrary();
    companions.functions = true;
    double ms = -1;
    {
        OscilloscopeApp app(companions);
        if (app.InitMainWindow()) {
            TDisplayView* view = app.MainWindow()->DisplayView();
            QTimer idle;
            QObject::connect(&idle, &QTimer::timeout, [&] { app.MainWindow()->AcquisitionStep(); });
            idle.start(0);
            const auto deadline = Clock::now() + std::chrono::seconds(10);
            while (Clock::now() < deadline &&
                   !(view->Display().LastDataA() && view->Display().ChannelShown(0) &&
                     !view->Display().PaintPending())) {
                QApplication::processEvents();
            }
            if (Clock::now() < deadline) {
                ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            }
        }
    }
    UnloadResourceLibrary();
    UnloadTextLibrary();
    InstrumentShutDown();
    return ms;
}

} // namespace
} // namespace k740

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const double startUp = k740::StartUpToFirstRecordMs();
    std::printf("start-up to the first drawn record: %.1f ms%s\n", startUp,
                startUp < 0 ? " (no record within 10 s)" : "");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
