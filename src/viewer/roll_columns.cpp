// Coordinates and column figures of the roll screen's trace panes.
#include "viewer/roll_columns.h"

#include <algorithm>
#include <array>

namespace k740 {

// C++ division truncates toward zero. Moving q down when r < 0 turns it into floor division with 0
// <= r < den, which the half-even test needs. For example, 7/2 gives q=3, r=1, and q is odd, so
// the result is 4. 5/2 stays 2. -7/2 first gives q=-3, r=-1, which becomes q=-4, r=1, and -4 is
// even, so the result is -4.
int64_t RoundHalfEven(int64_t num, int64_t den) {
    int64_t q = num / den;
    int64_t r = num % den;
    if (r < 0) { // floor division
        --q;
        r += den;
    }
    if (2 * r > den || (2 * r == den && (q & 1) != 0)) {
        ++q;
    }
    return q;
}

// An empty or inverted window puts every sample at x 0. For example, with start 0, end 1000 and
// 100 columns, sample 15 gives 1500/1000 = 1.5, which rounds to 2.
int64_t PaneWindow::XOf(int64_t sample) const {
    return Span() <= 0 ? 0 : RoundHalfEven(columns * (sample - start), Span());
}

// This is the inverse of XOf. With no columns, every x maps to `start`.
int64_t PaneWindow::SampleAt(int64_t x) const {
    return columns <= 0 ? start : start + RoundHalfEven(x * Span(), columns);
}

// Value 255 goes to row 0 (the top) and value 0 to row `rows`, just above the reserved rows. With
// height 256 and reserved 0, value v lands on row 255 - v.
int ValueToY(int value, int height, int reserved) {
    const int rows = std::max(0, height - 1 - reserved);
    return static_cast<int>(RoundHalfEven(int64_t{255 - value} * rows, 255));
}

int YToValue(int y, int height, int reserved) {
    // The divisor is held at 1 or more so that RoundHalfEven never divides by zero. The clamp
    // absorbs a y outside the pane.
    const int rows = std::max(1, height - 1 - reserved);
    const int64_t v = 255 - RoundHalfEven(int64_t{y} * 255, rows);
    return static_cast<int>(std::clamp<int64_t>(v, 0, 255));
}

std::vector<TraceColumn> TraceColumns(const PaneWindow& window, int width) {
    std::vector<TraceColumn> columns;
    const int64_t span = window.Span();
    if (span <= 0 || width <= 0) {
        return columns;
    }
    // Column k starts at start + floor(k * span / width): exact in integers.
    const bool wide = span > width;
    // With more samples than pixels there are exactly `width` columns with floor boundaries. For
    // example, span 10 over width 4 gives starts 0, 2, 5, 7 and a last end of 10. Otherwise each
    // sample gets its own column, placed by the window's own `columns` field through XOf.
    const int64_t count = wide ? width : span;
    columns.reserve(static_cast<size_t>(count));
    for (int64_t k = 0; k < count; ++k) {
        TraceColumn c;
        c.first = window.start + (wide ? k * span / width : k);
        c.end =
            k + 1 == count ? window.end : window.start + (wide ? (k + 1) * span / width : k + 1);
        c.x = static_cast<int>(wide ? k : window.XOf(c.first));
        columns.push_back(c);
    }
    return columns;
}

std::vector<SampleStats> WalkColumns(TRollDataSource& source,
                                     const std::vector<TraceColumn>& columns,
                                     const ColumnProgress& progress) {
    std::vector<SampleStats> stats(columns.size());
    if (columns.empty()) {
        return stats;
    }
    const int64_t span = columns.back().end - columns.front().first;
    // Progress is reported at most about every 1% of the span and never more often than every 4000
    // samples. Pacing happens every 1000 samples.
    const int64_t reportEvery = std::max<int64_t>(4000, span / 100);
    int64_t done = 0;
    for (size_t k = 0; k < columns.size(); ++k) {
        for (int64_t i = columns[k].first; i < columns[k].end; ++i) {
            stats[k].Add(source.Sample(static_cast<uint64_t>(i)));
            ++done;
            if (done % 1000 == 0) {
                source.Pace();
            }
            if (progress && done % reportEvery == 0) {
                progress(done);
            }
        }
    }
    return stats;
}

std::vector<SampleStats> PyramidColumns(TRollDataSource& source,
                                        const std::vector<TraceColumn>& columns,
                                        const ColumnProgress& progress) {
    std::vector<SampleStats> stats(columns.size());
    if (columns.empty()) {
        return stats;
    }
    const RollPyramid& pyramid = source.Pyramid();
    const uint64_t spanFirst = static_cast<uint64_t>(columns.front().first);
    const uint64_t span = static_cast<uint64_t>(columns.back().end) - spanFirst;
    // Columns narrower than a piece of the window have an edge in nearly every piece: one long
    // read of the whole span costs less than a short read for each edge, and is not kept.
    std::vector<uint8_t> whole;
    // This read happens when the columns average fewer samples than one window piece.
    // WindowFill::Pass copies from the window only what is already decoded and otherwise decodes
    // from the file, so the window is left untouched.
    if (span < columns.size() * TRollDataSource::kWindowPiece) {
        whole.resize(static_cast<size_t>(span));
        source.ReadSamples(spanFirst, span, whole.data(), TRollDataSource::WindowFill::Pass);
    }
    // Otherwise raw stretches never leave one base block, and neighbouring columns share the
    // block around their boundary: each block is read once.
    std::array<uint8_t, RollPyramid::kBaseSamples> block{};
    // UINT64_MAX means no block has been read yet. The last block is clipped to the sample count,
    // so the read never passes the recording's end.
    uint64_t cached = UINT64_MAX;
    const RollPyramid::RawStats raw = [&](uint64_t first, uint64_t n, SampleStats& into) {
        if (!whole.empty()) {
            into.AddRun(whole.data() + (first - spanFirst), static_cast<size_t>(n));
            return;
        }
        const uint64_t j = first / RollPyramid::kBaseSamples;
        const uint64_t blockStart = j * RollPyramid::kBaseSamples;
        if (j != cached) {
            const uint64_t length =
                std::min<uint64_t>(RollPyramid::kBaseSamples, source.SampleCount() - blockStart);
            source.ReadSamples(blockStart, length, block.data());
            cached = j;
        }
        into.AddRun(block.data() + (first - blockStart), static_cast<size_t>(n));
    };
    int64_t done = 0;
    for (size_t k = 0; k < columns.size(); ++k) {
        stats[k] = pyramid.Stats(static_cast<uint64_t>(columns[k].first),
                                 static_cast<uint64_t>(columns[k].end), raw);
        done += columns[k].end - columns[k].first;
        // The source is paced once per column, and progress is reported every 64 columns in
        // samples done.
        source.Pace();
        if (progress && k % 64 == 63) {
            progress(done);
        }
    }
    return stats;
}

} // namespace k740
