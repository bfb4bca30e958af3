// Offscreen: the UI-thread time from a click on range plus to the instrument's SetRange, of a
// click on the time base, sweep and trigger controls, and records per second through the display
// path with the whole front panel on the screen beside the display alone (as before the panels).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "app/cycle/acquisition_cycle.h"
#include "app/panel_views/display_view.h"
#include "app/panel_views/time_trigger_panels.h"
#include "app/panel_views/vertical_panel_view.h"
#include "app/resources/resource_library.h"
#include "app/shell/main_window.h"
#include "display/readout.h"
#include "ids/control_ids.h"
#include "instrument/instrument_lifecycle.h"
#include "instrument/instrument_state.h"
#include "panels/sweep_panel.h"
#include "panels/vertical_panel.h"
#include "settings/colour_table.h"
#include "support/fake_cycle_links.h"
#include "support/fake_display_host.h"
#include "texts/texts.h"

namespace k740 {
namespace {

using Clock = std::chrono::steady_clock;

// The instrument side of the vertical panel: SetRange notes when it was called.
class TimedOperations final : public VerticalOperations {
public:
    Clock::time_point lastSetRange;
    int setRanges = 0;
    void Set110(int, std::uint8_t) override {}
    void SetDC(int, std::uint8_t) override {}
    void SetGround(int, std::uint8_t) override {}
    void SetShielding(int, std::uint8_t) override {}
    void SetRange(int, int) override {
        lastSetRange = Clock::now();
        ++setRanges;
    }
    void SetVert1(int, std::uint8_t) override {}
    void SetVert2(int, std::uint8_t) override {}
    int FinePosition(int) const override { return 127; }
    int CoarseOffset(int) const override { return 127; }
};

void Click(QWidget* w) {
    const QPointF at(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
}

// Clicks range plus and range minus of channel A in turn on the real panel widgets; the time is
// from the start of the mouse events to the SetRange call.
void BM_ClickToSetRange(benchmark::State& state) {
    TimedOperations ops;
    ReadoutModel readout;
    SettingsBroadcast broadcast;
    VerticalPanel panel(ops, readout, broadcast);
    QWidget form;
    form.resize(644, 449);
    CreateVerticalPanelView(&form, panel);
    form.show();
    QWidget* plus = ControlById<QWidget>(&form, kControlRangePlus[0]);
    QWidget* minus = ControlById<QWidget>(&form, kControlRangeMinus[0]);
    double total = 0;
    int n = 0;
    for (auto _ : state) {
        const int before = ops.setRanges;
        const auto start = Clock::now();
        Click(n % 2 == 0 ? plus : minus);
        if (ops.setRanges != before) {
            total += std::chrono::duration<double, std::micro>(ops.lastSetRange - start).count();
        }
        ++n;
    }
    state.counters["us_click_to_SetRange"] = total / std::max(1, ops.setRanges - 1);
}
BENCHMARK(BM_ClickToSetRange)->Unit(benchmark::kMicrosecond);

// The second half of the front panel on the real main window: a click (or scroll-bar step) on
// a control and everything the UI thread does for it, down to the instrument layer. Argument 0:
// time-base bar step; 1: sweep zoom plus/minus; 2: trigger slope of A. The counter
// changes_per_click shows that every click really reached the instrument or the display.
void BM_ClickOnTimeBaseSweepTrigger(benchmark::State& state) {
    ColourValues colours = DefaultColours();
    DeviceRegistry registry;
    TMainWindow window(registry);
    window.CreateChildren(colours);
    window.show();
    QApplication::processEvents();
    auto* timeBar = ControlById<QScrollBar>(&window, kControlTimeBaseBar);
    QWidget* sweepPlus = ControlById<QWidget>(&window, kControlSweepStepPlus);
    QWidget* sweepMinus = ControlById<QWidget>(&window, kControlSweepStepMinus);
    QWidget* slopeA = ControlById<QWidget>(&window, kControlFirstSlope[0]);
    if (timeBar == nullptr || sweepPlus == nullptr || sweepMinus == nullptr || slopeA == nullptr) {
        state.SkipWithError("a control of the time base or trigger panel is missing");
        return;
    }
    TDisplay& display = window.DisplayView()->Display();
    // B sweep on at step 1: plus goes to 2 and minus back (at the whole memory plus does nothing).
    SweepPanel& sweep = window.TimeTrigger()->Sweep();
    if (display.Zoom() == 64) {
        sweep.ToggleBSweep();
    }
    sweep.SetStep(1);
    // What one click changes: the instrument's time base and trigger words, or the zoom.
    auto observed = [&] {
        return std::vector<int>{InstrumentState.TimeBase, InstrumentState.TriggerSlope[0],
                                InstrumentState.TriggerSourceOn[0], display.Zoom()};
    };
    int changes = 0;
    int n = 0;
    for (auto _ : state) {
        const std::vector<int> before = observed();
        const bool forward = n++ % 2 == 0;
        switch (state.range(0)) {
        case 0:
            timeBar->triggerAction(forward ? QAbstractSlider::SliderSingleStepAdd
                                           : QAbstractSlider::SliderSingleStepSub);
            break;
        case 1:
            Click(forward ? sweepPlus : sweepMinus);
            break;
        default:
            Click(slopeA);
            break;
        }
        changes += observed() != before;
    }
    state.counters["changes_per_click"] = static_cast<double>(changes) / std::max(1, n);
}
BENCHMARK(BM_ClickOnTimeBaseSweepTrigger)
    ->ArgName("control")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMicrosecond);

// Records that differ everywhere, so every trace is redrawn each step.
std::vector<uint8_t> g_a[2], g_b[2];
std::vector<uint8_t> g_bufferA(kTraceCapacity), g_bufferB(kTraceCapacity);
int g_next = 0;

class RecordTransfer final : public RecordSource {
public:
    uint16_t Data(uint16_t lengthCode, uint8_t) override {
        const size_t n = lengthCode * 512;
        std::memcpy(g_bufferA.data(), g_a[g_next].data(), n);
        std::memcpy(g_bufferB.data(), g_b[g_next].data(), n);
        g_next ^= 1;
        return 2;
    }
};

// One record per iteration: the acquisition step, then the event loop paints what changed.
// Argument 0: the display alone; 1: the main window with every panel around it.
void BM_RecordsThroughTheDisplay(benchmark::State& state) {
    for (int r = 0; r < 2; ++r) {
        g_a[r].resize(kTraceCapacity);
        g_b[r].resize(kTraceCapacity);
        for (size_t i = 0; i < kTraceCapacity; ++i) {
            g_a[r][i] =
                static_cast<uint8_t>(128 + 100 * std::sin(static_cast<double>(i) * 0.05 + r));
            g_b[r][i] =
                static_cast<uint8_t>(128 + 60 * std::cos(static_cast<double>(i) * 0.11 + r));
        }
    }
    TraceBufferA = g_bufferA.data();
    TraceBufferB = g_bufferB.data();
    ColourValues colours = DefaultColours();
    DeviceRegistry registry;
    // The display alone is surrounded by a stand-in; the main window plays those roles itself.
    test::FakeDisplayHost host;
    std::unique_ptr<QWidget> top;
    TDisplayView* view = nullptr;
    if (state.range(0) == 0) {
        view = new TDisplayView(nullptr, colours, host, host, host);
        top.reset(view);
    } else {
        auto* window = new TMainWindow(registry);
        top.reset(window);
        window->CreateChildren(colours);
        view = window->DisplayView();
    }
    top->show();
    RecordTransfer transfer;
    test::FakeCycleLinks panels;
    AcquisitionCycle cycle(view->Display(), panels.Links(transfer));
    view->Display().ShowChannel(0, true);
    view->Display().ShowChannel(1, true);
    view->Display().SetLineMode(true);
    cycle.SetAcquisitionEnabled(true);
    QApplication::processEvents();
    for (auto _ : state) {
        cycle.Step();
        QApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations());
    top.reset();
    TraceBufferA = nullptr;
    TraceBufferB = nullptr;
}
BENCHMARK(BM_RecordsThroughTheDisplay)
    ->ArgName("panels")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace k740

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    k740::InstrumentStartUp();
    k740::LoadTextLibrary();
    k740::LoadResourceLibrary();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    k740::UnloadResourceLibrary();
    k740::UnloadTextLibrary();
    k740::InstrumentShutDown();
    return 0;
}
