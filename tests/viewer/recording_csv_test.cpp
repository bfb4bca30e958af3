// The CSV of a recording: the seconds formatter at its limits, and a recording read through a
// window much smaller than itself written out line for line as printf writes it.
#include "roll_test_files.h"
#include "viewer/roll_recording.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <limits>

namespace k740 {
namespace {

using testing::RecordItem;
using testing::SampleItem;

// FormatSeconds takes microseconds and writes whole seconds, a point and six digits. The sign goes
// in front even when the whole part is 0, as for -7, and the two int64 limits check that no digit
// is lost at either end.
TEST(RecordingCsv, SecondsHaveSixDecimalsAndASignWhenNegative) {
    const std::pair<int64_t, const char*> cases[] = {
        {0, "0.000000"},
        {1, "0.000001"},
        {999999, "0.999999"},
        {1000000, "1.000000"},
        {-1500000, "-1.500000"},
        {-7, "-0.000007"},
        {123456789012, "123456.789012"},
        {std::numeric_limits<int64_t>::max(), "9223372036854.775807"},
        {std::numeric_limits<int64_t>::min(), "-9223372036854.775808"},
    };
    for (const auto& [us, text] : cases) {
        EXPECT_EQ(FormatSeconds(us), text) << us;
    }
}

TEST(RecordingCsv, ALongRecordingThroughASmallWindowMatchesPrintfLineForLine) {
    const test::TempDir temp("viewer");
    const std::filesystem::path dir = temp.Path();
    // Every byte value (the escaped ones too) and a time-base change every 1500 samples.
    std::vector<testing::Item> items[2];
    std::vector<uint8_t> samples[2];
    for (int ch = 0; ch < 2; ++ch) {
        items[ch].push_back(RecordItem(RollMarkRange, 3));
        for (int i = 0; i < 5000; ++i) {
            if (i % 1500 == 0) {
                // Time-base records 0, 1, 2 and 3 fall before samples 0, 1500, 3000 and 4500.
                items[ch].push_back(RecordItem(RollMarkTimeBase, static_cast<uint32_t>(i / 1500)));
            }
            // A is i mod 256 and B is 7i+1 mod 256. Because 7 is odd, any 256 consecutive samples
            // of either channel hold each byte value once.
            samples[ch].push_back(static_cast<uint8_t>(i * (ch ? 7 : 1) + ch));
            items[ch].push_back(SampleItem(samples[ch].back()));
        }
    }
    testing::WriteRecording(dir / "rec.dta", items[0]);
    testing::WriteRecording(dir / "rec.dtb", items[1]);

    for (const bool withB : {true, false}) {
        if (!withB) {
            std::filesystem::remove(dir / "rec.dtb");
        }
        TRollDataSource a;
        TRollDataSource b;
        // A limit of 1000 against 5000 samples makes the writer move the window several times on
        // its way through.
        a.SetWindowLimit(1000);
        b.SetWindowLimit(1000);
        ASSERT_TRUE(OpenRecording((dir / "rec").string(), a, b, {}, [](int) {}));
        std::string expected = "index,time_s,A,B\n";
        for (size_t i = 0; i < samples[0].size(); ++i) {
            // The expected times come from the source itself, so the check covers the formatting
            // and row layout, not the timing.
            const int64_t us = a.TimeOfMicroseconds(static_cast<int64_t>(i));
            char line[96];
            std::snprintf(line, sizeof line, "%zu,%" PRId64 ".%06" PRId64 ",%u,", i, us / 1000000,
                          us % 1000000, samples[0][i]);
            expected += line;
            if (withB) {
                expected += std::to_string(samples[1][i]);
            }
            expected += '\n';
        }
        char* text = nullptr;
        size_t size = 0;
        // open_memstream sets text and size only at a flush or close, so they are read after
        // fclose and released with free.
        std::FILE* out = ::open_memstream(&text, &size);
        ASSERT_NE(out, nullptr);
        EXPECT_TRUE(WriteRecordingCsv(a, b, out));
        std::fclose(out);
        EXPECT_EQ(std::string(text, size), expected) << "with B: " << withB;
        std::free(text);
    }
}

} // namespace
} // namespace k740
