// Drawing of the roll chart into the display picture.
#include "files/roll_view.h"

#include <algorithm>
#include <cstring>

namespace k740 {

namespace {

constexpr int kWidth = Raster::kWidth;
constexpr int kHeight = Raster::kHeight;
constexpr int kMinorGridEvery = 5;  // columns between the dotted division rows
constexpr int kMajorGridEvery = 50; // columns between the dotted division columns

} // namespace

// Counts the multiples of samplesPerPixel passed as the counter goes from counter to counter + n.
// For example, counter 7, n 10 and samplesPerPixel 4 give 17/4 - 7/4 = 4 - 1 = 3 columns,
// completed at 8, 12 and 16. A samplesPerPixel below 1 counts as 1 and a negative n as 0.
int CompletedRollColumns(uint64_t counter, int n, int samplesPerPixel) {
    const uint64_t spp = static_cast<uint64_t>(std::max(samplesPerPixel, 1));
    const uint64_t end = counter + static_cast<uint64_t>(std::max(n, 0));
    return static_cast<int>(end / spp - counter / spp);
}

void TRollView::SetSamplesPerPixel(int samplesPerPixel) {
    // Kept at least 1 so that the modulo tests in Append never divide by zero.
    samplesPerPixel_ = std::max(samplesPerPixel, 1);
}

// A column may span several blocks: its accumulators start again only for a new mode.
void TRollView::SetPeakMode(int mode) {
    if (mode == peakMode_) {
        return;
    }
    peakMode_ = mode;
    ResetAccumulator(0);
    ResetAccumulator(1);
}

void TRollView::ResetAccumulator(int channel) {
    // In smallest-value mode the accumulator starts at 255 so that the first sample always
    // replaces it. The other modes start from 0.
    accumulator_[channel] = peakMode_ == 2 ? 255 : 0;
    count_[channel] = 0;
}

void TRollView::Accumulate(int channel, uint8_t sample) {
    uint32_t& acc = accumulator_[channel];
    if (peakMode_ == 0) {
        acc = std::max<uint32_t>(acc, sample);
    } else if (peakMode_ == 2) {
        acc = std::min<uint32_t>(acc, sample);
    } else {
        // Mean mode sums the samples and counts them; TakeColumnValue divides the sum by the
        // count.
        acc += sample;
        ++count_[channel];
    }
}

int TRollView::TakeColumnValue(int channel) {
    uint32_t value = accumulator_[channel];
    if (peakMode_ != 0 && peakMode_ != 2) {
        // The count is raised to at least 1, so a column that got no samples yields 0 instead of
        // dividing by zero.
        value /= std::max<uint32_t>(count_[channel], 1);
    }
    ResetAccumulator(channel);
    return static_cast<int>(value);
}

void TRollView::ScrollLeft(int columns) {
    // A shift wider than the picture is capped at the full width, which just clears every row.
    // Zero or negative shifts leave the picture unchanged.
    columns = std::min(columns, kWidth);
    if (columns <= 0) {
        return;
    }
    uint32_t* bits = raster_.Bits();
    const uint32_t fill = 0xFF000000u | colours_.background;
    for (int y = 0; y < kHeight; ++y) {
        uint32_t* row = bits + static_cast<long>(y) * kWidth;
        // memmove is used because the source and destination ranges overlap within the same row.
        std::memmove(row, row + columns,
                     sizeof(uint32_t) * static_cast<std::size_t>(kWidth - columns));
        std::fill(row + kWidth - columns, row + kWidth, fill);
    }
}

void TRollView::Append(const uint8_t* a, const uint8_t* b, int n) {
    // The columns are counted before the counter moves, from the same counter and samplesPerPixel
    // the loop uses. The scroll then matches exactly the columns the loop draws.
    const int columns = CompletedRollColumns(counter_, n, samplesPerPixel_);
    ScrollLeft(columns);
    const uint64_t spp = static_cast<uint64_t>(samplesPerPixel_);
    // The k-th column this block completes lands at 500 - columns + k, so the freshly scrolled
    // columns are exactly the ones drawn.
    int x = kWidth - columns;
    for (int i = 0; i < n; ++i) {
        ++counter_;
        Accumulate(0, a[i]);
        Accumulate(1, b[i]);
        // A column completes only when the running counter reaches a multiple of samplesPerPixel.
        // With 4 samples per pixel that happens at counter 4, 8 and 12; samples in between only
        // accumulate.
        if (counter_ % spp != 0) {
            continue;
        }
        for (int channel = 0; channel < 2; ++channel) {
            const int value = TakeColumnValue(channel);
            if (shown_[channel]) {
                // A sample value of 0 lands on the bottom row and larger values lie higher. A
                // hidden channel still takes its column value, so its accumulator restarts in step
                // with the shown one.
                raster_.SetPixel(x, kHeight - 1 - value, colours_.trace[channel], RasterOp::Copy);
            }
        }
        // With samplesPerPixel 2, the minor dots come when the counter is a multiple of 10, every
        // 5th column, and the major dots every 100 samples, every 50th column.
        if (grid_ && counter_ % (kMinorGridEvery * spp) == 0) {
            for (int y = 32; y < kHeight; y += 32) {
                raster_.SetPixel(x, y, colours_.grid, RasterOp::Copy);
            }
        }
        if (grid_ && counter_ % (kMajorGridEvery * spp) == 0) {
            for (int y = 1; y < kHeight; y += 5) {
                raster_.SetPixel(x, y, colours_.grid, RasterOp::Copy);
            }
        }
        ++x;
    }
}

void TRollView::Gap() {
    ScrollLeft(1);
    // Gap leaves the counter and accumulators as they are, so a column begun before the gap is
    // finished by the next block.
    raster_.Line(kWidth - 1, 0, kWidth - 1, kHeight - 1, colours_.warning, RasterOp::Copy);
}

} // namespace k740
