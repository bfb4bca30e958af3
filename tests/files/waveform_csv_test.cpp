// The waveform CSV: header, columns of the shown channels only, volts and seconds through each
// channel's scale, and a write that fails said in a sentence.
#include "files/waveform_csv.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "support/temp_dir.h"

namespace k740 {
namespace {

// 2026-12-17T09:45:12.345Z
constexpr int64_t kWhen = 1797500712345;

// The snapshot's channels point into a and b, so a snapshot is only usable while its Fixture
// lives.
struct Fixture {
    std::vector<uint8_t> a{128, 160, 96, 1};
    std::vector<uint8_t> b{128, 129, 127, 254};
    RecordSnapshot Snapshot(bool showA, bool showB) const {
        RecordSnapshot r;
        r.timeBase = 11; // 10 us/div: 0.2 us a sample
        r.channels[0] = {showA, a.data(), a.size(), 3, 0, true, ScaleOf(3, 0, 11)};
        r.channels[1] = {showB, b.data(), b.size(), 6, 1, false, ScaleOf(6, 1, 11)};
        return r;
    }
};

TEST(WaveformCsv, HeaderThenTimeAndVoltsOfTheShownChannels) {
    const Fixture f;
    EXPECT_EQ(
        WaveformCsvText(f.Snapshot(true, true), kWhen),
        "# Waveform exported 2026-12-17T09:45:12.345Z\n"
        "# Time base 10 us/d, sample interval 2e-07 s, 4 samples\n"
        "# Channel A: 100 mV/d, probe 1:1, DC coupling, 0.003125 V per level, 0 V at level 128\n"
        "# Channel B: 10 V/d, probe 1:10, AC coupling, 0.3125 V per level, 0 V at level 128\n"
        "time_s,A_V,B_V\n"
        "0,0,0\n"
        "2e-07,0.1,0.3125\n"
        "4e-07,-0.1,-0.3125\n"
        "6e-07,-0.396875,39.375\n");
    // A hidden channel loses both its header line and its column.
    const std::string onlyB = WaveformCsvText(f.Snapshot(false, true), kWhen);
    EXPECT_EQ(onlyB.find("Channel A"), std::string::npos);
    EXPECT_NE(onlyB.find("\ntime_s,B_V\n0,0\n2e-07,0.3125\n"), std::string::npos) << onlyB;
}

// A record counts only if a shown channel has samples. Null sample pointers make it unexportable
// even with both channels shown.
TEST(WaveformCsv, NothingToExportWithoutAShownRecord) {
    const Fixture f;
    EXPECT_TRUE(HasExportableRecord(f.Snapshot(false, true)));
    EXPECT_FALSE(HasExportableRecord(f.Snapshot(false, false)));
    RecordSnapshot before = f.Snapshot(true, true);
    before.channels[0].samples = nullptr;
    before.channels[1].samples = nullptr;
    EXPECT_FALSE(HasExportableRecord(before));
}

// The saved file must match WaveformCsvText byte for byte.
TEST(WaveformCsv, SavedFileHoldsTheTextAndFailuresAreSentences) {
    const Fixture f;
    test::TempDir dir;
    const std::string path = dir / "wave.csv";
    ASSERT_EQ(SaveWaveformCsv(path, f.Snapshot(true, false), kWhen), "");
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), WaveformCsvText(f.Snapshot(true, false), kWhen));

    const std::string missing =
        SaveWaveformCsv(dir / "no/such/dir.csv", f.Snapshot(true, false), kWhen);
    EXPECT_NE(missing.find("No such file or directory"), std::string::npos) << missing;
    // /dev/full opens normally but every write fails with ENOSPC, so the reported error must come
    // from the write, not the open.
    const std::string full = SaveWaveformCsv("/dev/full", f.Snapshot(true, false), kWhen);
    EXPECT_NE(full.find("No space left on device"), std::string::npos) << full;
}

} // namespace
} // namespace k740
