// The roll recording's files and the records that keep them in step with the panels.
#include "files/roll_recorder.h"

#include "files/roll_format.h"

namespace k740 {

namespace {

// Indexed by channel number: 0 gives channel A's file name and 1 gives channel B's.
const char* const kExtension[2] = {".dta", ".dtb"};

} // namespace

// Close comes first so that the writers of an earlier recording are released before new files are
// created. The sample counters and previousRecorded_ restart even when the name is empty. Because
// previousRecorded_ is false, the first recorded block is followed by another time-base record
// after its samples.
void TRollRecorder::Open(const RollRecordingStart& start) {
    Close();
    previousRecorded_ = false;
    samplesWritten_ = {};
    if (start.name.empty()) {
        return;
    }
    for (int channel = 0; channel < 2; ++channel) {
        writer_[channel] = std::make_unique<TInOutFile>();
        failed_[channel] = false;
        // A file that cannot be created keeps its writer object and is only marked failed.
        // BothOpen and AnyOpen therefore count it as open, while Writing stays false for it.
        if (!writer_[channel]->Create(start.directory + start.name + kExtension[channel])) {
            failed_[channel] = true;
            continue;
        }
        // These go through Append, which checks Writing, so the first two records reach only a
        // file that was created.
        Append(channel, RollMarkRange, static_cast<uint32_t>(start.range[channel]));
        Append(channel, RollMarkTimeBase, static_cast<uint32_t>(start.timeBase));
    }
}

void TRollRecorder::Close() {
    writer_[0].reset();
    writer_[1].reset();
    failed_ = {};
}

bool TRollRecorder::Writing(int channel) const {
    return writer_[channel] != nullptr && !failed_[channel];
}

// The file is closed but its writer object is kept, so later appends stop at Writing without
// opening the file again.
void TRollRecorder::Failed(int channel) {
    failed_[channel] = true;
    writer_[channel]->Close();
}

void TRollRecorder::Append(int channel, uint16_t type, uint32_t value) {
    if (Writing(channel) && !writer_[channel]->AppendRecord(type, value)) {
        Failed(channel);
    }
}

void TRollRecorder::AppendSamples(int channel, const uint8_t* samples, int n) {
    if (!Writing(channel)) {
        return;
    }
    // The counter grows only by blocks the writer accepted; a failed block adds nothing.
    if (writer_[channel]->AppendSamples(samples, static_cast<std::size_t>(n))) {
        samplesWritten_[channel] += static_cast<uint64_t>(n);
    } else {
        Failed(channel);
    }
}

void TRollRecorder::RecordBlock(const uint8_t* a, const uint8_t* b, int n, int timeBase) {
    AppendSamples(0, a, n);
    AppendSamples(1, b, n);
    // After Open or any SkipBlock, the time base is restated once, after this block's samples, in
    // both files.
    if (!previousRecorded_) {
        TimeBaseChanged(timeBase);
    }
    previousRecorded_ = true;
}

void TRollRecorder::Gap() {
    Append(0, RollMarkGap, 0);
    Append(1, RollMarkGap, 0);
}

void TRollRecorder::TimeBaseChanged(int timeBase) {
    Append(0, RollMarkTimeBase, static_cast<uint32_t>(timeBase));
    Append(1, RollMarkTimeBase, static_cast<uint32_t>(timeBase));
}

void TRollRecorder::RangeChanged(int channel, int range) {
    Append(channel, RollMarkRange, static_cast<uint32_t>(range));
    // For channel 0 this writes to file 1 and for channel 1 to file 0, so each change puts one
    // record in both files.
    Append(1 - channel, RollMarkNone, 0);
}

void TRollRecorder::PositionChanged(int value) {
    Append(0, RollMarkPosition, static_cast<uint32_t>(value));
    Append(1, RollMarkPosition, static_cast<uint32_t>(value));
}

} // namespace k740
