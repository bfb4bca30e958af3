// Writing the measurement log: lines gather in one reused buffer and go to the file with
// write(2) when half a second has passed, so the kernel holds them even if the program is killed.
#include "analysis/measurement_log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "analysis/measurement_table.h"
#include "platform/socket_io.h"

namespace k740 {

namespace {

// A buffer that reaches 64 KiB is written at once by Append, without waiting for the half-second.
constexpr size_t kFlushBytes = 64 * 1024;

// Reads errno, so it must run right after the failed open or write and before any other call can
// change errno.
std::string SystemError(const std::string& path) {
    return path + ": " + std::strerror(errno);
}

} // namespace

MeasurementLog::~MeasurementLog() {
    Close();
}

std::string MeasurementLog::Open(const std::string& path, std::vector<LogColumn> columns) {
    Close();
    error_.clear();
    // Any earlier file is flushed and closed first; O_TRUNC empties an existing file, so each Open
    // starts a new log.
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        return SystemError(path);
    }
    path_ = path;
    columns_ = std::move(columns);
    pending_ = "time";
    for (const LogColumn& c : columns_) {
        const MeasureInfo& info = InfoOf(c.measure);
        pending_ += c.channel == 0 ? ",A " : ",B ";
        pending_ += info.name;
        pending_ += " (";
        pending_ += UnitSymbol(info.unit);
        pending_ += ')';
    }
    pending_ += '\n';
    // If the header cannot be written, Fail has already closed the descriptor and stored the
    // message in error_.
    if (!Flush()) {
        const std::string error = error_;
        Close();
        return error;
    }
    return {};
}

bool MeasurementLog::Append(int64_t unixMs, const std::array<const Measurements*, 2>& channels,
                            int64_t nowMs) {
    if (!IsOpen()) {
        return true;
    }
    // Set only when the buffer was empty, so Tick measures the age of the oldest waiting line, not
    // the newest.
    if (pending_.empty()) {
        oldestPendingMs_ = nowMs;
    }
    pending_ += IsoTimeMs(unixMs);
    for (const LogColumn& c : columns_) {
        pending_ += ',';
        // The channel must be 0 or 1, because it indexes the two-element array directly.
        const Measurements* m = channels[static_cast<size_t>(c.channel)];
        if (m != nullptr) {
            // A missing value leaves the field empty, for example "...,1.5,,2e-06".
            if (const std::optional<double>& v = m->Value(c.measure)) {
                char text[32];
                // %.7g keeps seven significant digits, so 0.000123456789 is written as
                // 0.0001234568.
                std::snprintf(text, sizeof text, "%.7g", *v);
                pending_ += text;
            }
        }
    }
    pending_ += '\n';
    if (pending_.size() >= kFlushBytes) {
        return Flush();
    }
    return Tick(nowMs);
}

bool MeasurementLog::Tick(int64_t nowMs) {
    // The write is skipped until the first waiting line is at least kFlushAfterMs old.
    if (!IsOpen() || pending_.empty() || nowMs - oldestPendingMs_ < kFlushAfterMs) {
        return true;
    }
    return Flush();
}

bool MeasurementLog::Close() {
    if (!IsOpen()) {
        return true;
    }
    const bool written = Flush();
    // A failed Flush has already closed the descriptor and set it to -1, so it must not be closed
    // twice.
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    pending_.clear();
    return written;
}

bool MeasurementLog::Flush() {
    if (!WriteAll(fd_, pending_.data(), pending_.size())) {
        return Fail();
    }
    // clear() keeps the buffer's capacity: no allocation per line however long the log runs.
    pending_.clear();
    return true;
}

// The waiting lines are dropped, and IsOpen turns false, so later Append and Tick calls return
// true without writing.
bool MeasurementLog::Fail() {
    error_ = SystemError(path_);
    ::close(fd_);
    fd_ = -1;
    pending_.clear();
    return false;
}

} // namespace k740
