// Roll mode: switching in and out, the roll speed, and recordings made by the sink read back
// through the viewer's data source, including lost blocks and a disk that fills up.
#include "files/roll_format.h"
#include "panels/roll_mode.h"
#include "platform/message_hook.h"
#include "recording_contents.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace k740 {
namespace {

namespace fs = std::filesystem;

// Queries answer from the public fields, and each action either updates a field or appends a short
// text to calls, so tests can check the order of side effects.
struct FakeRollHost : RollModeHost {
    bool RecordingTicked() const override { return ticked; }
    std::string RecordingName() const override { return name; }
    int Range(int channel) const override { return range[channel]; }
    int TimeBasePosition() const override { return timeBase; }
    void MoveTimeBase(int position) override {
        timeBase = position;
        calls.push_back("timebase " + std::to_string(position));
    }
    void ShowRollRate(int spp) override { rate = spp; }
    void RedrawLevelMarks() override { ++markRedraws; }
    bool HtOn() const override { return ht; }
    bool HasHtSwitch() const override { return true; }
    void SwitchHtOff() override {
        ht = false;
        calls.push_back("ht off");
    }
    void SetHardwareMode(int mode) override { calls.push_back("mode " + std::to_string(mode)); }
    void SetTimeBaseRollRange(bool roll) override {
        calls.push_back(roll ? "bar roll" : "bar normal");
    }
    void ShowRollControls(bool roll) override {
        calls.push_back(roll ? "controls roll" : "controls normal");
    }
    void SetRollModeActive(bool active) override {
        calls.push_back(active ? "active" : "inactive");
    }
    void SetModeCaption(const char* caption) override { calls.push_back(caption); }
    void EnableViewRecording(bool enable) override {
        calls.push_back(enable ? "136 on" : "136 off");
    }
    void ReapplyTimeBase() override { calls.push_back("reapply"); }
    void Repaint() override { calls.push_back("repaint"); }

    bool ticked = true;
    std::string name = "rec";
    int range[2] = {3, 5};
    int timeBase = 12;
    int rate = 0;
    int markRedraws = 0;
    bool ht = false;
    std::vector<std::string> calls;
};

class RollModeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(temp_.Path().empty());
        // Counts each message instead of showing it, so tests can check how many errors were
        // reported; TearDown removes the hook before the fixture it captures is destroyed.
        SetMessageHook(
            [this](const std::string&, const std::string&, MessageIcon) { ++messages_; });
    }
    void TearDown() override { SetMessageHook({}); }

    test::TempDir temp_{"roll"};
    // Members are built in declaration order. temp_ therefore exists before dir_ and directory_
    // read its path, and host_, view_ and directory_ exist before roll_ takes them.
    fs::path dir_ = temp_.Path();
    std::string directory_ = temp_.Path() + "/";
    FakeRollHost host_;
    Raster raster_;
    TRollView view_{raster_};
    RollMode roll_{host_, view_, directory_};
    int messages_ = 0;
};

// Because 37 is odd, i * 37 + seed steps through all 256 byte values in any 256 consecutive
// samples (seed 1 gives 1, 38, 75, ...). Different seeds shift the two channels apart.
std::vector<uint8_t> Wave(size_t n, unsigned seed) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) {
        v[i] = static_cast<uint8_t>(i * 37 + seed); // every value, 0xFE and 0xFF included
    }
    return v;
}

std::vector<uint16_t> Types(const std::vector<RollRecord>& records) {
    std::vector<uint16_t> types;
    for (const auto& r : records) {
        types.push_back(r.type);
    }
    return types;
}

