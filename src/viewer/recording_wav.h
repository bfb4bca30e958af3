// A recording as WAV audio: two channels (A left, B right) of 8-bit unsigned PCM at the roll
// sample rate.
#pragma once
#include <string>
#include <vector>

#include "viewer/recording_export.h"

namespace k740 {

// The files a recording is written to: `path` alone when its period never changes; with
// time-base changes the first run goes to `path` and run k (from 2) to path with "-k" before
// its extension ("out.wav", "out-2.wav", ...), each at its own rate.
std::vector<std::string> WavPaths(const std::string& path, size_t runs);

// Whole samples per second of a WAV file for a sample period: WAV holds only whole rates, so
// rates below 1 S/s are written as 1 and 2.5 S/s as 3 (rounded); the times then stretch.
uint32_t WavRate(int64_t periodUs);

// Writes the recording (replacing existing files only when `force`). A channel that was not
// recorded is written as the level 128 (silence). A gap (lost samples) cannot be shown in a WAV
// file: the samples on both sides follow each other. `notes` receives a line per file written and
// per such limitation met. "" on success, else a sentence; files of a failed export are removed.
std::string WriteRecordingWav(ExportRecording& recording, const std::string& path, bool force,
                              std::vector<std::string>& notes);

} // namespace k740
