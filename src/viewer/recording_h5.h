// A recording as an HDF5 file for NumPy and h5py.
#pragma once
#include <string>

#include "viewer/recording_export.h"

namespace k740 {

// Writes `path` (replacing it only when `force`):
// - datasets "A" and "B" (only for the channels recorded): the raw 8-bit samples, chunked and
//   deflate-compressed, with attributes "volts_per_level" and "offset_level" of the range in
//   force at sample 0 (volts = (sample - offset_level) x volts_per_level; range records in
//   "events" say where that changes) and "range";
// - "events": every record of both files, a compound of channel (0 = A, 1 = B), sample_index,
//   type and value, ordered by channel then file order;
// - "time_bases": per time-base run, sample_index, position and sample_rate (samples/s);
// - root attributes "sample_count" and "sample_rate" of the first run.
// "" on success, else a sentence; a failed file is removed.
std::string WriteRecordingH5(ExportRecording& recording, const std::string& path, bool force);

} // namespace k740