// With HT on and the box unticked, Enter switches HT off first and opens no file. Enter sets
// hardware mode 2 and caption " R", Leave sets mode 0 and " N", and each ends with reapply and
// repaint.
TEST_F(RollModeTest, EnteringAndLeavingDriveThePanelsInOrder) {
    host_.ht = true;
    host_.ticked = false;
    roll_.Enter();
    EXPECT_TRUE(roll_.Active());
    roll_.Leave();
    const std::vector<std::string> expected = {
        "ht off",   "mode 2",  "bar roll", "controls roll", "active",     " R",
        "136 on",   "reapply", "repaint",  "mode 0",        "bar normal", "controls normal",
        "inactive", " N",      "136 off",  "reapply",       "repaint"};
    EXPECT_EQ(host_.calls, expected);
    EXPECT_FALSE(fs::exists(dir_ / "rec.dta")) << "the box was not ticked";
}

// From time base 10, speed 0 shows a rate of 2000. Speed 12 is above the time base, so the time
// base is moved up to 12 and the rate becomes 1. A speed of 99 is held at 15.
TEST_F(RollModeTest, SpeedAboveTheTimeBaseMovesTheTimeBase) {
    host_.timeBase = 10;
    roll_.SpeedChanged(0);
    EXPECT_EQ(host_.rate, 2000);
    roll_.SpeedChanged(12);
    EXPECT_EQ(host_.rate, 1);
    EXPECT_EQ(host_.calls, std::vector<std::string>{"timebase 12"});
    roll_.SpeedChanged(99);
    EXPECT_EQ(roll_.Speed(), 15);
}

TEST_F(RollModeTest, RecordingReadsBackThroughTheViewer) {
    host_.ticked = false;
    roll_.Enter();
    const auto a1 = Wave(700, 1), b1 = Wave(700, 2);
    roll_.Sink(a1.data(), b1.data(), 700, false); // not recorded: nothing open yet
    EXPECT_FALSE(fs::exists(dir_ / "rec.dta"));

    host_.ticked = true;
    const auto a2 = Wave(3000, 3), b2 = Wave(3000, 4);
    roll_.Sink(a2.data(), b2.data(), 3000, false); // opens both files on this block
    // A range change on channel 1 only: it lands in .dtb as RollMarkRange 7, while .dta gets
    // RollMarkNone at the same index 3.
    roll_.RangeChanged(1, 7);
    roll_.PositionChanged(140);
    const std::vector<uint8_t> big(40000, 9);
    roll_.Sink(big.data(), big.data(), 40000, false); // oversized: lost
    roll_.Sink(a1.data(), b1.data(), 700, true);      // reported lost
    host_.timeBase = 13;
    roll_.TimeBaseChanged(13);
    roll_.Sink(a1.data(), b1.data(), 700, false);
    EXPECT_EQ(roll_.RecordingBase(), directory_ + "rec");
    roll_.Leave();

    // Only the 3000-sample block and the last 700-sample block reach the files. The first came
    // before a file was open, and the oversized and lost ones became gap records.
    std::vector<uint8_t> wantA(a2), wantB(b2);
    wantA.insert(wantA.end(), a1.begin(), a1.end());
    wantB.insert(wantB.end(), b1.begin(), b1.end());
    EXPECT_EQ(SamplesIn(directory_ + "rec.dta"), wantA);
    EXPECT_EQ(SamplesIn(directory_ + "rec.dtb"), wantB);
    EXPECT_EQ(roll_.Recorder().SamplesWritten(0), wantA.size());
    EXPECT_EQ(roll_.Recorder().SamplesWritten(1), wantB.size());

    const auto recordsA = RecordsIn(directory_ + "rec.dta");
    // Opening writes the range (3 for A) and a time-base record. The 3000-sample block follows
    // with a second time-base record at index 3000, then come the None/Position pair, one gap for
    // each dropped block, and the 13 from TimeBaseChanged.
    const std::vector<uint16_t> typesA = {RollMarkRange, RollMarkTimeBase, RollMarkTimeBase,
                                          RollMarkNone,  RollMarkPosition, RollMarkGap,
                                          RollMarkGap,   RollMarkTimeBase};
    EXPECT_EQ(Types(recordsA), typesA);
    EXPECT_EQ(recordsA[0].value, 3u);
    EXPECT_EQ(recordsA[2].sampleIndex, 3000u) << "the second time-base record follows the block";
    EXPECT_EQ(recordsA[4].value, 140u);
    EXPECT_EQ(recordsA[7].value, 13u);
    const auto recordsB = RecordsIn(directory_ + "rec.dtb");
    EXPECT_EQ(recordsB[0].value, 5u);
    EXPECT_EQ(recordsB[3].type, RollMarkRange);
    EXPECT_EQ(recordsB[3].value, 7u);
    EXPECT_EQ(messages_, 0);
    EXPECT_EQ(host_.markRedraws, 5);
}

