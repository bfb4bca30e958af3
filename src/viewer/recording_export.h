// What the recording exports of k740roll share: opening a recording for a front-to-back read
// with bounded memory, telling a damaged file, walking the samples of both channels in pieces,
// and output files that are never overwritten unless asked.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "viewer/roll_data_source.h"

namespace k740 {

// Both channels of a recording opened for reading in order: a window of a few MiB and no
// summaries, whatever the recording's size, and no pacing against a growing file.
struct ExportRecording {
    TRollDataSource a;
    TRollDataSource b;
    // The channel whose time-base records give the times (A when open).
    TRollDataSource& TimeSource() { return a.IsOpen() ? a : b; }
    uint64_t SampleCount() { return TimeSource().IsOpen() ? TimeSource().SampleCount() : 0; }
};

// Opens NAME(.dta/.dtb) into `recording` (cut to the shorter channel). "" on success, else a
// sentence: neither file opens, or a file is damaged (shorter than its header, or a record
// whose length or type no recorder writes).
std::string OpenForExport(const std::string& name, ExportRecording& recording);

// Calls `piece` with consecutive runs of samples [first, first + n) of A and B (nullptr for a
// channel that is not open), at most `pieceSamples` at a time. False when reading failed or
// `piece` returned false.
using SamplePiece =
    std::function<bool(uint64_t first, uint64_t n, const uint8_t* a, const uint8_t* b)>;
bool ForEachPiece(ExportRecording& recording, uint64_t first, uint64_t count,
                  const SamplePiece& piece, uint64_t pieceSamples = 1 << 20);

// "" when every path may be written: none exists, or force is set. Else a sentence naming the
// first that exists.
std::string CheckOutputs(const std::vector<std::string>& paths, bool force);

// Time-base positions in force over the recording: a run starts at sample 0 (position 10's
// period until the first time-base record) and at every time-base record that changes the
// period.
struct TimeBaseRun {
    uint64_t first = 0;
    uint32_t position = 10;
    int64_t periodUs = 0;
};
std::vector<TimeBaseRun> TimeBaseRuns(const TRollDataSource& source);

// Samples per second of a sample period in microseconds; 0 for a period of 0.
double SampleRate(int64_t periodUs);

} // namespace k740
