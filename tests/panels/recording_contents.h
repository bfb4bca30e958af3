// What a roll recording file holds, read back through the viewer's data source.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "viewer/roll_data_source.h"

namespace k740 {

// Copies every event record of the file in order. A failed open adds a non-fatal test failure
// naming the path, and the loop still runs on whatever count the source reports.
inline std::vector<RollRecord> RecordsIn(const std::string& path) {
    TRollDataSource source;
    EXPECT_TRUE(source.Open(path, false, false)) << path;
    std::vector<RollRecord> records;
    for (size_t i = 0; i < source.RecordCount(); ++i) {
        records.push_back(source.Record(i));
    }
    return records;
}

// The sample bytes in file order, for comparing with the blocks handed to the sink.
inline std::vector<uint8_t> SamplesIn(const std::string& path) {
    TRollDataSource source;
    EXPECT_TRUE(source.Open(path, false, false)) << path;
    std::vector<uint8_t> samples;
    for (uint64_t i = 0; i < source.SampleCount(); ++i) {
        samples.push_back(source.Sample(i));
    }
    return samples;
}

} // namespace k740
