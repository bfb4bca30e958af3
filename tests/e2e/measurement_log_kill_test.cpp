// The measurement log survives a killed program: the whole program, as scope builds it, logs the
// measurements of every record from the virtual port service and is killed with SIGKILL at random
// moments. Every log must hold its header and whole lines only, and at least every record the
// program had reported a second before it was killed.
#include "port_service.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

namespace k740::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kKills = 8;
const char kHeader[] = "time,A Peak-to-peak (V),A Frequency (Hz)\n";

class MeasurementLogKillTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(temp_.Path().empty());
        // 100 mV/div and 500 us/div, one block a record: records follow each other all the
        // time.
        std::ofstream(dir_ + "/SCOPE.INI")
            << "[Vertical]\nRange_A=3\n[TimeBase]\nTimeBase=6\n[Cursor]\nChannel_A=On\n"
               "Channel_B=Off\n[Sweep]\nB_Sweep=On\nSweep_Step=1\n[Measurements]\n"
               "Shown=Vpp,Freq\n";
        service_ = StartPortService(dir_, "A sine frequency=1000 amplitude=0.2\nB dc\n");
        ASSERT_NE(service_, nullptr);
    }
    void TearDown() override { service_.reset(); }

    TempDir temp_{"log-kill"};
    const std::string dir_ = temp_.Path();
    std::unique_ptr<ChildProcess> service_;
};

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(MeasurementLogKillTest, EveryKilledLogKeepsAllButAtMostTheLastSecond) {
    std::mt19937 random(20261217);
    std::uniform_int_distribution<int> lifetime(1500, 4000);
    int runsThatLogged = 0;
    for (int run = 0; run < kKills; ++run) {
        const std::string path = dir_ + "/log" + std::to_string(run) + ".csv";
        ChildProcess logger({BinDirectory() + "scope_measurement_logger", path, "0"});
        ASSERT_TRUE(logger.Started());
        const auto started = logger.ReadLine(30s);
        ASSERT_TRUE(started && *started == "logging " + path)
            << run << ": " << started.value_or("(nothing)");
        const auto killAt = Clock::now() + std::chrono::milliseconds(lifetime(random));
        // The count reported at least a second before the kill: those records were logged
        // before the last second and must all be in the file.
        std::vector<std::pair<Clock::time_point, uint64_t>> reports;
        while (Clock::now() < killAt) {
            const auto line = logger.ReadLine(
                std::chrono::duration_cast<std::chrono::milliseconds>(killAt - Clock::now() + 1ms));
            if (line && line->rfind("records ", 0) == 0) {
                reports.emplace_back(Clock::now(), std::stoull(line->substr(8)));
            }
        }
        logger.Kill();
        const auto killed = Clock::now();
        uint64_t safe = 0;
        uint64_t latest = 0;
        for (const auto& [when, count] : reports) {
            if (when <= killed - 1s) {
                safe = count;
            }
            latest = count;
        }
        runsThatLogged += safe > 0 ? 1 : 0;

        const std::string text = Contents(path);
        ASSERT_EQ(text.rfind(kHeader, 0), 0u) << run << ": " << text.substr(0, 80);
        ASSERT_EQ(text.back(), '\n') << run << ": the file ends inside a line";
        std::istringstream lines(text.substr(sizeof kHeader - 1));
        uint64_t count = 0;
        for (std::string line; std::getline(lines, line); ++count) {
            ASSERT_EQ(line.size() > 24 ? line[24] : '?', ',') << run << ": " << line;
            const double vpp = std::strtod(line.c_str() + 25, nullptr);
            EXPECT_NEAR(vpp, 0.4, 0.00625) << run << ": " << line;
        }
        EXPECT_GE(count, safe) << run
                               << ": records logged more than a second before the kill "
                                  "are missing";
        // Not more lines than records: the program may have taken a few after its last report.
        EXPECT_LE(count, latest + 50) << run;
        std::printf("run %d: %llu lines on disk, %llu reported a second before the kill, %llu "
                    "at the last report\n",
                    run, static_cast<unsigned long long>(count),
                    static_cast<unsigned long long>(safe), static_cast<unsigned long long>(latest));
    }
    EXPECT_GE(runsThatLogged, kKills / 2) << "most programs lived a second into their log";
}

} // namespace
} // namespace k740::test
