// The measurement log: a CSV file with one line per record (ISO 8601 time in milliseconds, then
// the chosen values), written through a buffer that reaches the disk at least once a second, so
// that a killed program loses at most the last second and memory stays flat however long it runs.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/measurement_engine.h"
#include "platform/clock.h"

namespace k740 {

struct LogColumn {
    int channel; // 0 = A, 1 = B
    Measure measure;
};

class MeasurementLog {
public:
    // Lines wait in memory at most this long (the window's timer ticks more often).
    static constexpr int64_t kFlushAfterMs = 500;

    MeasurementLog() = default;
    ~MeasurementLog();
    MeasurementLog(const MeasurementLog&) = delete;
    MeasurementLog& operator=(const MeasurementLog&) = delete;

    // Creates (or empties) the file and writes the header: "time" and, per column, the channel
    // letter, the measurement's name and its unit. "" on success, else what went wrong.
    std::string Open(const std::string& path, std::vector<LogColumn> columns);
    // One line: the time and each column's value, empty for no value or a channel not measured
    // (nullptr). False when the line, or what waited before it, could not be written: the log
    // is then closed, and later calls do nothing and return true, so a failure is told once.
    bool Append(int64_t unixMs, const std::array<const Measurements*, 2>& channels, int64_t nowMs);
    // Writes what waits when it is due; false on a failed write as for Append.
    bool Tick(int64_t nowMs);
    // Writes what waits and closes; false when that write failed.
    bool Close();

    bool IsOpen() const { return fd_ >= 0; }
    const std::string& Path() const { return path_; }
    const std::string& Error() const { return error_; }

private:
    bool Flush();
    bool Fail();

    int fd_ = -1;
    std::string path_;
    std::string error_;
    std::vector<LogColumn> columns_;
    std::string pending_;
    int64_t oldestPendingMs_ = 0;
};

} // namespace k740
