// Writer of one roll-mode recording file.
#include "files/in_out_file.h"

#include "files/file_messages.h"
#include "files/roll_format.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace k740 {

void EncodeRollSamples(const uint8_t* samples, size_t n, std::vector<uint8_t>& out) {
    out.clear();
    out.reserve(2 * n);
    for (size_t i = 0; i < n; ++i) {
        const uint8_t s = samples[i];
        if (s == kRollRecordStart) {
            out.push_back(kRollEscape);
            out.push_back(kRollEscapedFF);
        } else if (s == kRollEscape) {
            out.push_back(kRollEscape);
            out.push_back(kRollEscapedFE);
        } else {
            out.push_back(s);
        }
    }
}

TInOutFile::~TInOutFile() {
    Close();
}

bool TInOutFile::Create(const std::string& name) {
    Close();
    errorReported_ = false;
    records_ = 0;
    end_ = 0;
    handle_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (handle_ < 0) {
        ShowFileMessage(kTextRecordingCreateFailed, kCaptionRecordingCreateFailed);
        return false;
    }
    uint8_t count[4] = {};
    return AppendBytes(count, sizeof count);
}

void TInOutFile::Close() {
    if (handle_ >= 0) {
        ::close(handle_);
        handle_ = -1;
    }
}

bool TInOutFile::AppendSamples(const uint8_t* samples, size_t n) {
    EncodeRollSamples(samples, n, encoded_);
    return AppendBytes(encoded_.data(), encoded_.size());
}

bool TInOutFile::AppendRecord(uint16_t type, uint32_t value) {
    const uint32_t offset = records_ == 0 ? 0 : static_cast<uint32_t>(end_);
    const RollRecordBytes record = EncodeRollRecord(type, offset, value);
    if (!AppendBytes(record.data(), record.size())) {
        return false;
    }
    // The record must be on disk before the count that announces it, or a power loss could
    // leave a count larger than the records in the body.
    ::fdatasync(handle_);
    uint8_t count[4];
    PutU32(count, records_ + 1);
    if (!WriteAt(0, count, sizeof count)) {
        ReportWriteError();
        return false;
    }
    ++records_;
    return true;
}

bool TInOutFile::AppendBytes(const uint8_t* bytes, size_t n) {
    if (handle_ < 0) {
        ReportWriteError();
        return false;
    }
    if (!WriteAt(end_, bytes, n)) {
        // Cut off whatever part of the piece reached the file: the next append starts cleanly
        // at the old end, and a reader never sees a record or escape cut in the middle.
        // Should cutting fail too, the next append overwrites the torn piece at the same offset.
        [[maybe_unused]] const int cut = ::ftruncate(handle_, static_cast<off_t>(end_));
        ReportWriteError();
        return false;
    }
    end_ += n;
    return true;
}

bool TInOutFile::WriteAt(uint64_t offset, const uint8_t* bytes, size_t n) {
    if (handle_ < 0) {
        return false;
    }
    while (n > 0) {
        const ssize_t done = ::pwrite(handle_, bytes, n, static_cast<off_t>(offset));
        if (done < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (done == 0) {
            return false;
        }
        bytes += done;
        offset += static_cast<uint64_t>(done);
        n -= static_cast<size_t>(done);
    }
    return true;
}

void TInOutFile::ReportWriteError() {
    if (!errorReported_) {
        errorReported_ = true;
        ShowFileMessage(kTextRecordingWriteFailed, kCaptionRecordingWriteFailed);
    }
}

} // namespace k740
