// The roll chart: channels A and B scroll from right to left across the display picture, one
// column per SamplesPerPixel samples, drawn incrementally (one scroll per block, single pixels).
#pragma once
#include <array>
#include <cstdint>

#include "display/raster.h"

namespace k740 {

// Pixel columns that n more samples complete when the running counter stands at counter.
int CompletedRollColumns(uint64_t counter, int n, int samplesPerPixel);

struct RollColours {
    std::array<Rgb, 2> trace{};
    Rgb grid = 0;
    Rgb background = 0;
    Rgb warning = 0xFF0000;
};

class TRollView {
public:
    explicit TRollView(Raster& raster) : raster_(raster) {}

    void SetSamplesPerPixel(int samplesPerPixel);
    int SamplesPerPixel() const { return samplesPerPixel_; }
    // 0 keeps the largest sample of a column, 2 the smallest, anything else the mean.
    void SetPeakMode(int mode);
    void SetGrid(bool on) { grid_ = on; }
    void ShowChannel(int channel, bool on) { shown_[channel] = on; }
    void SetColours(const RollColours& colours) { colours_ = colours; }
    uint64_t Counter() const { return counter_; }
    void SetCounter(uint64_t counter) { counter_ = counter; }

    // Scrolls by the columns the block completes and draws those columns.
    void Append(const uint8_t* a, const uint8_t* b, int n);
    // A lost block: one column scrolled in with a vertical line in the warning colour.
    void Gap();

private:
    void ResetAccumulator(int channel);
    void Accumulate(int channel, uint8_t sample);
    int TakeColumnValue(int channel);
    void ScrollLeft(int columns);

    Raster& raster_;
    int samplesPerPixel_ = 1;
    int peakMode_ = 1;
    bool grid_ = false;
    std::array<bool, 2> shown_{true, true};
    RollColours colours_;
    uint64_t counter_ = 0;
    std::array<uint32_t, 2> accumulator_{};
    std::array<uint32_t, 2> count_{};
};

} // namespace k740
