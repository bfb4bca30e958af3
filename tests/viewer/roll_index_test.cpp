// Indexing of recording bodies: pieces against the whole, torn tails and hostile bytes.
#include "files/in_out_file.h"
#include "files/roll_format.h"
#include "roll_test_files.h"
#include "viewer/roll_data_source.h"
#include "viewer/roll_index.h"

#include <gtest/gtest.h>

#include <random>

namespace k740 {
namespace {

using testing::Item;

// A body with many escapes and records, and the items it was built from.
struct Body {
    std::vector<Item> items;
    std::vector<uint8_t> bytes;
    std::vector<uint64_t> itemEnds; // body offset after each item
};

Body RandomBody(uint32_t seed, size_t items) {
    std::mt19937 rng(seed);
    Body body;
    std::vector<uint8_t> encoded;
    for (size_t i = 0; i < items; ++i) {
        const auto pick = static_cast<uint32_t>(rng() % 100);
        Item item;
        if (pick < 3) {
            // mt19937 draws 32-bit values.
            item =
                testing::RecordItem(static_cast<uint16_t>(rng() % 6), static_cast<uint32_t>(rng()));
            const auto r = EncodeRollRecord(item.type, 0, item.value);
            body.bytes.insert(body.bytes.end(), r.begin(), r.end());
        } else {
            item = testing::SampleItem(pick < 30 ? static_cast<uint8_t>(0xFE + rng() % 2)
                                                 : static_cast<uint8_t>(rng()));
            EncodeRollSamples(&item.sample, 1, encoded);
            body.bytes.insert(body.bytes.end(), encoded.begin(), encoded.end());
        }
        body.items.push_back(item);
        body.itemEnds.push_back(body.bytes.size());
    }
    return body;
}

// Marks where the sample about to come starts, as block entry and 256-sample start.
void ExpectStart(RollIndex& index, uint64_t offset) {
    if (index.sampleCount % kRollBlockSamples == 0) {
        index.blocks.push_back(offset);
    }
    if (index.sampleCount % RollPyramid::kBaseSamples == 0) {
        index.starts.push_back(static_cast<uint32_t>(offset - index.blocks.back()));
    }
}

// The index the items up to a body length must give, built without the indexer (the pyramid
// one sample at a time).
RollIndex ExpectedIndex(const Body& body, uint64_t length, uint64_t base) {
    RollIndex index;
    uint64_t start = 0;
    for (size_t i = 0; i < body.items.size() && body.itemEnds[i] <= length; ++i) {
        const Item& item = body.items[i];
        if (item.isRecord) {
            index.records.push_back(RollRecord{0xFF, 12, item.type, index.sampleCount, item.value});
            if (item.type == RollMarkRange) {
                index.ranges.push_back(RollRangeEntry{index.sampleCount, item.value});
            }
        } else {
            ExpectStart(index, base + start);
            index.pyramid.Add(item.sample);
            ++index.sampleCount;
        }
        start = body.itemEnds[i];
    }
    // A lone escape byte at the very end still marks where its sample would start.
    if (length > start && body.bytes[start] == kRollEscape) {
        ExpectStart(index, base + start);
    }
    index.blocks.resize(index.sampleCount / kRollBlockSamples + 3, base + length);
    return index;
}

// The index without its summaries: what an indexer that skips them must build.
RollIndex WithoutSummaries(RollIndex index) {
    index.starts.clear();
    index.pyramid = RollPyramid();
    return index;
}

RollIndex IndexInPieces(const std::vector<uint8_t>& bytes, const std::vector<size_t>& pieces,
                        RollSummaries summaries = RollSummaries::Built) {
    RollIndexer indexer(kRollHeaderSize, summaries);
    size_t at = 0;
    for (size_t i = 0; at < bytes.size(); ++i) {
        const size_t n = std::min(pieces[i % pieces.size()], bytes.size() - at);
        indexer.Feed(bytes.data() + at, n);
        at += n;
    }
    return indexer.Finish();
}

TEST(RollIndexer, PiecesOfAnySizeGiveTheIndexOfTheWholeBody) {
    const Body body = RandomBody(7, 120000); // several blocks, escapes and records across pieces
    const RollIndex whole = IndexRollBody(body.bytes.data(), body.bytes.size(), kRollHeaderSize);
    EXPECT_EQ(whole, ExpectedIndex(body, body.bytes.size(), kRollHeaderSize));
    const std::vector<std::vector<size_t>> splits = {
        {16384}, {1}, {11, 1, 12, 2}, {16383, 16385}, {4096, 13, 7},
    };
    const RollIndex lean = WithoutSummaries(whole);
    for (const auto& split : splits) {
        EXPECT_EQ(IndexInPieces(body.bytes, split), whole) << "first piece " << split[0];
        EXPECT_EQ(IndexInPieces(body.bytes, split, RollSummaries::Skipped), lean)
            << "without summaries, first piece " << split[0];
    }
}

TEST(RollIndexer, OpenBuildsTheSameIndexAsTheWholeFile) {
    const test::TempDir temp("viewer");
    const std::filesystem::path dir = temp.Path();
    const Body body = RandomBody(11, 200000);
    std::vector<uint8_t> file = {9, 9, 9, 9}; // a count that disagrees with the body
    file.insert(file.end(), body.bytes.begin(), body.bytes.end());
    testing::WriteBytes(dir / "r.dta", file);

    TRollDataSource source;
    ASSERT_TRUE(source.Open((dir / "r.dta").string(), false, false));
    EXPECT_EQ(source.Index(), IndexRollBody(body.bytes.data(), body.bytes.size(), kRollHeaderSize));
}

TEST(RollIndexer, TornTailsAreIgnored) {
    const Body body = RandomBody(3, 3000);
    // Every cut: inside records, between the two bytes of an escape, right after a mark byte.
    for (uint64_t length = 0; length <= body.bytes.size(); ++length) {
        const RollIndex index = IndexRollBody(body.bytes.data(), length, kRollHeaderSize);
        ASSERT_EQ(index, ExpectedIndex(body, length, kRollHeaderSize)) << "cut at " << length;
        ASSERT_EQ(IndexRollBody(body.bytes.data(), length, kRollHeaderSize, RollSummaries::Skipped),
                  WithoutSummaries(index))
            << "without summaries, cut at " << length;
    }
}

TEST(RollIndexer, BlockIndexPointsAtTheEscapeOfAnEscapedBlockStart) {
    std::vector<uint8_t> body(kRollBlockSamples, 0x10);
    const auto r = EncodeRollRecord(RollMarkGap, 0, 0);
    body.insert(body.end(), r.begin(), r.end());
    body.insert(body.end(), {0xFE, 0x00, 0x20});
    const RollIndex index = IndexRollBody(body.data(), body.size(), kRollHeaderSize);
    EXPECT_EQ(index.sampleCount, kRollBlockSamples + 2);
    ASSERT_EQ(index.blocks.size(), 4u);
    EXPECT_EQ(index.blocks[0], kRollHeaderSize);
    EXPECT_EQ(index.blocks[1], kRollHeaderSize + kRollBlockSamples + 12);
    EXPECT_EQ(index.blocks[2], kRollHeaderSize + body.size());
}

TEST(RollIndexer, RandomBytesNeverBreakTheIndex) {
    std::mt19937 rng(5);
    for (int round = 0; round < 200; ++round) {
        std::vector<uint8_t> bytes(rng() % 5000);
        for (uint8_t& b : bytes) {
            b = static_cast<uint8_t>(rng() % 4 == 0 ? 0xFC + rng() % 4 : rng());
        }
        const RollIndex index = IndexRollBody(bytes.data(), bytes.size(), kRollHeaderSize);
        EXPECT_LE(index.sampleCount, bytes.size());
        EXPECT_LE(index.records.size() * 12, bytes.size());
        EXPECT_EQ(index.blocks.size(), index.sampleCount / kRollBlockSamples + 3);
        EXPECT_EQ(IndexInPieces(bytes, {3, 1000}), index);
        EXPECT_EQ(IndexInPieces(bytes, {3, 1000}, RollSummaries::Skipped), WithoutSummaries(index));
    }
}

} // namespace
} // namespace k740
