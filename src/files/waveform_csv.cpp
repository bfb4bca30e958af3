// Writing the waveform CSV: the header from the scale tables' texts, the samples through the
// channels' scales.
#include "files/waveform_csv.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "display/format.h"
#include "platform/clock.h"
#include "platform/socket_io.h"

namespace k740 {

namespace {

// Removes leading and trailing spaces. A text made only of spaces becomes empty: the first erase
// removes everything, and the second erases from position 0 of the empty string.
std::string Trimmed(const char* text) {
    std::string s = text;
    s.erase(0, s.find_first_not_of(' '));
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// Series 0 maps to 1:1 and series 1 to 1:10; any other series maps to 1:100.
const char* ProbeText(int series) {
    return series == 0 ? "1:1" : series == 1 ? "1:10" : "1:100";
}

// snprintf cuts any output longer than 39 characters, so the appended number is then incomplete.
void AppendNumber(std::string& text, const char* format, double value) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, format, value);
    text += buffer;
}

// A channel is exported only when it is shown, has a sample pointer and has at least one sample.
bool Exported(const ChannelRecord& c) {
    return c.shown && c.samples != nullptr && c.count > 0;
}

} // namespace

bool HasExportableRecord(const RecordSnapshot& record) {
    return Exported(record.channels[0]) || Exported(record.channels[1]);
}

std::string WaveformCsvText(const RecordSnapshot& record, int64_t unixMs) {
    // The time base is clamped into the table's rows so that the header lookup stays in bounds.
    const int timeBase = std::clamp(record.timeBase, 0, kTimeBaseCount - 1);
    size_t count = 0;
    double interval = 0;
    // The row count is that of the longest exported channel. The sample interval is taken from the
    // last exported channel, so channel B's interval wins when both are exported.
    for (const ChannelRecord& c : record.channels) {
        if (Exported(c)) {
            count = std::max(count, c.count);
            interval = c.scale.secondsPerSample;
        }
    }
    std::string text = "# Waveform exported " + IsoTimeMs(unixMs) + "\n";
    text += "# Time base " + Trimmed(TimePerDivTable[0][timeBase].text) + ", sample interval ";
    AppendNumber(text, "%.6g", interval);
    text += " s, " + std::to_string(count) + " samples\n";
    std::string columns = "time_s";
    for (size_t ch = 0; ch < 2; ++ch) {
        const ChannelRecord& c = record.channels[ch];
        if (!Exported(c)) {
            continue;
        }
        const char letter = ch == 0 ? 'A' : 'B';
        const int range = std::clamp(c.range, 0, kRangeCount - 1);
        const int probe = std::clamp(c.probeSeries, 0, kProbeSeriesCount - 1);
        text += std::string("# Channel ") + letter + ": " +
                Trimmed(VoltsPerDivTable[probe][range].text) + ", probe " + ProbeText(probe) +
                (c.dc ? ", DC" : ", AC") + " coupling, ";
        AppendNumber(text, "%.6g", c.scale.voltsPerLevel);
        text += " V per level, 0 V at level ";
        AppendNumber(text, "%g", c.scale.zeroLevel);
        text += "\n";
        columns += std::string(",") + letter + "_V";
    }
    text += columns + "\n";
    // About 32 characters are reserved per sample line so that the string does not keep
    // reallocating while the lines are added.
    text.reserve(text.size() + count * 32);
    for (size_t i = 0; i < count; ++i) {
        // The time is the row index times the interval; an interval of 1e-6 gives row 3 the time
        // 3e-06.
        AppendNumber(text, "%.9g", static_cast<double>(i) * interval);
        for (const ChannelRecord& c : record.channels) {
            if (!Exported(c)) {
                continue;
            }
            text += ',';
            // When one channel is shorter, the comma is still written and the field stays empty,
            // so the later columns keep their place.
            if (i < c.count) {
                AppendNumber(text, "%.7g", c.scale.Volts(c.samples[i]));
            }
        }
        text += '\n';
    }
    return text;
}

std::string SaveWaveformCsv(const std::string& path, const RecordSnapshot& record, int64_t unixMs) {
    const std::string text = WaveformCsvText(record, unixMs);
    // The whole text is built before the file is opened. O_TRUNC replaces any earlier file of that
    // name, and a new file is created with mode 0644, which the umask may narrow.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return path + ": " + std::strerror(errno);
    }
    if (!WriteAll(fd, text.data(), text.size())) {
        // The message is built before close, because close can overwrite errno.
        const std::string error = path + ": " + std::strerror(errno);
        ::close(fd);
        return error;
    }
    // A failing close is reported as well, so success means every byte was written and the file
    // closed without error.
    if (::close(fd) != 0) {
        return path + ": " + std::strerror(errno);
    }
    return {};
}

} // namespace k740
