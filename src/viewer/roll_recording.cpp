// Opening both files of a recording and writing it out as CSV.
#include "viewer/roll_recording.h"

#include <chrono>
#include <cinttypes>
#include <thread>

namespace k740 {

namespace {

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

std::string RemoveExtension(const std::string& name) {
    const size_t slash = name.find_last_of('/');
    const size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return name;
    }
    return name.substr(0, dot);
}

std::string RecordingBaseName(const std::string& name) {
    if (EndsWith(name, ".dta") || EndsWith(name, ".dtb")) {
        return name.substr(0, name.size() - 4);
    }
    return name;
}

bool OpenRecording(const std::string& baseName, TRollDataSource& a, TRollDataSource& b,
                   const StatusText& status, const WaitMilliseconds& wait) {
    const auto say = [&](const char* text) {
        if (status) {
            status(text);
        }
    };
    say("Reading channel A ...");
    bool aOpen = a.Open(baseName + ".dta", true, true);
    say("Reading channel B ...");
    bool bOpen = b.Open(baseName + ".dtb", true, !aOpen);
    if (aOpen != bOpen) {
        // The recorder may be creating the second file right now.
        if (wait) {
            wait(300);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        if (!aOpen) {
            say("Reading channel A ...");
            aOpen = a.Open(baseName + ".dta", true, false);
        } else {
            say("Reading channel B ...");
            bOpen = b.Open(baseName + ".dtb", true, false);
        }
    }
    say("Computing preview ...");
    CutToShorter(a, b);
    return aOpen || bOpen;
}

void CutToShorter(TRollDataSource& a, TRollDataSource& b) {
    if (a.IsOpen() && b.IsOpen()) {
        const uint64_t n = std::min(a.SampleCount(), b.SampleCount());
        a.CutSampleCount(n);
        b.CutSampleCount(n);
    }
}

std::string FormatSeconds(int64_t us) {
    const bool negative = us < 0;
    const uint64_t m = negative ? 0 - static_cast<uint64_t>(us) : static_cast<uint64_t>(us);
    char text[32];
    std::snprintf(text, sizeof text, "%s%" PRIu64 ".%06" PRIu64, negative ? "-" : "", m / 1000000,
                  m % 1000000);
    return text;
}

bool WriteRecordingCsv(TRollDataSource& a, TRollDataSource& b, std::FILE* out) {
    TRollDataSource& timeSource = a.IsOpen() ? a : b;
    const uint64_t count = timeSource.IsOpen() ? timeSource.SampleCount() : 0;
    if (std::fputs("index,time_s,A,B\n", out) < 0) {
        return false;
    }
    for (uint64_t i = 0; i < count; ++i) {
        const std::string time =
            FormatSeconds(timeSource.TimeOfMicroseconds(static_cast<int64_t>(i)));
        char fieldA[8] = "";
        char fieldB[8] = "";
        if (a.IsOpen()) {
            std::snprintf(fieldA, sizeof fieldA, "%u", a.Sample(i));
        }
        if (b.IsOpen()) {
            std::snprintf(fieldB, sizeof fieldB, "%u", b.Sample(i));
        }
        if (std::fprintf(out, "%" PRIu64 ",%s,%s,%s\n", i, time.c_str(), fieldA, fieldB) < 0) {
            return false;
        }
    }
    return std::fflush(out) == 0 && !std::ferror(out);
}

} // namespace k740
