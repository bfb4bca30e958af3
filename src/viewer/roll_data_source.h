// TRollDataSource: opens one roll-mode recording file, indexes it once and serves samples,
// records, ranges and times to the viewer. The file may still be growing while it is read.
#pragma once
#include "viewer/roll_index.h"
#include "viewer/roll_pacer.h"
#include "viewer/roll_time.h"
#include "viewer/sample_memory.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace k740 {

// (Max, Progress) while a file is scanned.
using TProgressHandle = std::function<void(int64_t max, int64_t progress)>;

struct OriginSegment {
    int64_t first = 0;
    int64_t last = -1;
};

class TRollDataSource {
public:
    // The window is filled on demand, the first time a sample in it is asked for: opening a
    // recording only indexes it. Sample() and long reads decode a chunk of this many samples
    // at a time; reads shorter than a piece (a redraw's column edges) only the pieces they
    // touch: a piece costs about what the system call that reads it costs.
    static constexpr uint64_t kWindowChunk = 65536;
    static constexpr uint64_t kWindowPiece = 4096;

    TRollDataSource() = default;
    ~TRollDataSource();
    TRollDataSource(const TRollDataSource&) = delete;
    TRollDataSource& operator=(const TRollDataSource&) = delete;

    TProgressHandle ProgressHandle;

    bool Open(const std::string& fileName, bool useHalfMemory, bool measureGrowth);
    void Close();
    bool Ready() const { return open_ && enabled_; }
    bool IsOpen() const { return open_; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }

    // When open and the file's size changed since it was indexed, brings the index up to date
    // and returns true. A file that grew is extended from where the last indexing stopped; one
    // that shrank or was replaced by another file is opened again from scratch.
    bool ReloadIfGrown();

    const std::string& FileName() const { return fileName_; }
    uint64_t FileSizeAtOpen() const { return fileSize_; }

    uint64_t SampleCount() const { return sampleCount_; }
    // Shortens the recording as seen from here (both channels of a recording are cut to the
    // shorter); a larger n changes nothing.
    void CutSampleCount(uint64_t n);

    size_t RecordCount() const { return Index().records.size(); }
    const RollRecord& Record(size_t i) const { return Index().records[i]; }
    size_t RangeCount() const { return Index().ranges.size(); }
    const RollRangeEntry& RangeEntry(size_t i) const { return Index().ranges[i]; }
    const RollIndex& Index() const { return indexer_.Index(); }
    const RollPyramid& Pyramid() const { return Index().pyramid; }

    // The sample at index, from the window, reloading it to start at index - length / 2 when
    // the index lies outside. 0 past the last sample.
    uint8_t Sample(uint64_t index);
    // Whether a read fills the window with what it decodes.
    enum class WindowFill {
        Fill, // for samples read again soon (the edges of pixel columns)
        Pass, // for a single use: what the window holds decoded is copied, the rest is decoded
              // straight from the file, which costs far less than filling fresh window memory
    };
    // Samples [first, first + n) into out, from the window when they lie in it and otherwise
    // straight from the file without moving the window. False (and zeros) for what could not
    // be read.
    bool ReadSamples(uint64_t first, uint64_t n, uint8_t* out, WindowFill fill = WindowFill::Fill);

    RollTime TimeOf(int64_t sampleIndex) const;
    int64_t TimeOfMicroseconds(int64_t sampleIndex) const;
    int64_t IndexOf(const RollTime& time) const;
    int64_t IndexOfMicroseconds(int64_t us) const;

    void SetOrigin(int64_t us);
    int64_t Origin() const { return origin_; }
    OriginSegment Segment() const { return segment_; }

    // Caps the window at n samples instead of the memory budget (0: the budget rules).
    void SetWindowLimit(uint64_t n) { windowLimit_ = n; }
    // Whether the next Open builds the pyramid and the 256-sample starts (built by default).
    // Without them Pyramid() is empty: only for readers that take the samples in order.
    void SetSummaries(RollSummaries summaries) { summaries_ = summaries; }
    // Whether Open may measure the file's growth (a 100 ms wait) to pace the reading against a
    // recorder still writing it (it may by default). Without, reading is not paced.
    void SetGrowthMeasured(bool measured) { growthMeasured_ = measured; }
    uint64_t WindowStart() const { return windowStart_; }
    uint64_t WindowLength() const { return windowLength_; }

    RollPacer& Pacer() { return pacer_; }
    // One pacing step of a reader that walks the samples (every 1000 of them).
    void Pace();
    // The growth measurement of an open: takes the size, waits 100 ms, takes it again.
    void MeasureGrowth();
    // The viewer timer's measurement once a second: the growth since the last one, no waiting.
    void RemeasureGrowth();

private:
    struct TimeBaseChange {
        int64_t start;  // sample index
        int64_t time;   // microseconds from sample 0 to start
        int64_t period; // microseconds per sample from start on
    };

    // Indexes the body from `from` to `to`.
    bool Scan(uint64_t from, uint64_t to);
    bool Extend(uint64_t newSize);
    // Samples [first, first + n) decoded from the file; `pace` runs a pacing step every 1000.
    bool DecodeFromFile(uint64_t first, uint64_t n, uint8_t* out, bool pace);
    void BuildTimeBaseChanges();
    const TimeBaseChange& ChangeAt(int64_t sampleIndex) const;
    // Moves the window to start at `start`; its samples are decoded when asked for.
    void LoadWindow(uint64_t start);
    // Marks the window from the piece holding position `from` on as not yet decoded.
    void ForgetFrom(uint64_t from);
    // Decodes window positions [from, to) in units of `unit` samples (a multiple of the piece),
    // each unit that is not wholly decoded yet.
    void DecodeWindow(uint64_t from, uint64_t to, uint64_t unit);
    // The pieces [first, end) that hold window positions [from, to).
    static std::pair<size_t, size_t> Pieces(uint64_t from, uint64_t to);
    bool WindowDecoded(uint64_t from, uint64_t to) const;
    bool ReadAt(uint64_t offset, uint8_t* buffer, size_t n, size_t& got);
    int64_t CurrentSize() const;

    int handle_ = -1;
    std::string fileName_;
    uint64_t fileSize_ = 0;
    uint64_t sampleCount_ = 0;
    RollSummaries summaries_ = RollSummaries::Built;
    bool growthMeasured_ = true;
    RollIndexer indexer_{0};
    uint64_t fileId_[2] = {0, 0}; // device and inode, to tell a replaced file
    uint64_t windowCapacity_ = 0; // the most the window may hold
    uint64_t windowAllocated_ = 0;
    std::vector<TimeBaseChange> changes_;
    SampleMemory window_;
    uint64_t windowLength_ = 0;
    uint64_t windowStart_ = 0;
    uint64_t windowLimit_ = 0;
    std::vector<bool> decoded_; // per piece of the window
    // Whole files and windows are read in pieces this large: a sixteenth of the system calls of
    // 16 KiB pieces, with the kernel's read-ahead asked for more at a time.
    static constexpr uint64_t kLongReadPiece = 262144;
    std::vector<uint8_t> readBuffer_ = std::vector<uint8_t>(kLongReadPiece);
    int64_t origin_ = 0;
    OriginSegment segment_;
    RollPacer pacer_;
    bool enabled_ = true;
    bool open_ = false;
};

} // namespace k740