TEST_F(RollModeTest, EmptyNameRecordsNothing) {
    host_.name = "";
    roll_.Enter();
    const auto a = Wave(100, 1);
    roll_.Sink(a.data(), a.data(), 100, false);
    roll_.Sink(a.data(), a.data(), 100, true);
    EXPECT_EQ(roll_.RecordingBase(), "");
    // With an empty name nothing is created, not even for the lost block.
    EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(RollModeTest, UncreatableFilesAreReportedOnceEach) {
    // missing-dir does not exist under the temp directory, so neither .dta nor .dtb can be
    // created.
    host_.name = "missing-dir/rec";
    roll_.Enter();
    const auto a = Wave(100, 1);
    roll_.Sink(a.data(), a.data(), 100, false);
    roll_.Sink(a.data(), a.data(), 100, false);
    EXPECT_EQ(messages_, 2) << "message 1030 for each file, no retries on later blocks";
}

// A file size limit makes the writes fail part way, as a full disk does.
TEST_F(RollModeTest, FullDiskReportsOncePerFileAndKeepsWhatWasWritten) {
    roll_.Enter();
    const auto a = Wave(5000, 5), b = Wave(5000, 6);
    for (int i = 0; i < 3; ++i) {
        roll_.Sink(a.data(), b.data(), 5000, false);
    }
    // Three 5000-sample blocks are in place. The limit below leaves room for only 2000 more bytes,
    // so the next block's write fails part way.
    const auto sizeBefore = fs::file_size(dir_ / "rec.dta");

    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process when a write passes the limit. Ignoring it makes the
    // write fail with an error instead, as on a full disk.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = sizeBefore + 2000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    for (int i = 0; i < 20; ++i) {
        roll_.Sink(a.data(), b.data(), 5000, false);
        // Time-base records are also attempted after the failure; the message count below shows
        // they add no further reports.
        roll_.TimeBaseChanged(12);
    }
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &old), 0);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(messages_, 2) << "message 1029 once for each file";

    // Space is back, but the stopped recording stays stopped instead of leaving a hole.
    roll_.Sink(a.data(), b.data(), 5000, false);
    roll_.Leave();
    EXPECT_EQ(messages_, 2);
    for (const char* file : {"rec.dta", "rec.dtb"}) {
        const auto samples = SamplesIn(directory_ + file);
        // The viewer sees exactly the three blocks written before the limit, 3 × 5000 samples.
        ASSERT_EQ(samples.size(), 15000u) << file;
        EXPECT_EQ(roll_.Recorder().SamplesWritten(file[6] == 'a' ? 0 : 1), 15000u)
            << "failed writes are not counted as written";
        // file[6] is the letter after "rec.dt", picking channel 0 or 1 and its wave; the last 5000
        // samples must be the third block.
        const auto& want = file[6] == 'a' ? a : b;
        EXPECT_TRUE(std::equal(want.begin(), want.end(), samples.begin() + 10000)) << file;
        std::vector<uint8_t> bytes(4);
        FILE* f = std::fopen((directory_ + file).c_str(), "rb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fread(bytes.data(), 1, 4, f), 4u);
        std::fclose(f);
        // The first four bytes hold the record count, which must agree with the records the viewer
        // can read back.
        EXPECT_EQ(GetU32(bytes.data()), RecordsIn(directory_ + file).size())
            << "count matches the records";
    }
}

} // namespace
} // namespace k740
