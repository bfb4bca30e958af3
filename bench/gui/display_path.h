// The record path of the main program in process, without an instrument: an acquisition step
// takes a record from memory, the display draws it and the widget is painted. gui_bench times it
// by zoom; idle_bench compares the live record rate with it.
#pragma once
#include <QImage>
#include <cmath>
#include <cstring>
#include <vector>

#include "app/cycle/acquisition_cycle.h"
#include "app/panel_views/display_view.h"
#include "instrument/instrument_state.h"
#include "settings/colour_table.h"
#include "support/fake_cycle_links.h"
#include "support/fake_display_host.h"

namespace k740::bench {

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

inline const Records& TestRecords() {
    static const Records records;
    return records;
}

// The instrument's transfer of a complete record: the next of the two records, both channels'
// bytes, into the trace buffers.
class RecordTransfer final : public RecordSource {
public:
    explicit RecordTransfer(int slow) : slow_(slow) {}
    uint16_t Data(uint16_t lengthCode, uint8_t) override {
        const size_t n = lengthCode * 512;
        std::memcpy(TraceBufferA, TestRecords().a[slow_][next_].data(), n);
        std::memcpy(TraceBufferB, TestRecords().b[slow_][next_].data(), n);
        next_ ^= 1;
        return 2;
    }

private:
    int slow_;
    int next_ = 0;
};

// The trace buffers the transfer fills, in place from construction to destruction.
class TraceBuffers {
public:
    TraceBuffers() {
        TraceBufferA = a_.data();
        TraceBufferB = b_.data();
    }
    ~TraceBuffers() {
        TraceBufferA = nullptr;
        TraceBufferB = nullptr;
    }

private:
    std::vector<uint8_t> a_ = std::vector<uint8_t>(kTraceCapacity);
    std::vector<uint8_t> b_ = std::vector<uint8_t>(kTraceCapacity);
};

// Both channels shown in line mode with the grid, at a zoom, one screen or the whole memory.
class DisplayPath {
public:
    DisplayPath(int zoom, bool fullMemory, int slow)
        : colours_(DefaultColours()), view_(nullptr, colours_, host_, host_, host_),
          transfer_(slow), cycle_(view_.Display(), panels_.Links(transfer_)),
          screen_(ScreenWidth, ScreenHeight, QImage::Format_RGB32) {
        TDisplay& display = view_.Display();
        display.ShowChannel(0, true);
        display.ShowChannel(1, true);
        display.SetLineMode(true);
        display.SetGrid(true);
        display.SetZoom(zoom);
        display.SetReadFullMemory(fullMemory);
        cycle_.SetAcquisitionEnabled(true);
    }
    // One record from the transfer to the widget's pixels: the display's pending paint, then the
    // copy to the screen.
    void Record() {
        cycle_.Step();
        view_.render(&screen_);
    }
    TDisplay& Display() { return view_.Display(); }

private:
    TraceBuffers buffers_;
    ColourValues colours_;
    test::FakeDisplayHost host_;
    TDisplayView view_;
    RecordTransfer transfer_;
    test::FakeCycleLinks panels_;
    AcquisitionCycle cycle_;
    QImage screen_;
};

} // namespace k740::bench
