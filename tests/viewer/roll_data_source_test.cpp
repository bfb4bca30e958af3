// The viewer's data source on recordings written by the recorder's writer.
#include "roll_test_files.h"
#include "viewer/roll_data_source.h"
#include "viewer/roll_recording.h"

#include <gtest/gtest.h>

#include <random>

namespace k740 {
namespace {

using testing::RecordItem;
using testing::SampleItem;

// Uses dir_ and Path from testing::RecordingDirTest for a temporary recording directory.
class RollDataSourceTest : public testing::RecordingDirTest {};

TEST_F(RollDataSourceTest, EveryByteValueComesBackThroughWriterAndReader) {
    std::vector<testing::Item> items = {RecordItem(RollMarkRange, 6),
                                        RecordItem(RollMarkTimeBase, 10)};
    std::vector<uint8_t> samples;
    std::mt19937 rng(1);
    for (int i = 0; i < 70000; ++i) {
        // The first 512 samples run through every byte value twice. After that, about one sample
        // in three is 0xFE or 0xFF, the mark bytes that must be escaped.
        const uint8_t s = i < 512 ? static_cast<uint8_t>(i)
                                  : static_cast<uint8_t>(rng() % 3 ? rng() : 0xFE + rng() % 2);
        samples.push_back(s);
        items.push_back(SampleItem(s));
        // Records follow samples 4500, 13500 and so on up to 67500: eight records in all. They
        // alternate range and position, starting with range, so four of them are range records.
        if (i % 9000 == 4500) {
            items.push_back(RecordItem((i / 9000) % 2 == 0 ? RollMarkRange : RollMarkPosition,
                                       static_cast<uint32_t>(i % 9)));
        }
    }
    testing::WriteRecording(dir_ / "r.dta", items);

    // 16385 is one sample more than a block of kRollBlockSamples, which is 16384.
    for (const uint64_t limit : {0ull, 1ull, 1000ull, 16385ull}) {
        TRollDataSource source;
        source.SetWindowLimit(limit);
        ASSERT_TRUE(source.Open(Path("r.dta"), true, false));
        ASSERT_EQ(source.SampleCount(), samples.size());
        // Forwards, backwards and at random, so that the window is reloaded from every side.
        for (uint64_t i = 0; i < samples.size(); i += 7) {
            ASSERT_EQ(source.Sample(i), samples[i]) << "window limit " << limit << " index " << i;
        }
        for (uint64_t i = samples.size(); i-- > 0;) {
            ASSERT_EQ(source.Sample(i), samples[i]) << "window limit " << limit << " index " << i;
        }
        for (int k = 0; k < 2000; ++k) {
            const uint64_t i = rng() % samples.size();
            ASSERT_EQ(source.Sample(i), samples[i]) << "window limit " << limit << " index " << i;
        }
        // An index past the end reads as 0 rather than failing.
        EXPECT_EQ(source.Sample(samples.size()), 0) << "past the end";
    }

    TRollDataSource source;
    ASSERT_TRUE(source.Open(Path("r.dta"), true, false));
    // The two creation records plus the eight added in the loop.
    ASSERT_EQ(source.RecordCount(), 2u + 8u);
    EXPECT_EQ(source.Record(0).type, RollMarkRange);
    EXPECT_EQ(source.Record(0).sampleIndex, 0u);
    // The record added after sample i = 4500 comes after 4501 samples, so its sampleIndex is 4501.
    EXPECT_EQ(source.Record(2).sampleIndex, 4501u);
    EXPECT_EQ(source.Record(2).type, RollMarkRange);
    // There is one range entry more than the file's five range records. Entry 0, {0, 3}, stands
    // before the file's own range 6 record, and entry 2 carries 4500 % 9 = 0.
    ASSERT_EQ(source.RangeCount(), 1u + 1u + 4u);
    EXPECT_EQ(source.RangeEntry(0), (RollRangeEntry{0, 3}));
    EXPECT_EQ(source.RangeEntry(1), (RollRangeEntry{0, 6}));
    EXPECT_EQ(source.RangeEntry(2), (RollRangeEntry{4501, 4500 % 9}));
}

TEST_F(RollDataSourceTest, EscapedMarkBytesAtTheBlockBoundaryAfterAReload) {
    std::vector<uint8_t> samples(40000, 0x42);
    samples[kRollBlockSamples - 1] = 0xFE; // the 16384th sample
    samples[kRollBlockSamples] = 0xFF;     // the first sample of the second block
    samples[2 * kRollBlockSamples] = 0xFE;
    std::vector<testing::Item> items = {RecordItem(RollMarkRange, 3),
                                        RecordItem(RollMarkTimeBase, 10)};
    for (size_t i = 0; i < samples.size(); ++i) {
        if (i == kRollBlockSamples) {
            items.push_back(RecordItem(RollMarkGap, 0)); // a record just before it, too
        }
        items.push_back(SampleItem(samples[i]));
    }
    testing::WriteRecording(dir_ / "r.dta", items);

    // Each index is an escaped byte or the sample after the gap record. Sample(0) first puts the
    // window elsewhere, so the checked read has to reload the window starting at that index.
    for (const uint64_t index : {kRollBlockSamples - 1, kRollBlockSamples, 2 * kRollBlockSamples}) {
        TRollDataSource source;
        source.SetWindowLimit(1); // every access reloads the window to start at the index
        ASSERT_TRUE(source.Open(Path("r.dta"), false, false));
        source.Sample(0);
        EXPECT_EQ(source.Sample(index), samples[index]) << index;
        EXPECT_EQ(source.WindowStart(), index);
    }
    TRollDataSource source;
    source.SetWindowLimit(100);
    ASSERT_TRUE(source.Open(Path("r.dta"), false, false));
    source.Sample(kRollBlockSamples + 50); // window now starts at the block boundary
    ASSERT_EQ(source.WindowStart(), kRollBlockSamples);
    // The first sample of the block must decode as 0xFF even though a gap record sits just before
    // it and the window starts exactly there.
    EXPECT_EQ(source.Sample(kRollBlockSamples), 0xFF);
    EXPECT_EQ(source.Sample(kRollBlockSamples + 1), 0x42);
}

// A RangeCount of 2 with a single range record matches the extra leading entry seen above. With no
// samples, Sample(0) gives 0 and the window is empty.
TEST_F(RollDataSourceTest, FileWithOnlyItsCreationRecordsIsEmpty) {
    testing::WriteRecording(dir_ / "r.dta",
                            {RecordItem(RollMarkRange, 2), RecordItem(RollMarkTimeBase, 12)});
    TRollDataSource source;
    ASSERT_TRUE(source.Open(Path("r.dta"), true, true));
    EXPECT_TRUE(source.Ready());
    EXPECT_EQ(source.SampleCount(), 0u);
    EXPECT_EQ(source.RecordCount(), 2u);
    EXPECT_EQ(source.RangeCount(), 2u);
    EXPECT_EQ(source.Sample(0), 0);
    EXPECT_EQ(source.WindowLength(), 0u);
}

TEST_F(RollDataSourceTest, OpenWaitsToMeasureTheGrowthOnlyWhenAllowed) {
    testing::WriteRecording(dir_ / "r.dta", {RecordItem(RollMarkTimeBase, 12), SampleItem(7)});
    TRollDataSource source;
    int64_t now = 0;
    std::vector<int64_t> sleeps;
    // A fake clock: each sleep is recorded and advances now by its length, so Open's wait costs no
    // real time.
    source.Pacer().SetTime([&] { return now; },
                           [&](int64_t ms) {
                               sleeps.push_back(ms);
                               now += ms;
                           });
    ASSERT_TRUE(source.Open(Path("r.dta"), true, true));
    // The first Open waited exactly once, for 100 ms.
    EXPECT_EQ(sleeps, (std::vector<int64_t>{100}));
    // What the exports open: the samples there at open, unpaced.
    source.SetGrowthMeasured(false);
    ASSERT_TRUE(source.Open(Path("r.dta"), true, true));
    // After SetGrowthMeasured(false), a second Open adds no sleep but still finds the one sample.
    EXPECT_EQ(sleeps, (std::vector<int64_t>{100}));
    EXPECT_EQ(source.SampleCount(), 1u);
}

TEST_F(RollDataSourceTest, OpenFailsForMissingFilesAndShortFilesAreEmpty) {
    TRollDataSource source;
    EXPECT_FALSE(source.Open(Path("none.dta"), false, false));
    EXPECT_FALSE(source.Ready());
    // Empty, two-byte and five-byte files all open successfully and read as holding no samples and
    // no records.
    for (const std::vector<uint8_t>& bytes :
         std::vector<std::vector<uint8_t>>{{}, {0, 0}, {1, 0, 0, 0, 0xFE}}) {
        testing::WriteBytes(dir_ / "short.dta", bytes);
        ASSERT_TRUE(source.Open(Path("short.dta"), false, false));
        EXPECT_EQ(source.SampleCount(), 0u);
        EXPECT_EQ(source.RecordCount(), 0u);
    }
}

TEST_F(RollDataSourceTest, ReloadIfGrownKeepsAnUnchangedFileAndRebuildsAGrownOne) {
    TInOutFile writer;
    // Written through the recorder's TInOutFile. The 5000 samples run through i mod 256, so they
    // include 0xFE and 0xFF.
    ASSERT_TRUE(writer.Create(Path("r.dta")));
    writer.AppendRecord(RollMarkRange, 3);
    std::vector<uint8_t> first(5000);
    for (size_t i = 0; i < first.size(); ++i) {
        first[i] = static_cast<uint8_t>(i);
    }
    writer.AppendSamples(first.data(), first.size());

    TRollDataSource source;
    source.SetWindowLimit(100);
    ASSERT_TRUE(source.Open(Path("r.dta"), false, false));
    // With a limit of 100, reading sample 3000 moves the window away from the start, which lets
    // the test see that the no-growth reload keeps it there.
    source.Sample(3000);
    const uint64_t start = source.WindowStart();
    EXPECT_FALSE(source.ReloadIfGrown());
    EXPECT_EQ(source.WindowStart(), start) << "an unchanged file keeps its window";
    EXPECT_EQ(source.SampleCount(), 5000u);

    // Two escaped values and a range record after them. The record follows all 5003 samples, so
    // the last range entry is {5003, 8}.
    const uint8_t more[] = {0xFF, 0xFE, 7};
    writer.AppendSamples(more, sizeof more);
    writer.AppendRecord(RollMarkRange, 8);
    EXPECT_TRUE(source.ReloadIfGrown());
    EXPECT_TRUE(source.Ready());
    EXPECT_EQ(source.SampleCount(), 5003u);
    EXPECT_EQ(source.Sample(5000), 0xFF);
    EXPECT_EQ(source.Sample(5002), 7);
    EXPECT_EQ(source.RangeEntry(source.RangeCount() - 1), (RollRangeEntry{5003, 8}));
    // Nothing was appended since the last reload, so no growth is reported.
    EXPECT_FALSE(source.ReloadIfGrown());
}

TEST_F(RollDataSourceTest, AGrowingFileIsExtendedToTheIndexAndSamplesOfAFreshOpen) {
    // The file grows by cuts that fall inside records, between the bytes of escapes and on
    // block boundaries; after each reload everything equals a fresh open of the same bytes.
    std::vector<testing::Item> items = {RecordItem(RollMarkRange, 2)};
    std::mt19937 rng(5);
    for (int i = 0; i < 40000; ++i) {
        items.push_back(SampleItem(rng() % 4 == 0 ? static_cast<uint8_t>(0xFE + rng() % 2)
                                                  : static_cast<uint8_t>(rng())));
        if (rng() % 500 == 0) {
            items.push_back(
                RecordItem(static_cast<uint16_t>(1 + rng() % 4), static_cast<uint32_t>(rng() % 9)));
        }
    }
    testing::WriteRecording(dir_ / "whole.dta", items);
    const std::vector<uint8_t> bytes = testing::ReadAll(dir_ / "whole.dta");
    for (const uint64_t limit : {uint64_t{0}, uint64_t{3000}}) {
        TRollDataSource growing;
        growing.SetWindowLimit(limit);
        // The file starts as the first 9 bytes. Each step then grows it by 1 to 9000 bytes, capped
        // at the whole file, so the cuts land at arbitrary bytes.
        size_t length = 9;
        testing::WriteBytes(dir_ / "r.dta", {bytes.begin(), bytes.begin() + length});
        ASSERT_TRUE(growing.Open(Path("r.dta"), false, false));
        growing.SetOrigin(250000);
        while (length < bytes.size()) {
            length = std::min(bytes.size(), length + 1 + rng() % 9000);
            // Only the bytes from FileSizeAtOpen up to length are appended. After each reload,
            // FileSizeAtOpen therefore has to equal the file's current size, or r.dta would stop
            // matching whole.dta.
            std::ofstream(dir_ / "r.dta", std::ios::binary | std::ios::app)
                .write(reinterpret_cast<const char*>(bytes.data() + growing.FileSizeAtOpen()),
                       static_cast<std::streamsize>(length - growing.FileSizeAtOpen()));
            ASSERT_TRUE(growing.ReloadIfGrown());
            TRollDataSource fresh;
            ASSERT_TRUE(fresh.Open(Path("r.dta"), false, false));
            // The grown index has to equal the one a fresh open builds from the same bytes, which
            // checks how the index was extended and not just the sample count.
            ASSERT_EQ(growing.Index(), fresh.Index()) << "length " << length;
            ASSERT_EQ(growing.SampleCount(), fresh.SampleCount());
            // The origin set by SetOrigin before growth must survive every reload.
            EXPECT_EQ(growing.Origin(), 250000) << "the time origin stays";
            std::vector<uint8_t> got(growing.SampleCount());
            std::vector<uint8_t> want(fresh.SampleCount());
            growing.ReadSamples(0, got.size(), got.data());
            fresh.ReadSamples(0, want.size(), want.data());
            ASSERT_EQ(got, want) << "length " << length;
            const uint64_t last = growing.SampleCount() - 1;
            // Sample goes through the window while ReadSamples leaves it alone, so the last sample
            // is checked both ways.
            ASSERT_EQ(growing.Sample(last), fresh.Sample(last));
        }
    }
}

TEST_F(RollDataSourceTest, AFileSeenBeforeItsHeaderWasWholeGrowsByItsBodyOnly) {
    // The recorder has made the file but not yet written all of its header.
    testing::WriteRecording(dir_ / "whole.dta",
                            {RecordItem(RollMarkRange, 2), SampleItem(0xFF), SampleItem(5)});
    const std::vector<uint8_t> bytes = testing::ReadAll(dir_ / "whole.dta");
    // Each case lists the file's length at open and at each reload before the whole file: 0; 2; 0
    // then 3; and 4.
    const std::vector<size_t> cases[] = {{0}, {2}, {0, 3}, {4}};
    for (const std::vector<size_t>& seen : cases) {
        SCOPED_TRACE(::testing::Message() << "first seen with " << seen[0] << " bytes");
        testing::WriteBytes(dir_ / "r.dta", {bytes.begin(), bytes.begin() + seen[0]});
        TRollDataSource source;
        ASSERT_TRUE(source.Open(Path("r.dta"), false, false));
        EXPECT_EQ(source.SampleCount(), 0u);
        for (size_t k = 1; k <= seen.size(); ++k) {
            const size_t length = k < seen.size() ? seen[k] : bytes.size();
            testing::WriteBytes(dir_ / "r.dta", {bytes.begin(), bytes.begin() + length});
            // Every step is real growth, so each reload reports true.
            ASSERT_TRUE(source.ReloadIfGrown());
        }
        // Whatever partial lengths were seen first, the result is the whole file's two samples and
        // one range record, with 0xFF read back as a sample.
        EXPECT_EQ(source.SampleCount(), 2u);
        EXPECT_EQ(source.RecordCount(), 1u);
        EXPECT_EQ(source.Sample(0), 0xFF);
        EXPECT_EQ(source.Sample(1), 5);
    }
}

TEST_F(RollDataSourceTest, ReadSamplesAnywhereLeaveTheWindowAlone) {
    std::vector<testing::Item> items;
    std::vector<uint8_t> samples;
    std::mt19937 rng(9);
    for (int i = 0; i < 50000; ++i) {
        samples.push_back(rng() % 5 == 0 ? static_cast<uint8_t>(0xFE + rng() % 2)
                                         : static_cast<uint8_t>(rng()));
        items.push_back(SampleItem(samples.back()));
        if (i % 777 == 0) {
            items.push_back(RecordItem(RollMarkPosition, 1));
        }
    }
    testing::WriteRecording(dir_ / "r.dta", items);
    // Without the summaries the samples are found from the block index alone.
    for (const RollSummaries summaries : {RollSummaries::Built, RollSummaries::Skipped}) {
        SCOPED_TRACE(summaries == RollSummaries::Built ? "summaries built" : "summaries skipped");
        TRollDataSource source;
        source.SetWindowLimit(1000);
        source.SetSummaries(summaries);
        ASSERT_TRUE(source.Open(Path("r.dta"), false, false));
        // Index().starts is empty exactly when summaries are skipped.
        EXPECT_EQ(source.Index().starts.empty(), summaries == RollSummaries::Skipped);
        for (int i = 0; i < 300; ++i) {
            const uint64_t first = rng() % samples.size();
            // n is cut so that first + n never passes the end; n can be 0.
            const uint64_t n = std::min<uint64_t>(rng() % 700, samples.size() - first);
            std::vector<uint8_t> got(n);
            ASSERT_TRUE(source.ReadSamples(first, n, got.data()));
            ASSERT_TRUE(
                std::equal(got.begin(), got.end(), samples.begin() + static_cast<long>(first)))
                << first << " + " << n;
        }
        // The 300 reads at random places leave the window where Open put it, at 0.
        EXPECT_EQ(source.WindowStart(), 0u);
        // Walking every sample in order moves the window through the whole recording.
        for (uint64_t i = 0; i < samples.size(); ++i) {
            ASSERT_EQ(source.Sample(i), samples[i]) << i;
        }
        uint8_t past[4] = {1, 1, 1, 1};
        // Reading four samples from two before the end fails, but it still fills the two real
        // samples and zeroes slot 2.
        EXPECT_FALSE(source.ReadSamples(samples.size() - 2, 4, past));
        EXPECT_EQ(past[1], samples.back());
        EXPECT_EQ(past[2], 0);
    }
}

TEST_F(RollDataSourceTest, ProgressRunsUpToTheFileSize) {
    std::vector<testing::Item> items;
    for (int i = 0; i < 50000; ++i) {
        items.push_back(SampleItem(static_cast<uint8_t>(i)));
    }
    testing::WriteRecording(dir_ / "r.dta", items);
    TRollDataSource source;
    std::vector<std::pair<int64_t, int64_t>> reports;
    // Progress is reported for every full 1000 bytes, each time with the file size as the maximum.
    // For example, a 50500-byte file would give 50 reports, from 1000 to 50000.
    source.ProgressHandle = [&](int64_t max, int64_t progress) {
        reports.emplace_back(max, progress);
    };
    ASSERT_TRUE(source.Open(Path("r.dta"), false, false));
    const int64_t size = static_cast<int64_t>(std::filesystem::file_size(dir_ / "r.dta"));
    ASSERT_EQ(reports.size(), static_cast<size_t>(size / 1000));
    for (size_t i = 0; i < reports.size(); ++i) {
        EXPECT_EQ(reports[i].first, size);
        EXPECT_EQ(reports[i].second, static_cast<int64_t>(1000 * (i + 1)));
    }
}

TEST_F(RollDataSourceTest, BothChannelsAreCutToTheShorterAndTheMissingOneIsRetriedOnce) {
    std::vector<testing::Item> a;
    std::vector<testing::Item> b;
    // A gets 1000 samples and B gets 1200. Both sources are cut to 1000, so B's sample 1100 then
    // reads as 0, past the end.
    for (int i = 0; i < 1200; ++i) {
        if (i < 1000) {
            a.push_back(SampleItem(1));
        }
        b.push_back(SampleItem(2));
    }
    testing::WriteRecording(dir_ / "rec.dta", a);
    testing::WriteRecording(dir_ / "rec.dtb", b);
    TRollDataSource sa;
    TRollDataSource sb;
    std::vector<std::string> texts;
    ASSERT_TRUE(
        OpenRecording(Path("rec"), sa, sb, [&](const std::string& t) { texts.push_back(t); }));
    EXPECT_EQ(sa.SampleCount(), 1000u);
    EXPECT_EQ(sb.SampleCount(), 1000u);
    EXPECT_EQ(sb.Sample(1100), 0);
    // One status text for each channel and one for the preview.
    EXPECT_EQ(texts, (std::vector<std::string>{"Reading channel A ...", "Reading channel B ...",
                                               "Computing preview ..."}));

    std::filesystem::remove(dir_ / "rec.dtb");
    int waits = 0;
    texts.clear();
    // With B missing, OpenRecording waits once for 300 ms and tries again. The callback writes B
    // in the meantime, so the retry opens it and B is cut to 1000 samples.
    ASSERT_TRUE(OpenRecording(
        Path("rec"), sa, sb, [&](const std::string& t) { texts.push_back(t); },
        [&](int ms) {
            EXPECT_EQ(ms, 300);
            ++waits;
            // The recorder creates the second file meanwhile.
            testing::WriteRecording(dir_ / "rec.dtb", b);
        }));
    EXPECT_EQ(waits, 1);
    EXPECT_TRUE(sb.Ready());
    EXPECT_EQ(sb.SampleCount(), 1000u);
    // The retry adds one more text to the three seen above.
    EXPECT_EQ(texts.size(), 4u);
}

TEST(RecordingNames, ExtensionsAreRemovedFromTheNameOnly) {
    struct Case {
        const char* name;
        const char* withoutExtension;
        const char* base;
    };
    // RemoveExtension drops the last extension of the file name but never one in a directory name.
    // RecordingBaseName drops .dta and .dtb but keeps .v2, so rec.v2.dtb loses only .dtb.
    const Case cases[] = {
        {"/d/rec.dta", "/d/rec", "/d/rec"},
        {"/d/rec.dtb", "/d/rec", "/d/rec"},
        {"rec", "rec", "rec"},
        {"/d.x/rec", "/d.x/rec", "/d.x/rec"},
        {"rec.v2", "rec", "rec.v2"},
        {"rec.v2.dtb", "rec.v2", "rec.v2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RemoveExtension(c.name), c.withoutExtension) << c.name;
        EXPECT_EQ(RecordingBaseName(c.name), c.base) << c.name;
    }
}

} // namespace
} // namespace k740
