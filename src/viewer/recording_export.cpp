// Opening, checking and walking a recording for the exports of k740roll.
#include "viewer/recording_export.h"

#include <sys/stat.h>

#include <future>

#include "files/roll_format.h"
#include "viewer/roll_recording.h"
#include "viewer/roll_time.h"

namespace k740 {

namespace {

constexpr uint64_t kWindowSamples = 4 << 20;
constexpr uint16_t kHighestRecordType = RollMarkRange;

// A sentence saying why the open file is not a sound recording, "" when it is.
std::string Damage(const TRollDataSource& source) {
    if (!source.IsOpen()) {
        return {};
    }
    if (source.FileSizeAtOpen() < kRollHeaderSize) {
        return source.FileName() + " is damaged: it is shorter than the 4-byte header of a "
                                   "recording file";
    }
    for (size_t i = 0; i < source.RecordCount(); ++i) {
        const RollRecord& r = source.Record(i);
        if (r.length != kRollRecordLength || r.type > kHighestRecordType) {
            return source.FileName() + " is damaged: record " + std::to_string(i + 1) +
                   " (before sample " + std::to_string(r.sampleIndex) + ") has length " +
                   std::to_string(r.length) + " and type " + std::to_string(r.type);
        }
    }
    return {};
}

} // namespace

std::string OpenForExport(const std::string& name, ExportRecording& recording) {
    for (TRollDataSource* source : {&recording.a, &recording.b}) {
        source->SetWindowLimit(kWindowSamples);
        source->SetSummaries(RollSummaries::Skipped);
        // The export takes the samples there at open, and a recording grows by tens of kB a
        // second at most: unpaced reading takes little from a recorder still writing it, while
        // the 100 ms the growth measurement waits was most of an export of a million samples.
        source->SetGrowthMeasured(false);
    }
    const std::string base = RecordingBaseName(name);
    // Waits only when one of the two files is there: a recording being created.
    if (!OpenRecording(base, recording.a, recording.b, {}, {}, OpenOrder::SideBySide)) {
        return "cannot open " + base + ".dta or " + base + ".dtb";
    }
    for (TRollDataSource* source : {&recording.a, &recording.b}) {
        const std::string damage = Damage(*source);
        if (!damage.empty()) {
            return damage;
        }
    }
    return {};
}

bool ForEachPiece(ExportRecording& recording, uint64_t first, uint64_t count,
                  const SamplePiece& piece, uint64_t pieceSamples) {
    std::vector<uint8_t> a(recording.a.IsOpen() ? pieceSamples : 0);
    std::vector<uint8_t> b(recording.b.IsOpen() ? pieceSamples : 0);
    // Each piece is read once: decoded straight into the buffer, not through the window.
    const auto read = [](TRollDataSource& source, uint64_t at, uint64_t n, uint8_t* out) {
        return !source.IsOpen() ||
               source.ReadSamples(at, n, out, TRollDataSource::WindowFill::Pass);
    };
    for (uint64_t done = 0; done < count;) {
        const uint64_t n = std::min(pieceSamples, count - done);
        const uint64_t at = first + done;
        // The two files are decoded side by side (each source is used by one thread only).
        std::future<bool> readB =
            std::async(std::launch::async, read, std::ref(recording.b), at, n, b.data());
        const bool readA = read(recording.a, at, n, a.data());
        if (!readB.get() || !readA ||
            !piece(at, n, a.empty() ? nullptr : a.data(), b.empty() ? nullptr : b.data())) {
            return false;
        }
        done += n;
    }
    return true;
}

std::string CheckOutputs(const std::vector<std::string>& paths, bool force) {
    if (force) {
        return {};
    }
    for (const std::string& path : paths) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0) {
            return path + " exists; give --force to replace it";
        }
    }
    return {};
}

std::vector<TimeBaseRun> TimeBaseRuns(const TRollDataSource& source) {
    std::vector<TimeBaseRun> runs{{0, 10, kDefaultSamplePeriod}};
    for (size_t i = 0; i < source.RecordCount(); ++i) {
        const RollRecord& r = source.Record(i);
        if (r.type != RollMarkTimeBase) {
            continue;
        }
        const int64_t period = SamplePeriodMicroseconds(r.value);
        if (r.sampleIndex == runs.back().first) {
            runs.back() = {r.sampleIndex, r.value, period};
            if (runs.size() > 1 && runs[runs.size() - 2].periodUs == period) {
                runs.pop_back();
            }
        } else if (period != runs.back().periodUs) {
            runs.push_back({r.sampleIndex, r.value, period});
        }
        // A record that repeats the period in force (the recorder writes one after each
        // pause) starts no run.
    }
    // Runs that start at or after the end hold no samples.
    while (runs.size() > 1 && runs.back().first >= source.SampleCount()) {
        runs.pop_back();
    }
    return runs;
}

double SampleRate(int64_t periodUs) {
    return periodUs > 0 ? 1e6 / static_cast<double>(periodUs) : 0;
}

} // namespace k740
