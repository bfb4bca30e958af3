// The UI thread's share of measuring: one cursor drag step with the repaint of the display's
// picture that it asks for, and one full-memory record through the display path with each
// function of the plug-in on a channel, beside the same record without a function; and every
// automatic measurement of both channels of such a record. Ratios are printed at the end: the
// drag step against its 2 ms goal, each function against no function, the measurements against
// drawing the record (goal: under 0.2).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <dlfcn.h>
#include <map>
#include <string>
#include <vector>

#include "analysis/function_library.h"
#include "analysis/measurement_engine.h"
#include "display/tdisplay.h"
#include "support/fake_display_host.h"

namespace {

using namespace k740;

std::map<std::string, double> g_best; // seconds per iteration, best of the run

void Keep(const std::string& name, double seconds) {
    auto [it, inserted] = g_best.emplace(name, seconds);
    if (!inserted && seconds < it->second) {
        it->second = seconds;
    }
}

FunctionLibrary g_library;

DisplayColours Colours() {
    DisplayColours c{};
    for (int i = 0; i < kColourEntries; ++i) {
        c[i] = 0x102030u * static_cast<Rgb>(i + 1);
    }
    c[ColourBackground] = 0;
    return c;
}

std::vector<uint8_t> Sine(double periods, double phase) {
    std::vector<uint8_t> m(kBufferBytes, 0);
    for (int i = 0; i < kMemorySamples; ++i) {
        m[i] = static_cast<uint8_t>(128 + 100 * std::sin(phase + 2 * M_PI * periods * i / 32000));
    }
    return m;
}

struct Scene {
    test::FakeDisplayHost host;
    DisplayColours colours = Colours();
    TDisplay display{host.Links(g_library), colours, DisplayPositions{}};
    std::vector<std::vector<uint8_t>> a, b;
    std::vector<uint8_t> dataA = std::vector<uint8_t>(kBufferBytes);
    std::vector<uint8_t> dataB = std::vector<uint8_t>(kBufferBytes);
    size_t next = 0;

    // Full memory at zoom 64, lines, both channels, grid and all cursors on.
    Scene() {
        display.ShowChannel(0, true);
        display.ShowChannel(1, true);
        display.SetLineMode(true);
        display.SetZoom(64);
        display.SetReadFullMemory(true);
        display.SetGrid(true);
        display.EnableHorizontalCursors(true);
        display.EnableVerticalCursors(true);
        display.EnableReferenceCursor(true);
        for (int r = 0; r < 8; ++r) {
            a.push_back(Sine(64, r * 0.7));
            b.push_back(Sine(40, r * 1.3));
        }
        Record();
    }
    // One record as the acquisition step hands it over, and the paint it asks for.
    void Record() {
        dataA = a[next % a.size()];
        dataB = b[next % b.size()];
        ++next;
        display.SetData(dataA.data(), dataB.data(), 0, 0, 0, false);
        display.Refresh();
    }
};

void BM_CursorDragStep(benchmark::State& state) {
    Scene scene;
    scene.display.SetLinkCursors(true);
    scene.display.MousePress(20, 20); // H1 and V1
    int y = 20;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        y = y == 200 ? 20 : y + 1;
        scene.display.MouseMove(y + 30, y, true);
        scene.display.Refresh();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
    }
    scene.display.MouseRelease();
}

void BM_Record(benchmark::State& state) {
    const int function = static_cast<int>(state.range(0));
    const int channel = static_cast<int>(state.range(1));
    Scene scene;
    if (function != 0 && !scene.display.SetFunction(function, channel)) {
        state.SkipWithError("function refused");
        return;
    }
    if (function != 0) {
        scene.display.ShowChannel(channel, true);
        scene.Record();
    }
    for (auto _ : state) {
        scene.Record();
    }
}

// Every measurement of both channels of a full-memory record, as the measurements window and
// its log take each record.
void BM_MeasureRecord(benchmark::State& state) {
    Scene scene;
    const SampleScale scale = ScaleOf(3, 0, 11);
    size_t next = 0;
    for (auto _ : state) {
        const size_t k = next++ % scene.a.size();
        const Measurements a = MeasureRecord(scene.a[k].data(), kMemorySamples, scale);
        const Measurements b = MeasureRecord(scene.b[k].data(), kMemorySamples, scale);
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
    }
}

// Wall time of each run (the drag step's own manual time), kept as the best per name.
class KeepBest : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                const double seconds =
                    run.real_accumulated_time / static_cast<double>(run.iterations);
                Keep(run.benchmark_name(), seconds);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

BENCHMARK(BM_CursorDragStep)->UseManualTime();
BENCHMARK(BM_MeasureRecord);
// (function, channel): 0 = none; the X-Y and arithmetic ones on C or D, the rest on A or B.
BENCHMARK(BM_Record)
    ->Args({0, 0})
    ->Args({1, 2})
    ->Args({2, 2})
    ->Args({3, 2})
    ->Args({4, 3})
    ->Args({5, 0})
    ->Args({6, 2})
    ->Args({7, 2})
    ->Args({8, 1})
    ->Args({9, 2})
    ->Args({10, 0})
    ->Args({11, 2})
    ->Args({12, 2})
    ->Args({13, 2})
    ->Args({14, 2});

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    void* plugin = dlopen(K740FNC_PATH, RTLD_NOW | RTLD_LOCAL);
    if (plugin == nullptr) {
        std::fprintf(stderr, "could not open the function library: %s\n", dlerror());
        return 1;
    }
    g_library.BindLibrary(plugin, {});
    KeepBest reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto drag = g_best.find("BM_CursorDragStep/manual_time");
    if (drag != g_best.end()) {
        std::printf("cursor drag step with repaint: %.1f us; ratio to the 2 ms goal = %.4f\n",
                    drag->second * 1e6, drag->second / 2e-3);
    }
    const auto none = g_best.find("BM_Record/0/0");
    if (none != g_best.end()) {
        std::printf("full-memory record without a function: %.1f us\n", none->second * 1e6);
        for (const auto& [name, seconds] : g_best) {
            if (name.rfind("BM_Record/", 0) == 0 && name != none->first) {
                std::printf("ratio %-16s / no function = %.2f\n", name.c_str() + 10,
                            seconds / none->second);
            }
        }
    }
    const auto measured = g_best.find("BM_MeasureRecord");
    if (none != g_best.end() && measured != g_best.end()) {
        std::printf("every measurement of both channels: %.1f us; ratio to drawing the record = "
                    "%.3f (goal under 0.2)\n",
                    measured->second * 1e6, measured->second / none->second);
    }
    dlclose(plugin);
    return 0;
}
