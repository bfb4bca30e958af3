// Min/max/sum summaries of a recording's samples in aligned blocks of 256, 4096, 65536, ...
// samples, built while the recording is indexed, so that a pixel column of any width is summed
// from a few summaries plus the raw samples at its edges.
#pragma once
#include "viewer/large_array.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace k740 {

// Smallest, largest and sum of a stretch of samples; an empty stretch has count 0.
struct SampleStats {
    uint8_t min = 255;
    uint8_t max = 0;
    uint64_t sum = 0;
    uint64_t count = 0;

    void Add(uint8_t v) {
        min = v < min ? v : min;
        max = v > max ? v : max;
        sum += v;
        ++count;
    }
    void Merge(const SampleStats& o) {
        min = o.min < min ? o.min : min;
        max = o.max > max ? o.max : max;
        sum += o.sum;
        count += o.count;
    }
    void AddRun(const uint8_t* p, size_t n);

    bool operator==(const SampleStats&) const = default;
};

class RollPyramid {
public:
    static constexpr unsigned kBaseShift = 8; // 256 samples per base block
    static constexpr uint64_t kBaseSamples = uint64_t{1} << kBaseShift;
    static constexpr unsigned kFanShift = 4; // 16 blocks of one level make one of the next

    // Raw statistics of [first, first + n), all inside one base block.
    using RawStats = std::function<void(uint64_t first, uint64_t n, SampleStats& into)>;

    // Room for that many samples.
    void Reserve(uint64_t samples);
    void Add(uint8_t v);
    void AddRun(const uint8_t* p, size_t n);

    // Samples summarised by complete base blocks.
    uint64_t Covered() const { return static_cast<uint64_t>(base_.size()) << kBaseShift; }

    // The statistics of [a, b): whole blocks from the summaries, the rest from raw, which is
    // asked only for stretches inside one base block.
    SampleStats Stats(uint64_t a, uint64_t b, const RawStats& raw) const;

    // Bytes held, for the memory figures.
    size_t MemoryBytes() const;

    bool operator==(const RollPyramid&) const = default;

private:
    struct Base {
        uint8_t min;
        uint8_t max;
        uint16_t sum; // 256 x 255 fits
        bool operator==(const Base&) const = default;
    };
    struct Upper {
        uint8_t min;
        uint8_t max;
        uint64_t sum;
        bool operator==(const Upper&) const = default;
    };

    void CompleteBase();
    SampleStats EntryStats(size_t level, uint64_t i) const;
    static void RawSplit(uint64_t a, uint64_t b, const RawStats& raw, SampleStats& into);

    LargeArray<Base> base_;
    std::vector<LargeArray<Upper>> upper_; // upper_[k]: blocks of 256 x 16^(k + 1) samples
    SampleStats partial_;                  // the base block being filled
};

} // namespace k740
