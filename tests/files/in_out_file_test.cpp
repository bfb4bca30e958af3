// The recording writer: escapes, records and their count, and what a failing disk leaves behind.
#include "files/file_messages.h"
#include "files/in_out_file.h"
#include "files/roll_format.h"
#include "platform/message_hook.h"
#include "support/temp_dir.h"
#include "texts/texts.h"
#include "viewer/roll_index.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace k740 {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened yields an empty vector, so a comparison against the expected bytes
// fails instead of throwing.
std::vector<uint8_t> ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class InOutFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(temp_.Path().empty());
        // The hook counts every message and keeps the last one, so each test can check how many
        // reports the writer made and with which icon, caption and text.
        SetMessageHook(
            [this](const std::string& caption, const std::string& text, MessageIcon icon) {
                ++messages_;
                lastIcon_ = icon;
                lastCaption_ = caption;
                lastText_ = text;
            });
    }
    // Clearing the hook keeps later tests' messages from reaching this fixture after it is
    // destroyed.
    void TearDown() override { SetMessageHook({}); }

    test::TempDir temp_{"files"};
    fs::path dir_ = temp_.Path();
    int messages_ = 0;
    MessageIcon lastIcon_ = MessageIcon::Information;
    std::string lastCaption_;
    std::string lastText_;
};

// The messages carry the text library's wording, not the bare ids.
TEST_F(InOutFileTest, MessagesCarryTheWordingOfTheTextLibrary) {
    ASSERT_TRUE(LoadTextLibrary()) << "libk740txt.so beside the test program";
    TInOutFile f;
    EXPECT_FALSE(f.Create((dir_ / "missing-dir" / "r.dta").string()));
    EXPECT_EQ(lastText_, TextById(kTextRecordingCreateFailed));
    EXPECT_EQ(lastCaption_, CaptionById(kCaptionRecordingCreateFailed));
    EXPECT_FALSE(lastText_.empty());
    EXPECT_EQ(lastText_.find("Text 10"), std::string::npos);
    UnloadTextLibrary();
}

TEST(RollSampleEncoding, EscapesOnlyTheTwoMarkBytes) {
    struct Case {
        std::vector<uint8_t> samples;
        std::vector<uint8_t> encoded;
    };
    const std::vector<Case> cases = {
        {{}, {}},
        {{0x00, 0x7F, 0xFD}, {0x00, 0x7F, 0xFD}},
        {{0xFF}, {0xFE, 0x00}},
        {{0xFE}, {0xFE, 0x01}},
        {{0xFE, 0xFF, 0x01, 0xFF}, {0xFE, 0x01, 0xFE, 0x00, 0x01, 0xFE, 0x00}},
    };
    for (const Case& c : cases) {
        // The 0x55 already in `out` is absent from every expected result, so EncodeRollSamples
        // must replace the contents of `out`, not append to them.
        std::vector<uint8_t> out{0x55};
        EncodeRollSamples(c.samples.data(), c.samples.size(), out);
        EXPECT_EQ(out, c.encoded);
    }
}

TEST_F(InOutFileTest, LaysOutCountSamplesAndRecords) {
    TInOutFile f;
    ASSERT_TRUE(f.Create((dir_ / "r.dta").string()));
    ASSERT_TRUE(f.AppendRecord(RollMarkRange, 5));
    ASSERT_TRUE(f.AppendRecord(RollMarkTimeBase, 14));
    const uint8_t samples[] = {1, 0xFF, 2};
    ASSERT_TRUE(f.AppendSamples(samples, sizeof samples));
    ASSERT_TRUE(f.AppendRecord(RollMarkGap, 0));
    f.Close();

    // The header holds the record count only (3), stored little-endian; the three samples add no
    // count. The body follows in append order: the two records, the samples with 0xFF written as
    // FE 00, then the gap record.
    std::vector<uint8_t> expected = {3, 0, 0, 0};
    const auto r1 = EncodeRollRecord(RollMarkRange, 0, 5);
    const auto r2 = EncodeRollRecord(RollMarkTimeBase, 16, 14);
    const auto r3 = EncodeRollRecord(RollMarkGap, 32, 0);
    expected.insert(expected.end(), r1.begin(), r1.end());
    expected.insert(expected.end(), r2.begin(), r2.end());
    expected.insert(expected.end(), {1, 0xFE, 0x00, 2});
    expected.insert(expected.end(), r3.begin(), r3.end());
    EXPECT_EQ(ReadAll(dir_ / "r.dta"), expected);
    EXPECT_EQ(messages_, 0);
}

