// How a window of a recording is spread over pixel columns: the coordinate rules of the roll
// screen and the smallest, largest and sum of the samples of every column, either by walking
// every sample or from the pyramid with raw samples only at the columns' edges.
#pragma once
#include "viewer/roll_data_source.h"
#include "viewer/roll_pyramid.h"

#include <cstdint>
#include <vector>

namespace k740 {

// num / den rounded to the nearest integer, halves to the even neighbour (den > 0).
int64_t RoundHalfEven(int64_t num, int64_t den);

// A window [start, end) spread over `columns` pixels.
struct PaneWindow {
    int64_t start = 0;
    int64_t end = 0;
    int64_t columns = 0;

    int64_t Span() const { return end - start; }
    int64_t XOf(int64_t sample) const;
    int64_t SampleAt(int64_t x) const;
};

// Value 0..255 to a row of a pane `height` rows high whose lowest `reserved` rows are kept free;
// and back, clamped to 0..255.
int ValueToY(int value, int height, int reserved);
int YToValue(int y, int height, int reserved);

// One pixel column of a trace: its samples [first, end) and where it is drawn.
struct TraceColumn {
    int64_t first = 0;
    int64_t end = 0;
    int x = 0;
};

// Columns max(1, span / width) samples wide (boundaries at whole samples, the last one ending
// at the window's end).
std::vector<TraceColumn> TraceColumns(const PaneWindow& window, int width);

// Reports (samples done) while walking; pacing runs inside.
using ColumnProgress = std::function<void(int64_t done)>;

// Every sample of every column, one by one.
std::vector<SampleStats> WalkColumns(TRollDataSource& source,
                                     const std::vector<TraceColumn>& columns,
                                     const ColumnProgress& progress);

// The same figures from the pyramid and the raw samples at the columns' edges.
std::vector<SampleStats> PyramidColumns(TRollDataSource& source,
                                        const std::vector<TraceColumn>& columns,
                                        const ColumnProgress& progress);

} // namespace k740
