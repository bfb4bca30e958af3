// The last record of channels A and B as measurements and exports take it: the samples the
// display was given, how many belong to the record, and the settings they were taken with.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "display/sample_scale.h"

namespace k740 {

struct ChannelRecord {
    bool shown = false;
    const uint8_t* samples = nullptr; // nullptr before the first record
    size_t count = 0;
    int range = 0;       // 0..8
    int probeSeries = 0; // 0 = 1:1, 1 = 1:10, 2 = 1:100
    bool dc = true;
    SampleScale scale;
};

struct RecordSnapshot {
    std::array<ChannelRecord, 2> channels;
    int timeBase = 0; // time-base bar position, 0 (slowest) .. 21
};

} // namespace k740
