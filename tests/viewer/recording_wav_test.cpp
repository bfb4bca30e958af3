// The WAV export's failures: a recording that can no longer be read part-way through the export
// is told as a failed read, not as a failed write, and leaves no output behind.
#include "roll_test_files.h"
#include "viewer/recording_export.h"
#include "viewer/recording_wav.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace k740 {
namespace {

using testing::RecordItem;
using testing::SampleItem;

TEST(RecordingWav, ARecordingCutShortDuringTheExportIsToldAsAFailedRead) {
    test::TempDir dir("wav");
    // More samples than one piece of the export, none of them an escape.
    std::vector<testing::Item> items{RecordItem(RollMarkTimeBase, 10)};
    for (int i = 0; i < 3 << 20; ++i) {
        items.push_back(SampleItem(static_cast<uint8_t>(1 + i % 200)));
    }
    testing::WriteRecording(dir / "rec.dta", items);
    ExportRecording recording;
    ASSERT_EQ(OpenForExport(dir / "rec", recording), "");
    std::filesystem::resize_file(dir / "rec.dta", 1000);
    const std::string out = dir / "out.wav";
    std::vector<std::string> notes;
    const std::string error = WriteRecordingWav(recording, out, false, notes);
    EXPECT_NE(error.find("reading the recording failed while writing " + out), std::string::npos)
        << error;
    EXPECT_FALSE(std::filesystem::exists(out));
}

} // namespace
} // namespace k740
