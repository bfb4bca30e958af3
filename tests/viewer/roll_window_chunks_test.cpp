// The data source's window, decoded chunk by chunk on demand: what it returns equals a plain
// decode of the file wherever the chunk boundaries and the window's start fall.
#include "files/in_out_file.h"
#include "roll_test_files.h"
#include "support/roll_body.h"
#include "viewer/roll_data_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>

namespace k740 {
namespace {

using testing::RecordItem;
using testing::SampleItem;
constexpr uint64_t K = TRollDataSource::kWindowChunk;

// Every sample of a recording file, decoded in one pass over its body.
std::vector<uint8_t> PlainDecode(const std::filesystem::path& path, uint64_t count) {
    const std::vector<uint8_t> bytes = testing::ReadAll(path);
    std::vector<uint8_t> samples =
        test::DecodeRollBody(bytes.data() + kRollHeaderSize, bytes.size() - kRollHeaderSize);
    EXPECT_EQ(samples.size(), count);
    return samples;
}

// Overwrites the file's body in place (same file, same size) with plain samples of one value,
// so that what still comes back unchanged was decoded before.
void OverwriteBody(const std::filesystem::path& path, uint8_t value) {
    const auto size = std::filesystem::file_size(path);
    std::vector<uint8_t> bytes = testing::ReadAll(path);
    std::fill(bytes.begin() + kRollHeaderSize, bytes.end(), value);
    std::FILE* f = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), size);
    std::fclose(f);
}

class RollWindowChunksTest : public testing::RecordingDirTest {};

TEST_F(RollWindowChunksTest, AccessesAcrossChunkBoundariesAndWindowMovesEqualAPlainDecode) {
    // Escapes, range, position, gap and time-base records, and escapes on chunk boundaries.
    std::vector<testing::Item> items = {RecordItem(RollMarkRange, 4),
                                        RecordItem(RollMarkTimeBase, 10)};
    std::mt19937 rng(16);
    const uint64_t count = 3 * K + 12345;
    for (uint64_t i = 0; i < count; ++i) {
        const bool mark = i % K == 0 || i % K == K - 1 || rng() % 6 == 0;
        items.push_back(SampleItem(mark ? static_cast<uint8_t>(0xFE + rng() % 2)
                                        : static_cast<uint8_t>(rng())));
        if (rng() % 20000 == 0 || i == K + 1) {
            const uint16_t types[] = {RollMarkRange, RollMarkPosition, RollMarkGap,
                                      RollMarkTimeBase};
            items.push_back(RecordItem(types[rng() % 4], static_cast<uint32_t>(1 + rng() % 8)));
        }
    }
    testing::WriteRecording(dir_ / "r.dta", items);
    const std::vector<uint8_t> want = PlainDecode(dir_ / "r.dta", count);

    // The window: two whole chunks and 500 samples of a third.
    const uint64_t length = 2 * K + 500;
    enum Op { Sample, Read };
    struct Access {
        Op op;
        uint64_t first;
        uint64_t n;
    };
    const Access table[] = {
        {Read, K - 3, 6},        // short, across a boundary, neither chunk decoded
        {Sample, K, 1},          // decodes the second chunk
        {Read, K - 3, 6},        // short, one side decoded
        {Read, K - 100, 5000},   // long, decodes the first chunk
        {Read, 2 * K - 2, 400},  // into the partial last chunk
        {Sample, length - 1, 1}, // the window's last sample
        {Read, 0, length},       // the whole window
        {Read, length - 10, 20}, // half in the window, half past it: from the file
        {Sample, length, 1},     // moves the window to start at length / 2
        {Sample, length / 2, 1}, // its first sample
        {Read, K + length / 2 - 2, 4},
        {Sample, count - 1, 1}, // the window clamped at the end
        {Read, count - length, length},
        {Sample, 0, 1}, // and back to the start
        {Read, 2 * K - 1, 2},
        {Read, count - 3, 3},
    };
    for (const uint64_t limit : {length, uint64_t{0}}) {
        TRollDataSource source;
        source.SetWindowLimit(limit);
        ASSERT_TRUE(source.Open(Path("r.dta"), false, false));
        ASSERT_EQ(source.SampleCount(), count);
        for (const Access& a : table) {
            if (a.op == Sample) {
                ASSERT_EQ(source.Sample(a.first), want[a.first])
                    << "limit " << limit << " sample " << a.first;
                continue;
            }
            std::vector<uint8_t> got(a.n, 0x55);
            ASSERT_TRUE(source.ReadSamples(a.first, a.n, got.data()));
            ASSERT_TRUE(
                std::equal(got.begin(), got.end(), want.begin() + static_cast<long>(a.first)))
                << "limit " << limit << " read " << a.first << " + " << a.n;
        }
        // At random, short and long, then every sample in order and back.
        for (int k = 0; k < 400; ++k) {
            const uint64_t first = rng() % count;
            if (k % 3 == 0) {
                ASSERT_EQ(source.Sample(first), want[first]) << "limit " << limit << " " << first;
                continue;
            }
            const uint64_t n =
                std::min<uint64_t>(rng() % (k % 3 == 1 ? 5000 : 3 * K), count - first);
            std::vector<uint8_t> got(n);
            ASSERT_TRUE(source.ReadSamples(first, n, got.data()));
            ASSERT_TRUE(std::equal(got.begin(), got.end(), want.begin() + static_cast<long>(first)))
                << "limit " << limit << " read " << first << " + " << n;
        }
        for (uint64_t i = 0; i < count; ++i) {
            ASSERT_EQ(source.Sample(i), want[i]) << "limit " << limit << " sample " << i;
        }
        for (uint64_t i = count; i-- > 0;) {
            ASSERT_EQ(source.Sample(i), want[i]) << "limit " << limit << " sample " << i;
        }
        EXPECT_EQ(source.Sample(count), 0) << "past the last sample";
    }
}