TEST_F(InOutFileTest, CreatingAgainCutsTheOldRecording) {
    TInOutFile f;
    ASSERT_TRUE(f.Create((dir_ / "r.dta").string()));
    const std::vector<uint8_t> samples(100, 7);
    f.AppendSamples(samples.data(), samples.size());
    f.AppendRecord(RollMarkGap, 0);
    ASSERT_TRUE(f.Create((dir_ / "r.dta").string()));
    ASSERT_TRUE(f.AppendRecord(RollMarkRange, 2));
    f.Close();
    const auto bytes = ReadAll(dir_ / "r.dta");
    // Sixteen bytes are the 4-byte count and the one range record; none of the 100 samples or the
    // gap record from before the second Create survive.
    ASSERT_EQ(bytes.size(), 16u);
    EXPECT_EQ(GetU32(&bytes[0]), 1u);
    EXPECT_EQ(GetU32(&bytes[8]), 0u) << "first record of the new file carries offset 0";
}

TEST_F(InOutFileTest, FileThatCannotBeCreatedIsReportedAndLaterWritesFail) {
    TInOutFile f;
    EXPECT_FALSE(f.Create((dir_ / "missing-dir" / "r.dta").string()));
    EXPECT_EQ(messages_, 1);
    EXPECT_EQ(lastIcon_, MessageIcon::Exclamation);
    const uint8_t s = 1;
    EXPECT_FALSE(f.AppendSamples(&s, 1));
    EXPECT_FALSE(f.AppendRecord(RollMarkGap, 0));
    EXPECT_FALSE(f.AppendSamples(&s, 1));
    // Two messages here because the create failure reports once and only the first failing write
    // reports after it; the second AppendSamples stays silent.
    EXPECT_EQ(messages_, 2) << "one create message, then the first failing write only";
}

TEST_F(InOutFileTest, FullDeviceIsReportedOnceAndRecordingGoesOn) {
    TInOutFile f;
    // Opening /dev/full succeeds but every write to it fails. The 100 failing calls below must
    // each return false without stopping the writer, and together they may raise only one message.
    f.Create("/dev/full");
    const std::vector<uint8_t> samples(1000, 0xFF);
    for (int i = 0; i < 50; ++i) {
        EXPECT_FALSE(f.AppendSamples(samples.data(), samples.size()));
        EXPECT_FALSE(f.AppendRecord(RollMarkGap, 0));
    }
    EXPECT_EQ(messages_, 1);
    // Failed records are not counted, so the count stays at zero.
    EXPECT_EQ(f.RecordCount(), 0u);
}

// The file size limit makes writes fail part way, as a full disk does: what was written before
// must stay readable, the count must match the records, and later appends must continue cleanly.
TEST_F(InOutFileTest, TornWriteIsCutOffAndTheFileStaysConsistent) {
    const fs::path path = dir_ / "r.dta";
    TInOutFile f;
    ASSERT_TRUE(f.Create(path.string()));
    ASSERT_TRUE(f.AppendRecord(RollMarkRange, 3));
    std::vector<uint8_t> good(100);
    for (size_t i = 0; i < good.size(); ++i) {
        // Values run 250 to 255, so 254 and 255 (a third of the samples) are each written as two
        // bytes.
        good[i] = static_cast<uint8_t>(250 + i % 6); // many escapes
    }
    ASSERT_TRUE(f.AppendSamples(good.data(), good.size()));
    const uint64_t sizeBefore = f.Size();

    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the test
    // process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = sizeBefore + 7; // lands inside the next record and the next samples
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);

    EXPECT_FALSE(f.AppendRecord(RollMarkGap, 0));
    EXPECT_FALSE(f.AppendSamples(good.data(), good.size()));
    // Each failed write must leave the writer's size where it was, so the next append starts on a
    // record boundary.
    EXPECT_EQ(f.Size(), sizeBefore);
    EXPECT_EQ(fs::file_size(path), sizeBefore) << "the torn piece is cut off again";

    // The old limit and handler are restored before the test writes more, so the tail appends and
    // later tests run without the limit.
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &old), 0);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(messages_, 1);

    const uint8_t tail[] = {0xFF, 9};
    ASSERT_TRUE(f.AppendSamples(tail, sizeof tail));
    ASSERT_TRUE(f.AppendRecord(RollMarkTimeBase, 12));
    f.Close();

    const auto bytes = ReadAll(path);
    ASSERT_GE(bytes.size(), kRollHeaderSize);
    const RollIndex index = IndexRollBody(bytes.data() + kRollHeaderSize,
                                          bytes.size() - kRollHeaderSize, kRollHeaderSize);
    // 102 samples are the 100 good ones plus the 2 from the tail; nothing from the failed batch is
    // indexed.
    EXPECT_EQ(index.sampleCount, good.size() + 2);
    // Only the range and time-base records remain; the failed gap record left no trace.
    ASSERT_EQ(index.records.size(), 2u);
    EXPECT_EQ(index.records[1].type, RollMarkTimeBase);
    // The time-base record sits after all 102 samples, which shows the cut-off left no stray bytes
    // before it.
    EXPECT_EQ(index.records[1].sampleIndex, good.size() + 2);
    // The stored count must match the records the index finds in the body.
    EXPECT_EQ(GetU32(bytes.data()), index.records.size());
}

} // namespace
} // namespace k740
