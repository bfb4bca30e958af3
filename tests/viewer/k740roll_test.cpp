// The k740roll program on small recordings: its CSV, its help and its errors.
#include "roll_test_files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace k740 {
namespace {

using testing::RecordItem;
using testing::SampleItem;

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs k740roll with the arguments (no shell), collecting both outputs; killed after 30 s.
RunResult RunRoll(const std::vector<std::string>& args) {
    int outPipe[2];
    int errPipe[2];
    RunResult run;
    if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) {
        return run;
    }
    std::vector<char*> argv;
    std::string program = K740ROLL_PATH;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& a : copies) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(outPipe[1], 1);
        ::dup2(errPipe[1], 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&run.out, &run.err};
    int open = 2;
    while (open > 0) {
        if (::poll(fds, 2, 30000) <= 0) {
            ::kill(pid, SIGKILL);
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd >= 0 && fds[i].revents) {
                char buffer[4096];
                const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
                if (n <= 0) {
                    ::close(fds[i].fd);
                    fds[i].fd = -1;
                    --open;
                } else {
                    sinks[i]->append(buffer, static_cast<size_t>(n));
                }
            }
        }
    }
    for (const pollfd& f : fds) {
        if (f.fd >= 0) {
            ::close(f.fd);
        }
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class K740RollTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = testing::MakeTestDir();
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
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string Path(const char* name) const { return (dir_ / name).string(); }

    std::filesystem::path dir_;
};

TEST_F(K740RollTest, WritesBothChannelsCutToTheShorter) {
    const char* expected = "index,time_s,A,B\n"
                           "0,0.000000,255,1\n"
                           "1,0.100000,0,2\n"
                           "2,0.200000,254,3\n"
                           "3,0.300000,128,4\n"
                           "4,0.304000,7,5\n";
    for (const char* name : {"rec", "rec.dta", "rec.dtb"}) {
        const RunResult run = RunRoll({"csv", Path(name)});
        EXPECT_EQ(run.status, 0) << name << run.err;
        EXPECT_EQ(run.out, expected) << name;
        EXPECT_EQ(run.err, "");
    }
}

TEST_F(K740RollTest, MissingChannelLeavesItsFieldEmpty) {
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
