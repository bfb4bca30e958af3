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

#include "app/resources/resource_library.h"
#include "app/shell/main_window.h"
#include "app/shell/oscilloscope_app.h"
#include "display_path.h"
#include "instrument/instrument_lifecycle.h"
#include "texts/texts.h"

namespace k740 {
namespace {

void BM_RecordToPixels(benchmark::State& state) {
    const int zoom = static_cast<int>(state.range(0));
    const bool full = state.range(1) != 0;
    bench::DisplayPath path(zoom, full, static_cast<int>(state.range(2)));
    const uint64_t writesBefore = path.Display().Picture().PixelWrites();
    for (auto _ : state) {
        path.Record();
    }
    const int samples = path.Display().BlocksToRead() * 512;
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * 2 * samples);
    state.counters["samples_per_channel"] = samples;
    state.counters["pixels_per_record"] =
        static_cast<double>(path.Display().Picture().PixelWrites() - writesBefore) /
        static_cast<double>(state.iterations());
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
        std::memcpy(a.data(), bench::TestRecords().a[0][r].data(), n);
        std::memcpy(b.data(), bench::TestRecords().b[0][r].data(), n);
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
