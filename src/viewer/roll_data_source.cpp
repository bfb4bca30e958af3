// The viewer's source of one recording file: indexing, the sample window and time conversion.
#include "viewer/roll_data_source.h"

#include "files/roll_format.h"
#include "viewer/roll_decoder.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace k740 {

namespace {

constexpr uint64_t kReservedMemory = 4194304;
constexpr uint64_t kMinimumWindow = 1048576;
constexpr uint64_t kPaceEvery = 1000;

uint64_t MemoryBudget(bool useHalfMemory) {
    const long pages = ::sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    uint64_t available = pages > 0 && pageSize > 0
                             ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize)
                             : 0;
    if (useHalfMemory) {
        available /= 2;
    }
    return available > kReservedMemory ? available - kReservedMemory : 0;
}

} // namespace

TRollDataSource::~TRollDataSource() {
    Close();
}

void TRollDataSource::Close() {
    if (handle_ >= 0) {
        ::close(handle_);
        handle_ = -1;
    }
    open_ = false;
    window_.reset();
    windowLength_ = 0;
    windowStart_ = 0;
    index_ = RollIndex{};
    changes_.clear();
    sampleCount_ = 0;
    segment_ = OriginSegment{};
}

int64_t TRollDataSource::CurrentSize() const {
    struct stat st {};
    if (handle_ < 0 || ::fstat(handle_, &st) != 0) {
        return 0;
    }
    return st.st_size;
}

void TRollDataSource::MeasureGrowth() {
    if (handle_ >= 0) {
        pacer_.MeasureGrowth([this] { return CurrentSize(); });
    }
}

bool TRollDataSource::Open(const std::string& fileName, bool useHalfMemory, bool measureGrowth) {
    Close();
    const uint64_t budget = MemoryBudget(useHalfMemory);
    handle_ = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (handle_ < 0) {
        return false;
    }
    if (measureGrowth) {
        MeasureGrowth();
    }
    fileName_ = fileName;
    fileSize_ = static_cast<uint64_t>(CurrentSize());
    // The record count at offset 0 is not needed: the body itself says what is there.
    uint64_t capacity = std::max(budget, kMinimumWindow);
    if (windowLimit_ > 0) {
        capacity = std::min(capacity, windowLimit_);
    }
    if (!Scan(capacity)) {
        Close();
        return false;
    }
    sampleCount_ = index_.sampleCount;
    BuildTimeBaseChanges();
    open_ = true;
    SetOrigin(0);
    return true;
}

bool TRollDataSource::Scan(uint64_t windowCapacity) {
    RollIndexer indexer(kRollHeaderSize);
    uint64_t offset = kRollHeaderSize;
    const uint64_t body = fileSize_ > offset ? fileSize_ - offset : 0;
    // There are never more samples than body bytes, so this is the window at sample 0. Its
    // pages are touched only as samples arrive.
    const uint64_t capacity = std::min(windowCapacity, body);
    window_.reset(new uint8_t[std::max<uint64_t>(capacity, 1)]);
    RollDecoder decoder(0, window_.get(), capacity);
    const auto size = [this] { return CurrentSize(); };
    while (offset < fileSize_) {
        const size_t piece = static_cast<size_t>(std::min<uint64_t>(16384, fileSize_ - offset));
        size_t got = 0;
        if (!ReadAt(offset, readBuffer_.data(), piece, got) || got < piece) {
            return false;
        }
        indexer.Feed(readBuffer_.data(), got);
        if (decoder.Remaining() > 0) {
            decoder.Feed(readBuffer_.data(), got);
        }
        const uint64_t next = offset + got;
        for (uint64_t mark = (offset / kPaceEvery + 1) * kPaceEvery; mark <= next;
             mark += kPaceEvery) {
            pacer_.Step(size);
            if (ProgressHandle) {
                ProgressHandle(static_cast<int64_t>(fileSize_), static_cast<int64_t>(mark));
            }
        }
        offset = next;
    }
    index_ = indexer.Finish();
    windowStart_ = 0;
    windowLength_ = std::min(index_.sampleCount, capacity);
    return true;
}