TEST_F(RollWindowChunksTest, ADecodedChunkIsNotDecodedAgainUntilTheWindowMoves) {
    std::vector<testing::Item> items;
    std::mt19937 rng(7);
    const uint64_t count = 2 * K + 777;
    for (uint64_t i = 0; i < count; ++i) {
        items.push_back(SampleItem(static_cast<uint8_t>(rng() % 200)));
    }
    testing::WriteRecording(dir_ / "r.dta", items);
    const std::vector<uint8_t> want = PlainDecode(dir_ / "r.dta", count);

    TRollDataSource source;
    source.SetWindowLimit(K + 10);
    ASSERT_TRUE(source.Open(Path("r.dta"), false, false));
    ASSERT_EQ(source.Sample(5), want[5]); // decodes the first chunk only
    OverwriteBody(dir_ / "r.dta", 0x11);
    for (uint64_t i = 0; i < K; ++i) {
        ASSERT_EQ(source.Sample(i), want[i]) << "the first chunk stays as decoded, " << i;
    }
    EXPECT_EQ(source.Sample(K + 3), 0x11) << "the second chunk is decoded when first asked for";
    EXPECT_EQ(source.Sample(2 * K), 0x11) << "moved window";
    source.Sample(0);
    EXPECT_EQ(source.WindowStart(), 0u);
    EXPECT_EQ(source.Sample(5), 0x11) << "a window moved back is decoded afresh";
}

