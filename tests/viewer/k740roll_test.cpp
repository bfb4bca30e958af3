// The k740roll program on small recordings: its CSV, its help and its errors.
#include "roll_test_files.h"
#include "support/child_process.h"

#include <gtest/gtest.h>

#include <chrono>

namespace k740 {
namespace {

using testing::RecordItem;
using testing::SampleItem;

// status stays -1 whenever the child reports no exit status, so a run cut off by the 30 s limit
// can never pass a check for 0, 1 or 2.
struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs k740roll with the arguments (no shell), collecting both outputs; killed after 30 s.
RunResult RunRoll(const std::vector<std::string>& args) {
    // The program path goes first as argv[0] and the test's arguments follow unchanged, so an
    // empty or shell-looking argument reaches the program as a single word.
    std::vector<std::string> argv{K740ROLL_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    test::ChildProcess roll(argv, {.environment = {}, .captureErrors = true});
    test::ChildResult result = roll.Finish(std::chrono::seconds(30));
    return {result.status.value_or(-1), std::move(result.output), std::move(result.errors)};
}

class K740RollTest : public ::testing::Test {
protected:
    // Channel A holds five samples and B six, so the CSV keeps five rows. A's 0xFF and 0xFE come
    // back as 255 and 254, and its time-base and gap records give the expected times: 0.1 s apart
    // up to row 3, then 0.004 s to row 4.
    void SetUp() override {
        testing::WriteRecording(dir_ / "rec.dta",
                                {RecordItem(RollMarkRange, 3), RecordItem(RollMarkTimeBase, 10),
                                 SampleItem(0xFF), SampleItem(0), SampleItem(0xFE),
                                 RecordItem(RollMarkTimeBase, 14), SampleItem(128),
                                 RecordItem(RollMarkGap, 0), SampleItem(7)});
        testing::WriteRecording(dir_ / "rec.dtb",
                                {RecordItem(RollMarkRange, 3), RecordItem(RollMarkTimeBase, 10),
                                 SampleItem(1), SampleItem(2), SampleItem(3), SampleItem(4),
                                 SampleItem(5), SampleItem(6)});
    }
    std::string Path(const char* name) const { return (dir_ / name).string(); }

    // temp_ is declared before dir_ so that it is built first; dir_ is initialised from its path.
    test::TempDir temp_{"viewer"};
    std::filesystem::path dir_ = temp_.Path();
};

TEST_F(K740RollTest, WritesBothChannelsCutToTheShorter) {
    const char* expected = "index,time_s,A,B\n"
                           "0,0.000000,255,1\n"
                           "1,0.100000,0,2\n"
                           "2,0.200000,254,3\n"
                           "3,0.300000,128,4\n"
                           "4,0.304000,7,5\n";
    // The bare name and either channel's file name open the same pair, so all three must give the
    // same CSV.
    for (const char* name : {"rec", "rec.dta", "rec.dtb"}) {
        const RunResult run = RunRoll({"csv", Path(name)});
        EXPECT_EQ(run.status, 0) << name << run.err;
        EXPECT_EQ(run.out, expected) << name;
        EXPECT_EQ(run.err, "");
    }
}

TEST_F(K740RollTest, MissingChannelLeavesItsFieldEmpty) {
    // With A gone, the time column follows B's records alone: all six samples get 0.1 s steps and
    // field A stays empty.
    std::filesystem::remove(dir_ / "rec.dta");
    const RunResult run = RunRoll({"csv", Path("rec")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "index,time_s,A,B\n0,0.000000,,1\n1,0.100000,,2\n2,0.200000,,3\n"
                       "3,0.300000,,4\n4,0.400000,,5\n5,0.500000,,6\n");
}

TEST_F(K740RollTest, UsageAndErrors) {
    const RunResult help = RunRoll({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("k740roll csv NAME"), std::string::npos);
    EXPECT_NE(help.out.find("index,time_s,A,B"), std::string::npos);

    struct Case {
        std::vector<std::string> args;
        int status;
    };
    // Usage errors exit with 2 and a name that cannot be opened exits with 1. The last name starts
    // with a dash and holds shell syntax, yet it is still taken as a name, and no file named
    // injected may appear.
    const Case cases[] = {
        {{}, 2},
        {{"csv"}, 2},
        {{"tsv", Path("rec")}, 2},
        {{"csv", Path("rec"), "extra"}, 2},
        {{"csv", ""}, 2},
        {{"csv", Path("nothing")}, 1},
        {{"csv", "-rec; touch " + Path("injected")}, 1},
    };
    for (const Case& c : cases) {
        const RunResult run = RunRoll(c.args);
        EXPECT_EQ(run.status, c.status) << c.args.size();
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(run.err.empty());
    }
    EXPECT_FALSE(std::filesystem::exists(dir_ / "injected"));
}

} // namespace
} // namespace k740
