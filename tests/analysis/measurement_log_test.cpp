// The measurement log: its header and lines, when lines reach the file, and a failed write told
// once with the log stopped.
#include "analysis/measurement_log.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <sstream>

#include "support/temp_dir.h"

namespace k740 {
namespace {

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

Measurements Values(double vpp, std::optional<double> frequency) {
    Measurements m;
    m.values[static_cast<int>(Measure::PeakToPeak)] = vpp;
    m.values[static_cast<int>(Measure::Frequency)] = frequency;
    return m;
}

TEST(MeasurementLog, IsoTimeWithMilliseconds) {
    EXPECT_EQ(IsoTimeMs(0), "1970-01-01T00:00:00.000Z");
    EXPECT_EQ(IsoTimeMs(1797500712345), "2026-12-17T09:45:12.345Z");
    EXPECT_EQ(IsoTimeMs(-1), "1969-12-31T23:59:59.999Z");
}

TEST(MeasurementLog, HeaderAndLinesReachTheFileWithinHalfASecond) {
    test::TempDir dir;
    const std::string path = dir / "log.csv";
    MeasurementLog log;
    ASSERT_EQ(
        log.Open(path,
                 {{0, Measure::PeakToPeak}, {0, Measure::Frequency}, {1, Measure::PeakToPeak}}),
        "");
    const std::string header = "time,A Peak-to-peak (V),A Frequency (Hz),B Peak-to-peak (V)\n";
    EXPECT_EQ(Contents(path), header);

    const Measurements a = Values(0.625, 1000.0);
    const Measurements b = Values(0.5, std::nullopt);
    ASSERT_TRUE(log.Append(1797500712345, {&a, &b}, 10000));
    // A channel not measured (hidden) leaves its fields empty, as no value does.
    ASSERT_TRUE(log.Append(1797500712400, {&a, nullptr}, 10100));
    EXPECT_EQ(Contents(path), header) << "lines wait in memory for a moment";
    ASSERT_TRUE(log.Tick(10499));
    EXPECT_EQ(Contents(path), header);
    ASSERT_TRUE(log.Tick(10500));
    EXPECT_EQ(Contents(path), header + "2026-12-17T09:45:12.345Z,0.625,1000,0.5\n"
                                       "2026-12-17T09:45:12.400Z,0.625,1000,\n");
    ASSERT_TRUE(log.Append(1797500713000, {&b, &b}, 20000));
    ASSERT_TRUE(log.Close());
    EXPECT_EQ(Contents(path).substr(Contents(path).rfind("2026")),
              "2026-12-17T09:45:13.000Z,0.5,,0.5\n");
}

// The file may grow no further than a few lines (as on a full disk): the first write past that
// fails, is told once, and the log stops.
TEST(MeasurementLog, FailedWriteIsToldOnceAndStopsTheLog) {
    test::TempDir dir;
    const std::string path = dir / "log.csv";
    MeasurementLog log;
    ASSERT_EQ(log.Open(path, {{0, Measure::PeakToPeak}}), "");
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 200;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const Measurements m = Values(1, 1);
    int failures = 0;
    for (int64_t t = 0; t < 20000; t += 100) {
        if (!log.Append(t, {&m, &m}, t)) {
            ++failures;
        }
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(failures, 1);
    EXPECT_FALSE(log.IsOpen());
    EXPECT_NE(log.Error().find(path), std::string::npos) << log.Error();
    EXPECT_TRUE(log.Close());
    // What was written before the failure stays, up to the limit.
    EXPECT_LE(Contents(path).size(), 200u);
    EXPECT_EQ(Contents(path).rfind("time,", 0), 0u);
}

TEST(MeasurementLog, MissingDirectoryIsReported) {
    MeasurementLog log;
    const std::string error = log.Open("/nonexistent-dir/log.csv", {{0, Measure::Mean}});
    EXPECT_NE(error.find("/nonexistent-dir/log.csv"), std::string::npos);
    EXPECT_FALSE(log.IsOpen());
}

} // namespace
} // namespace k740
