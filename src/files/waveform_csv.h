// The current record of the shown channels as a CSV file for spreadsheets and scripts: a "#"
// header with the settings, then time in seconds and each shown channel in volts per sample.
#pragma once
#include <cstdint>
#include <string>

#include "display/record_snapshot.h"

namespace k740 {

// The whole file: "# ..." lines (date, time base and sample interval, range, probe and coupling
// of each shown channel), the column line "time_s,A_V,B_V" (only the shown channels), and one
// line per sample of the record. Volts and seconds come from each channel's scale.
std::string WaveformCsvText(const RecordSnapshot& record, int64_t unixMs);

// Writes the text to path; "" on success, else a sentence naming the file and what went wrong.
std::string SaveWaveformCsv(const std::string& path, const RecordSnapshot& record, int64_t unixMs);

// Whether a shown channel has samples to export.
bool HasExportableRecord(const RecordSnapshot& record);

} // namespace k740
