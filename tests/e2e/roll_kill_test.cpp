// Roll recordings survive a killed program: the whole program, as scope builds it, records both
// channels from the virtual port service at the fastest roll rate and is killed with SIGKILL at
// random moments. Every recording must open in the viewer's data source, hold at least every
// sample the program had reported written, keep its record count equal to its records, and show
// the virtual instrument's signal.
#include "files/roll_format.h"
#include "port_service.h"
#include "support/child_process.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"
#include "viewer/roll_data_source.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

namespace k740::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kKills = 20;
constexpr uint64_t kSamplesPerSecond = 50000;
// The time-base bar's position at 50 000 samples a second.
constexpr uint32_t kFastestRoll = 21;

class RollKillTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(temp_.Path().empty());
        service_ = StartPortService(dir_, "A sine frequency=2 amplitude=3\n"
                                          "B square frequency=5 amplitude=3\n");
        ASSERT_NE(service_, nullptr);
    }
    void TearDown() override { service_.reset(); }

    TempDir temp_{"roll-kill"};
    const std::string dir_ = temp_.Path();
    std::unique_ptr<ChildProcess> service_;
};

uint32_t StoredCount(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    uint8_t bytes[4] = {};
    in.read(reinterpret_cast<char*>(bytes), 4);
    return GetU32(bytes);
}

TEST_F(RollKillTest, EveryKilledRecordingOpensWithAtMostTheLastSecondMissing) {
    std::mt19937 random(20261216);
    std::uniform_int_distribution<int> lifetime(300, 2500);
    uint64_t worstMissing = 0;
    int runsThatRecorded = 0;
    for (int run = 0; run < kKills; ++run) {
        const std::string name = "kill" + std::to_string(run);
        ChildProcess recorder({BinDirectory() + "scope_roll_recorder", name});
        ASSERT_TRUE(recorder.Started());
        const auto opened = recorder.ReadLine(30s);
        ASSERT_TRUE(opened && opened->rfind("recording ", 0) == 0)
            << run << ": " << opened.value_or("(nothing)");
        const std::string base = opened->substr(10);
        const auto killAt = Clock::now() + std::chrono::milliseconds(lifetime(random));
        uint64_t reported = 0;
        auto reportedAt = Clock::now();
        while (Clock::now() < killAt) {
            const auto line = recorder.ReadLine(
                std::chrono::duration_cast<std::chrono::milliseconds>(killAt - Clock::now() + 1ms));
            if (line && line->rfind("recorded ", 0) == 0) {
                reported = std::stoull(line->substr(9));
                reportedAt = Clock::now();
            }
        }
        recorder.Kill();
        runsThatRecorded += reported > 0 ? 1 : 0;
        const auto sinceReport = Clock::now() - reportedAt;
        // It reports about ten times a second; a loaded machine can hold a report back for
        // a second or more, which says nothing about what the files keep.
        ASSERT_LT(sinceReport, 3s) << "the recorder was still reporting when it was killed";

        for (const char* extension : {".dta", ".dtb"}) {
            const std::string path = base + extension;
            TRollDataSource source;
            // Killed before its first report: nothing was recorded and nothing is lost; the
            // file may be missing, empty, or hold part of its opening records (the stored
            // count then lags the records on disk), and what is there opens.
            if (reported == 0) {
                if (fs::exists(path) && fs::file_size(path) > 0) {
                    EXPECT_TRUE(source.Open(path, false, false)) << path;
                }
                continue;
            }
            ASSERT_TRUE(source.Open(path, false, false)) << path;
            EXPECT_GE(source.SampleCount(), reported) << path;
            worstMissing =
                std::max(worstMissing, reported - std::min(reported, source.SampleCount()));
            EXPECT_EQ(StoredCount(path), source.RecordCount()) << path;
            ASSERT_GE(source.RecordCount(), 2u) << path;
            EXPECT_EQ(source.Record(0).type, RollMarkRange);
            EXPECT_EQ(source.Record(1).type, RollMarkTimeBase);
            uint32_t timeBase = 0;
            for (size_t i = 0; i < source.RecordCount(); ++i) {
                if (source.Record(i).type == RollMarkTimeBase) {
                    timeBase = source.Record(i).value;
                }
            }
            EXPECT_EQ(timeBase, kFastestRoll) << path;
            if (source.SampleCount() >= kSamplesPerSecond / 2) { // a whole period of both
                int lowest = 255, highest = 0;
                for (uint64_t i = 0; i < source.SampleCount(); i += 97) {
                    lowest = std::min<int>(lowest, source.Sample(i));
                    highest = std::max<int>(highest, source.Sample(i));
                }
                EXPECT_GT(highest - lowest, 20) << path << ": the signal varies";
            }
        }
    }
    RecordProperty("worst_missing_samples", std::to_string(worstMissing));
    EXPECT_GE(runsThatRecorded, kKills / 2) << "most programs lived to report samples";
    EXPECT_LE(worstMissing, kSamplesPerSecond);
}

} // namespace
} // namespace k740::test
