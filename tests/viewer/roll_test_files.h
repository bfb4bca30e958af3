// Recordings for the viewer tests, written through the recorder's own writer.
#pragma once
#include "files/in_out_file.h"
#include "files/roll_format.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace k740::testing {

// What a recording holds, in the order it was appended.
struct Item {
    bool isRecord = false;
    uint8_t sample = 0;
    uint16_t type = 0;
    uint32_t value = 0;
};

inline Item SampleItem(uint8_t s) {
    return Item{false, s, 0, 0};
}
inline Item RecordItem(uint16_t type, uint32_t value) {
    return Item{true, 0, type, value};
}

inline void WriteRecording(const std::filesystem::path& path, const std::vector<Item>& items) {
    TInOutFile f;
    ASSERT_TRUE(f.Create(path.string()));
    std::vector<uint8_t> run;
    for (const Item& item : items) {
        if (!item.isRecord) {
            run.push_back(item.sample);
            continue;
        }
        if (!run.empty()) {
            ASSERT_TRUE(f.AppendSamples(run.data(), run.size()));
            run.clear();
        }
        ASSERT_TRUE(f.AppendRecord(item.type, item.value));
    }
    if (!run.empty()) {
        ASSERT_TRUE(f.AppendSamples(run.data(), run.size()));
    }
}

inline std::vector<uint8_t> ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// A fresh directory for a test's recordings, with the full name of a file in it.
class RecordingDirTest : public ::testing::Test {
protected:
    std::string Path(const char* name) const { return (dir_ / name).string(); }

    test::TempDir temp_{"viewer"};
    std::filesystem::path dir_ = temp_.Path();
};

} // namespace k740::testing