bool TRollDataSource::ReadAt(uint64_t offset, uint8_t* buffer, size_t n, size_t& got) {
    got = 0;
    while (got < n) {
        const ssize_t r = ::pread(handle_, buffer + got, n - got, static_cast<off_t>(offset + got));
        if (r < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (r == 0) {
            break;
        }
        got += static_cast<size_t>(r);
    }
    return true;
}

bool TRollDataSource::LoadWindow(uint64_t start) {
    const uint64_t length = windowLength_;
    start = sampleCount_ <= length ? 0 : std::min(start, sampleCount_ - length);
    windowStart_ = start;
    RollDecoder decoder(start % kRollBlockSamples, window_.get(), length);
    uint64_t offset = index_.blocks[start / kRollBlockSamples];
    const auto size = [this] { return CurrentSize(); };
    bool complete = true;
    while (decoder.Remaining() > 0) {
        const size_t piece = static_cast<size_t>(std::min<uint64_t>(16384, decoder.Remaining()));
        size_t got = 0;
        if (!ReadAt(offset, readBuffer_.data(), piece, got) || got == 0) {
            complete = false;
            break;
        }
        const uint64_t before = decoder.Produced();
        decoder.Feed(readBuffer_.data(), got);
        offset += got;
        if (decoder.Produced() / kPaceEvery != before / kPaceEvery) {
            pacer_.Step(size);
        }
    }
    if (!complete) {
        // The file lost its tail since it was indexed (a new recording under the same name):
        // what could not be read shows as 0 until the next reload.
        const uint64_t produced = decoder.Produced();
        const uint64_t skip = start % kRollBlockSamples;
        const uint64_t valid = produced > skip ? produced - skip : 0;
        std::fill(window_.get() + std::min(valid, length), window_.get() + length, 0);
    }
    return complete;
}

uint8_t TRollDataSource::Sample(uint64_t index) {
    if (index >= sampleCount_ || windowLength_ == 0) {
        return 0;
    }
    if (index < windowStart_ || index - windowStart_ >= windowLength_) {
        const uint64_t half = windowLength_ / 2;
        LoadWindow(index >= half ? index - half : 0);
    }
    return window_.get()[index - windowStart_];
}

void TRollDataSource::CutSampleCount(uint64_t n) {
    if (n >= sampleCount_) {
        return;
    }
    sampleCount_ = n;
    windowLength_ = std::min(windowLength_, n);
    if (windowStart_ + windowLength_ > n) {
        LoadWindow(windowStart_);
    }
}

bool TRollDataSource::ReloadIfGrown() {
    if (!open_ || static_cast<uint64_t>(CurrentSize()) == fileSize_) {
        return false;
    }
    const std::string name = fileName_;
    Open(name, false, false);
    return true;
}

void TRollDataSource::BuildTimeBaseChanges() {
    changes_.assign(1, TimeBaseChange{0, 0, kDefaultSamplePeriod});
    for (const RollRecord& r : index_.records) {
        if (r.type != RollMarkTimeBase) {
            continue;
        }
        const TimeBaseChange& last = changes_.back();
        const int64_t start = static_cast<int64_t>(r.sampleIndex);
        changes_.push_back(TimeBaseChange{start, last.time + (start - last.start) * last.period,
                                          SamplePeriodMicroseconds(r.value)});
    }
}

const TRollDataSource::TimeBaseChange& TRollDataSource::ChangeAt(int64_t sampleIndex) const {
    // The last change standing at or before the sample; several at one index: the last wins.
    const auto after =
        std::upper_bound(changes_.begin() + 1, changes_.end(), sampleIndex,
                         [](int64_t index, const TimeBaseChange& c) { return index < c.start; });
    return *(after - 1);
}

int64_t TRollDataSource::TimeOfMicroseconds(int64_t sampleIndex) const {
    if (changes_.empty()) {
        return sampleIndex * kDefaultSamplePeriod - origin_;
    }
    const TimeBaseChange& c = ChangeAt(sampleIndex);
    return c.time + (sampleIndex - c.start) * c.period - origin_;
}

RollTime TRollDataSource::TimeOf(int64_t sampleIndex) const {
    return RollTime::FromMicroseconds(TimeOfMicroseconds(sampleIndex));
}

int64_t TRollDataSource::IndexOfMicroseconds(int64_t us) const {
    const int64_t t = us + origin_;
    if (changes_.empty()) {
        return t / kDefaultSamplePeriod;
    }
    // The walk over the time-base changes stops at the first one that starts later than t.
    const auto after =
        std::upper_bound(changes_.begin() + 1, changes_.end(), t,
                         [](int64_t time, const TimeBaseChange& c) { return time < c.time; });
    const TimeBaseChange& c = *(after - 1);
    return c.period == 0 ? c.start : c.start + (t - c.time) / c.period;
}

int64_t TRollDataSource::IndexOf(const RollTime& time) const {
    return IndexOfMicroseconds(time.ToMicroseconds());
}

void TRollDataSource::SetOrigin(int64_t us) {
    origin_ = 0;
    const int64_t originIndex = IndexOfMicroseconds(us);
    origin_ = us;
    segment_ = OriginSegment{0, static_cast<int64_t>(sampleCount_) - 1};
    // A gap or time-base record at p stands between samples p - 1 and p.
    for (const RollRecord& r : index_.records) {
        if (r.type != RollMarkGap && r.type != RollMarkTimeBase) {
            continue;
        }
        const int64_t p = static_cast<int64_t>(r.sampleIndex);
        if (p <= originIndex) {
            segment_.first = p;
        } else {
            segment_.last = p - 1;
            break;
        }
    }
}

} // namespace k740
