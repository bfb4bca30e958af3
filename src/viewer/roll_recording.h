// A recording as the viewer sees it: the .dta and .dtb files of one name, opened together, and
// its samples written out as CSV.
#pragma once
#include "viewer/roll_data_source.h"

#include <cstdio>
#include <functional>
#include <string>

namespace k740 {

// The name without its extension (the part after the last dot of the last path component).
std::string RemoveExtension(const std::string& name);

// The name without a trailing ".dta" or ".dtb"; any other name is kept as it stands.
std::string RecordingBaseName(const std::string& name);

using StatusText = std::function<void(const std::string& text)>;
using WaitMilliseconds = std::function<void(int ms)>;

// How OpenRecording reads the two files first: one after the other, with a status text each and
// growth measured by the first that opens; or side by side on two threads, without status texts
// and growth measured by A only (for readers that show no progress: the exports).
enum class OpenOrder { InTurn, SideBySide };

// Opens base + ".dta" into a and base + ".dtb" into b: half of the memory each; when only one
// opened, waits 300 ms and tries the other once more. Both sample counts are cut to the shorter.
// True when at least one opened.
bool OpenRecording(const std::string& baseName, TRollDataSource& a, TRollDataSource& b,
                   const StatusText& status = {}, const WaitMilliseconds& wait = {},
                   OpenOrder order = OpenOrder::InTurn);

// When both are open, cuts both sample counts to the smaller one.
void CutToShorter(TRollDataSource& a, TRollDataSource& b);

// Writes "index,time_s,A,B" and one line per sample: the index, the time with origin 0 in
// seconds with six decimals (channel A's times when A is open, else B's), the raw samples with a
// field left empty for a channel that is not open. False when writing failed.
bool WriteRecordingCsv(TRollDataSource& a, TRollDataSource& b, std::FILE* out);

// Seconds with six decimals of a time in microseconds: -1500000 gives "-1.500000".
std::string FormatSeconds(int64_t us);

} // namespace k740
