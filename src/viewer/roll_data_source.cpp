// The viewer's source of one recording file: indexing, the sample window and time conversion.
#include "viewer/roll_data_source.h"

#include "files/roll_format.h"
#include "viewer/roll_decoder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace k740 {

namespace {

// 4 MiB of free memory is always left over. The window gets at least 1 MiB, even when the budget
// is smaller.
constexpr uint64_t kReservedMemory = 4194304;
constexpr uint64_t kMinimumWindow = 1048576;
constexpr uint64_t kPaceEvery = 1000;

// The budget is free physical memory, halved on request, minus the reserve. It is 0 when sysconf
// fails or too little is free. For example, 1 GiB free with halving gives 512 MiB - 4 MiB.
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

// Close returns the object to the state that Open starts from. fileName_, fileId_ and fileSize_
// keep their last values, and open_ false is what stops ReloadIfGrown.
void TRollDataSource::Close() {
    if (handle_ >= 0) {
        ::close(handle_);
        handle_ = -1;
    }
    open_ = false;
    window_ = SampleMemory();
    decoded_.clear();
    windowLength_ = 0;
    windowStart_ = 0;
    windowAllocated_ = 0;
    indexer_ = RollIndexer(kRollHeaderSize, summaries_);
    changes_.clear();
    sampleCount_ = 0;
    segment_ = OriginSegment{};
}

// It gives 0 without a descriptor or when fstat fails. The pacer reads the size of the open file
// through this.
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

void TRollDataSource::RemeasureGrowth() {
    if (handle_ >= 0) {
        pacer_.Remeasure([this] { return CurrentSize(); });
    }
}

void TRollDataSource::Pace() {
    pacer_.Step([this] { return CurrentSize(); });
}

// Open closes first, so a failure at any step leaves a closed source, never a half-open one.
bool TRollDataSource::Open(const std::string& fileName, bool useHalfMemory, bool measureGrowth) {
    Close();
    const uint64_t budget = MemoryBudget(useHalfMemory);
    handle_ = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (handle_ < 0) {
        return false;
    }
    if (measureGrowth && growthMeasured_) {
        MeasureGrowth();
    }
    fileName_ = fileName;
    struct stat st {};
    if (::fstat(handle_, &st) != 0) {
        Close();
        return false;
    }
    fileId_[0] = static_cast<uint64_t>(st.st_dev);
    fileId_[1] = static_cast<uint64_t>(st.st_ino);
    fileSize_ = static_cast<uint64_t>(st.st_size);
    // The whole file is read front to back once: let the kernel read further ahead.
    ::posix_fadvise(handle_, 0, 0, POSIX_FADV_SEQUENTIAL);
    // The record count at offset 0 is not needed: the body itself says what is there.
    windowCapacity_ = std::max(budget, kMinimumWindow);
    if (windowLimit_ > 0) {
        windowCapacity_ = std::min(windowCapacity_, windowLimit_);
    }
    // There are never more samples than body bytes, so this is the window at sample 0. Its
    // pages are touched only as its chunks are decoded.
    const uint64_t body = fileSize_ > kRollHeaderSize ? fileSize_ - kRollHeaderSize : 0;
    windowAllocated_ = std::min(windowCapacity_, body);
    // The allocation is held at one byte or more, so an empty body still has a valid window.
    window_ = SampleMemory(std::max<uint64_t>(windowAllocated_, 1));
    indexer_.Reserve(body);
    // The whole body is indexed before anything else. The sample count comes from it, and the
    // window depends on that count.
    if (!Scan(kRollHeaderSize, fileSize_)) {
        Close();
        return false;
    }
    sampleCount_ = indexer_.Finish().sampleCount;
    windowLength_ = std::min(sampleCount_, windowAllocated_);
    LoadWindow(0);
    // The time-base changes must exist before SetOrigin, because SetOrigin converts time through
    // them.
    BuildTimeBaseChanges();
    open_ = true;
    SetOrigin(0);
    return true;
}

// The byte range [from, to) is fed to the indexer in pieces of up to kLongReadPiece. A short read
// means the file ended early and fails the scan. Pace and progress run once per multiple of 1000
// bytes crossed. For example, offset 2500 with 2500 bytes read crosses 3000, 4000 and 5000.
bool TRollDataSource::Scan(uint64_t from, uint64_t to) {
    uint64_t offset = from;
    const auto size = [this] { return CurrentSize(); };
    while (offset < to) {
        const size_t piece = static_cast<size_t>(std::min<uint64_t>(kLongReadPiece, to - offset));
        size_t got = 0;
        if (!ReadAt(offset, readBuffer_.data(), piece, got) || got < piece) {
            return false;
        }
        indexer_.Feed(readBuffer_.data(), got);
        const uint64_t next = offset + got;
        for (uint64_t mark = (offset / kPaceEvery + 1) * kPaceEvery; mark <= next;
             mark += kPaceEvery) {
            pacer_.Step(size);
            if (ProgressHandle) {
                ProgressHandle(static_cast<int64_t>(to), static_cast<int64_t>(mark));
            }
        }
        offset = next;
    }
    return true;
}

// pread is retried until n bytes arrive or the file ends, and EINTR is retried too. End of file is
// not an error: it returns true with got < n, so callers must compare `got`.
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

void TRollDataSource::LoadWindow(uint64_t start) {
    const uint64_t length = windowLength_;
    // The start is clamped so the window ends at or before the last sample. For example, 10M
    // samples with a 4M window asked to start at 8M start at 6M. Every piece is then marked stale.
    windowStart_ = sampleCount_ <= length ? 0 : std::min(start, sampleCount_ - length);
    ForgetFrom(0);
}

void TRollDataSource::ForgetFrom(uint64_t from) {
    // decoded_ holds one flag per kWindowPiece samples, rounded up. The piece containing `from` is
    // cleared as well, so a piece that is only partly valid is decoded again.
    decoded_.resize((windowLength_ + kWindowPiece - 1) / kWindowPiece);
    const uint64_t piece = std::min<uint64_t>(from / kWindowPiece, decoded_.size());
    std::fill(decoded_.begin() + static_cast<ptrdiff_t>(piece), decoded_.end(), false);
}

std::pair<size_t, size_t> TRollDataSource::Pieces(uint64_t from, uint64_t to) {
    // Pieces returns the half-open range of pieces covering [from, to). The first piece is rounded
    // down and the end rounded up, so any partly covered piece is included.
    return {static_cast<size_t>(from / kWindowPiece),
            static_cast<size_t>((to + kWindowPiece - 1) / kWindowPiece)};
}

bool TRollDataSource::WindowDecoded(uint64_t from, uint64_t to) const {
    const auto [first, end] = Pieces(from, to);
    // The result is true only if no covering piece is still false. An empty range counts as
    // decoded.
    return std::find(decoded_.begin() + static_cast<ptrdiff_t>(first),
                     decoded_.begin() + static_cast<ptrdiff_t>(end),
                     false) == decoded_.begin() + static_cast<ptrdiff_t>(end);
}

void TRollDataSource::DecodeWindow(uint64_t from, uint64_t to, uint64_t unit) {
    // Decoding works in `unit`-aligned stretches of window offsets, clipped at the window length.
    // A stretch whose pieces are all decoded is skipped.
    for (uint64_t first = from / unit * unit; first < to; first += unit) {
        const uint64_t end = std::min(first + unit, windowLength_);
        if (WindowDecoded(first, end)) {
            continue;
        }
        // A file that lost its tail since it was indexed (a new recording under the same name)
        // leaves 0 for what could not be read, until the next reload.
        window_.Prepare(first, end - first);
        // Window offsets become file sample indexes through windowStart_. The pieces are marked
        // decoded even when decoding stopped early and left zeros.
        DecodeFromFile(windowStart_ + first, end - first, window_.get() + first, true);
        const auto [piece, pieceEnd] = Pieces(first, end);
        std::fill(decoded_.begin() + static_cast<ptrdiff_t>(piece),
                  decoded_.begin() + static_cast<ptrdiff_t>(pieceEnd), true);
    }
}

bool TRollDataSource::DecodeFromFile(uint64_t first, uint64_t n, uint8_t* out, bool pace) {
    const RollIndex& index = Index();
    const uint64_t j = first / RollPyramid::kBaseSamples;
    const uint64_t block = first / kRollBlockSamples;
    // Decoding starts at the block holding `first`. When the index knows where `first`'s base
    // block starts within it, decoding jumps there and skips only within that base block, so fewer
    // samples are decoded and thrown away.
    uint64_t offset = index.blocks[block];
    uint64_t skip = first % kRollBlockSamples;
    if (j < index.starts.size() && index.starts[j] != UINT32_MAX) {
        offset += index.starts[j];
        skip = first % RollPyramid::kBaseSamples;
    }
    RollDecoder decoder(skip, out, n);
    const auto size = [this] { return CurrentSize(); };
    while (decoder.Remaining() > 0) {
        // Plain samples take one byte each, so this rarely reads more than needed.
        const size_t piece =
            static_cast<size_t>(std::min<uint64_t>(kLongReadPiece, decoder.Remaining() + 16));
        size_t got = 0;
        // A read error or end of file ends decoding. Everything after the `valid` samples decoded
        // past the skip is set to 0, and false is returned.
        if (!ReadAt(offset, readBuffer_.data(), piece, got) || got == 0) {
            const uint64_t produced = decoder.Produced();
            const uint64_t valid = produced > skip ? produced - skip : 0;
            std::fill(out + std::min(valid, n), out + n, 0);
            return false;
        }
        const uint64_t before = decoder.Produced();
        decoder.Feed(readBuffer_.data(), got);
        offset += got;
        if (pace) {
            // The pacer steps once for each multiple of 1000 samples that this feed carried the
            // decoder past.
            for (uint64_t k = before / kPaceEvery; k < decoder.Produced() / kPaceEvery; ++k) {
                pacer_.Step(size);
            }
        }
    }
    return true;
}

bool TRollDataSource::ReadSamples(uint64_t first, uint64_t n, uint8_t* out, WindowFill fill) {
    // A zero-length read only reports whether `first` lies inside the recording.
    if (n == 0) {
        return first < sampleCount_;
    }
    // For a read that runs past the end, everything is zeroed first and then the part inside the
    // recording is read. For example, 100 samples with first 90 and n 20 fill 90..99, leave 10
    // zeros and return false.
    if (first >= sampleCount_ || n > sampleCount_ - first) {
        // Past the end reads as 0.
        std::fill(out, out + n, 0);
        if (first < sampleCount_) {
            ReadSamples(first, sampleCount_ - first, out, fill);
        }
        return false;
    }
    if (first >= windowStart_ && first + n <= windowStart_ + windowLength_) {
        const uint64_t from = first - windowStart_;
        if (fill == WindowFill::Fill) {
            // Reads smaller than a piece decode a piece; larger ones decode whole chunks. With
            // Pass, only what is already decoded is copied, and anything else falls back to
            // decoding from the file without touching the window.
            DecodeWindow(from, from + n, n < kWindowPiece ? kWindowPiece : kWindowChunk);
        }
        if (WindowDecoded(from, from + n)) {
            std::memcpy(out, window_.get() + from, n);
            return true;
        }
    }
    return DecodeFromFile(first, n, out, false);
}

uint8_t TRollDataSource::Sample(uint64_t index) {
    if (index >= sampleCount_ || windowLength_ == 0) {
        return 0;
    }
    // A sample outside the window moves the window so the sample sits near its middle, clamped at
    // both ends. All decoded pieces are then discarded.
    if (index < windowStart_ || index - windowStart_ >= windowLength_) {
        const uint64_t half = windowLength_ / 2;
        LoadWindow(index >= half ? index - half : 0);
    }
    const uint64_t at = index - windowStart_;
    if (!decoded_[at / kWindowPiece]) {
        DecodeWindow(at, at + 1, kWindowChunk);
    }
    return window_.get()[at];
}

void TRollDataSource::CutSampleCount(uint64_t n) {
    // The sample count can only shrink. If the window now reaches past the new end, LoadWindow
    // re-clamps its start and marks it stale.
    if (n >= sampleCount_) {
        return;
    }
    sampleCount_ = n;
    windowLength_ = std::min(windowLength_, n);
    if (windowStart_ + windowLength_ > n) {
        LoadWindow(windowStart_);
    }
}

bool TRollDataSource::Extend(uint64_t newSize) {
    const uint64_t oldCount = Index().sampleCount;
    // A file first seen before its header was whole grows by its body only.
    if (!Scan(std::max(fileSize_, kRollHeaderSize), newSize)) {
        return false;
    }
    fileSize_ = newSize;
    sampleCount_ = indexer_.Finish().sampleCount;
    BuildTimeBaseChanges();
    // A window that held the whole recording so far takes in the new samples as well.
    const uint64_t want = std::min(sampleCount_, windowCapacity_);
    if (windowStart_ == 0 && windowLength_ == std::min(oldCount, windowCapacity_) &&
        want > windowLength_) {
        // The piece that held the last samples so far is decoded again with the new ones.
        uint64_t keep = windowLength_;
        if (want > windowAllocated_) {
            // The new allocation at least doubles but never passes the capacity. For example, 1
            // MiB allocated, 1.5 MiB wanted and an 8 MiB cap give 2 MiB. New memory holds nothing
            // decoded, so keep becomes 0.
            const uint64_t grown = std::min(windowCapacity_, std::max(want, windowAllocated_ * 2));
            window_ = SampleMemory(grown);
            windowAllocated_ = grown;
            keep = 0;
        }
        windowLength_ = want;
        ForgetFrom(keep);
    }
    // The origin's segment is rebuilt from the new sample count and records.
    SetOrigin(origin_);
    return true;
}

bool TRollDataSource::ReloadIfGrown() {
    if (!open_) {
        return false;
    }
    struct stat st {};
    if (::stat(fileName_.c_str(), &st) != 0) {
        return false;
    }
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    // An unchanged size and inode mean nothing to do, and false is returned. Any other case
    // returns true, whether the file was extended or reopened.
    if (size == fileSize_ && static_cast<uint64_t>(st.st_ino) == fileId_[1]) {
        return false;
    }
    const bool sameFile = static_cast<uint64_t>(st.st_dev) == fileId_[0] &&
                          static_cast<uint64_t>(st.st_ino) == fileId_[1];
    // Another file under the name, a file that shrank, or an extension that failed leads to a full
    // reopen. The reopen uses the half-memory and growth-measuring flags as false.
    if (!sameFile || size < fileSize_ || !Extend(size)) {
        const std::string name = fileName_;
        Open(name, false, false);
    }
    return true;
}

void TRollDataSource::BuildTimeBaseChanges() {
    // The first change is always sample 0 at time 0 with the default period. Each time-base record
    // adds a change whose start time runs on from the previous one. For example, a record at
    // sample 1000 starts at 1000 × the default period.
    changes_.assign(1, TimeBaseChange{0, 0, kDefaultSamplePeriod});
    for (const RollRecord& r : Index().records) {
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
    // changes_ is empty only while the source is not open.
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
    // A period of 0 would divide by zero, so every time inside such a change maps to its start
    // sample.
    return c.period == 0 ? c.start : c.start + (t - c.time) / c.period;
}

int64_t TRollDataSource::IndexOf(const RollTime& time) const {
    return IndexOfMicroseconds(time.ToMicroseconds());
}

void TRollDataSource::SetOrigin(int64_t us) {
    // origin_ is zeroed first so that `us` is converted as an absolute time. Only then is it
    // stored as the new origin.
    origin_ = 0;
    const int64_t originIndex = IndexOfMicroseconds(us);
    origin_ = us;
    segment_ = OriginSegment{0, static_cast<int64_t>(sampleCount_) - 1};
    // A gap or time-base record at p stands between samples p - 1 and p.
    for (const RollRecord& r : Index().records) {
        if (r.type != RollMarkGap && r.type != RollMarkTimeBase) {
            continue;
        }
        const int64_t p = static_cast<int64_t>(r.sampleIndex);
        // The segment is the stretch of samples between the nearest gap or time-base records
        // around the origin. For example, records at 100 and 500 with the origin at sample 300
        // give 100..499. A record exactly at the origin starts the segment.
        if (p <= originIndex) {
            segment_.first = p;
        } else {
            segment_.last = p - 1;
            break;
        }
    }
}

} // namespace k740