TEST_F(RollWindowChunksTest, APassingReadTakesWhatTheWindowHoldsAndLeavesTheRestUndecoded) {
    std::vector<testing::Item> items;
    std::mt19937 rng(9);
    const uint64_t count = 3 * K;
    for (uint64_t i = 0; i < count; ++i) {
        items.push_back(SampleItem(static_cast<uint8_t>(rng() % 200)));
    }
    testing::WriteRecording(dir_ / "r.dta", items);
    const std::vector<uint8_t> want = PlainDecode(dir_ / "r.dta", count);

    TRollDataSource source;
    ASSERT_TRUE(source.Open(Path("r.dta"), false, false));
    ASSERT_EQ(source.Sample(5), want[5]); // decodes the first chunk only
    std::vector<uint8_t> got(2 * K);
    ASSERT_TRUE(source.ReadSamples(K - 100, 2 * K, got.data(), TRollDataSource::WindowFill::Pass));
    EXPECT_TRUE(std::equal(got.begin(), got.end(), want.begin() + K - 100));
    OverwriteBody(dir_ / "r.dta", 0x11);
    ASSERT_TRUE(source.ReadSamples(10, 100, got.data(), TRollDataSource::WindowFill::Pass));
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + 100, want.begin() + 10))
        << "decoded samples come from the window";
    ASSERT_TRUE(source.ReadSamples(K - 100, 200, got.data(), TRollDataSource::WindowFill::Pass));
    EXPECT_EQ(got[150], 0x11) << "a read only partly decoded in the window comes from the file";
    EXPECT_EQ(source.Sample(K + 3), 0x11) << "the passing read left the second chunk undecoded";
    std::fill(got.begin(), got.end(), 0xAA);
    EXPECT_FALSE(
        source.ReadSamples(count - 50, 100, got.data(), TRollDataSource::WindowFill::Pass));
    EXPECT_EQ(got[49], 0x11);
    EXPECT_EQ(got[50], 0) << "past the end reads as 0";
    for (const auto fill : {TRollDataSource::WindowFill::Fill, TRollDataSource::WindowFill::Pass}) {
        EXPECT_TRUE(source.ReadSamples(10, 0, nullptr, fill)) << "an empty read needs no buffer";
        EXPECT_FALSE(source.ReadSamples(count, 0, nullptr, fill));
    }
}

TEST_F(RollWindowChunksTest, GrowthAfterAPartlyDecodedLastChunkIsSeen) {
    // The first samples are escaped (two bytes each), so a small growth still fits the memory
    // the window took at the open and a large one makes it take more.
    struct Case {
        const char* name;
        uint64_t grow;
    };
    const Case cases[] = {{"within the window's memory", 150}, {"beyond it", 3 * K / 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(dir_ / "g.dta");
        TInOutFile writer;
        ASSERT_TRUE(writer.Create(Path("g.dta")));
        writer.AppendRecord(RollMarkRange, 3);
        std::vector<uint8_t> samples(K + 100);
        for (size_t i = 0; i < samples.size(); ++i) {
            samples[i] = i < 400 ? 0xFF : static_cast<uint8_t>(i % 251);
        }
        ASSERT_TRUE(writer.AppendSamples(samples.data(), samples.size()));

        TRollDataSource source;
        ASSERT_TRUE(source.Open(Path("g.dta"), false, false));
        ASSERT_EQ(source.WindowLength(), K + 100);
        ASSERT_EQ(source.Sample(K + 99), samples[K + 99]); // the partial chunk, decoded
        ASSERT_EQ(source.Sample(3), 0xFF);

        std::vector<uint8_t> more(c.grow);
        for (size_t i = 0; i < more.size(); ++i) {
            more[i] = static_cast<uint8_t>(0xFE + i % 2 + i / 3);
        }
        ASSERT_TRUE(writer.AppendSamples(more.data(), more.size()));
        samples.insert(samples.end(), more.begin(), more.end());
        ASSERT_TRUE(source.ReloadIfGrown());
        ASSERT_EQ(source.SampleCount(), samples.size());
        EXPECT_EQ(source.WindowStart(), 0u);
        EXPECT_EQ(source.WindowLength(), samples.size());
        for (uint64_t i = K - 5; i < samples.size(); ++i) {
            ASSERT_EQ(source.Sample(i), samples[i]) << i;
        }
        std::vector<uint8_t> got(samples.size());
        ASSERT_TRUE(source.ReadSamples(0, got.size(), got.data()));
        EXPECT_EQ(got, samples);
    }
}

} // namespace
} // namespace k740
