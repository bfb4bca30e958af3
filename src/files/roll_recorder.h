// Recording of roll mode: the pair of recording files (.dta for channel A, .dtb for channel B),
// the samples of each recorded block and the event records of the panels.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "files/in_out_file.h"

namespace k740 {

// Largest block a roll step delivers; anything longer is taken as lost.
constexpr int kRollLargestBlock = 0x8002;

// Where a new recording goes and what its first records say.
struct RollRecordingStart {
    std::string directory; // ends with a slash
    std::string name;      // the recording name field; empty records nothing
    std::array<int, 2> range{};
    int timeBase = 0;
};

class TRollRecorder {
public:
    // Creates both files (overwriting recordings of the same names), each starting with a range
    // and a time-base record. A file that cannot be created is reported (message 1030) and
    // stays without a file; an empty name opens nothing.
    void Open(const RollRecordingStart& start);
    void Close();
    // Both writers exist (created or failed); a ticked box with a missing writer opens anew.
    bool BothOpen() const { return writer_[0] != nullptr && writer_[1] != nullptr; }
    bool AnyOpen() const { return writer_[0] != nullptr || writer_[1] != nullptr; }
    bool Writing(int channel) const;
    // Samples of the channel written to its file since the recording was opened.
    uint64_t SamplesWritten(int channel) const { return samplesWritten_[channel]; }

    // The samples of one block that arrived with the recording box ticked; the first block after
    // blocks that were not recorded is followed by a time-base record.
    void RecordBlock(const uint8_t* a, const uint8_t* b, int n, int timeBase);
    // A block that arrived with the box not ticked.
    void SkipBlock() { previousRecorded_ = false; }

    // Event records, written whether or not the box is ticked.
    void Gap();
    void TimeBaseChanged(int timeBase);
    // The channel's file gets the range, the other file a filler record that keeps both in step.
    void RangeChanged(int channel, int range);
    void PositionChanged(int value);
    // One event record into the channel's file when it is being written.
    void Append(int channel, uint16_t type, uint32_t value);

private:
    void AppendSamples(int channel, const uint8_t* samples, int n);
    // After the first failed write a file takes nothing more, so that a disk that fills up ends
    // its recording cleanly instead of leaving unmarked holes when space comes back.
    void Failed(int channel);

    std::array<std::unique_ptr<TInOutFile>, 2> writer_;
    std::array<bool, 2> failed_{};
    std::array<uint64_t, 2> samplesWritten_{};
    bool previousRecorded_ = false;
};

} // namespace k740
