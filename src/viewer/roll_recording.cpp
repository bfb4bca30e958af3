// Opening both files of a recording and writing it out as CSV through a fast decimal formatter.
#include "viewer/roll_recording.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <future>
#include <thread>
#include <vector>

namespace k740 {

namespace {

constexpr size_t kOutputBuffer = 1 << 20;
// An index of 20 digits, a time of 28 characters, two samples of 3, three commas and a newline.
constexpr size_t kLongestLine = 64;
constexpr size_t kLongestSeconds = 32;

// "00" to "99", for writing decimals two digits at a time.
struct DigitPairs {
    char text[200] = {};
    constexpr DigitPairs() {
        for (int i = 0; i < 100; ++i) {
            text[2 * i] = static_cast<char>('0' + i / 10);
            text[2 * i + 1] = static_cast<char>('0' + i % 10);
        }
    }
};
constexpr DigitPairs kDigitPairs;

char* PutPair(char* p, uint64_t v) {
    std::memcpy(p, kDigitPairs.text + 2 * v, 2);
    return p + 2;
}

int DecimalDigits(uint64_t v) {
    int n = 1;
    for (uint64_t limit = 10; n < 20 && v >= limit; limit *= 10) {
        ++n;
    }
    return n;
}

// v in decimal at p, written from its last digit back; the end of what was written.
char* PutUnsigned(char* p, uint64_t v) {
    char* const end = p + DecimalDigits(v);
    char* d = end;
    while (v >= 100) {
        d -= 2;
        PutPair(d, v % 100);
        v /= 100;
    }
    if (v >= 10) {
        PutPair(d - 2, v);
    } else {
        d[-1] = static_cast<char>('0' + v);
    }
    return end;
}

// The decimal text of each sample value in four bytes, its length in the last.
struct SampleTexts {
    char text[256][4] = {};
    constexpr SampleTexts() {
        for (int v = 0; v < 256; ++v) {
            const int n = v >= 100 ? 3 : v >= 10 ? 2 : 1;
            for (int i = 0, rest = v; i < n; ++i, rest /= 10) {
                text[v][n - 1 - i] = static_cast<char>('0' + rest % 10);
            }
            text[v][3] = static_cast<char>(n);
        }
    }
};
constexpr SampleTexts kSampleTexts;

// A sample value in decimal at p, copied whole (the buffer always has room for four bytes).
char* PutSample(char* p, uint8_t v) {
    std::memcpy(p, kSampleTexts.text[v], 4);
    return p + kSampleTexts.text[v][3];
}

// Seconds with six decimals of a time in microseconds.
char* PutSeconds(char* p, int64_t us) {
    const bool negative = us < 0;
    const uint64_t m = negative ? 0 - static_cast<uint64_t>(us) : static_cast<uint64_t>(us);
    if (negative) {
        *p++ = '-';
    }
    p = PutUnsigned(p, m / 1000000);
    *p++ = '.';
    const uint64_t fraction = m % 1000000;
    p = PutPair(p, fraction / 10000);
    p = PutPair(p, fraction / 100 % 100);
    return PutPair(p, fraction % 100);
}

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
                   const StatusText& status, const WaitMilliseconds& wait, OpenOrder order) {
    const auto say = [&](const char* text) {
        if (status) {
            status(text);
        }
    };
    bool aOpen = false;
    bool bOpen = false;
    if (order == OpenOrder::SideBySide) {
        // Each source is used by one thread only.
        std::future<bool> bOpened =
            std::async(std::launch::async, [&] { return b.Open(baseName + ".dtb", true, false); });
        aOpen = a.Open(baseName + ".dta", true, true);
        bOpen = bOpened.get();
    } else {
        say("Reading channel A ...");
        aOpen = a.Open(baseName + ".dta", true, true);
        say("Reading channel B ...");
        bOpen = b.Open(baseName + ".dtb", true, !aOpen);
    }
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
    char text[kLongestSeconds];
    return std::string(text, PutSeconds(text, us));
}

bool WriteRecordingCsv(TRollDataSource& a, TRollDataSource& b, std::FILE* out) {
    TRollDataSource& timeSource = a.IsOpen() ? a : b;
    const uint64_t count = timeSource.IsOpen() ? timeSource.SampleCount() : 0;
    // Whole lines are gathered in one large buffer and written when it is nearly full: the
    // output is a few dozen bytes per sample and can run to many gigabytes.
    std::vector<char> buffer(kOutputBuffer);
    char* const start = buffer.data();
    char* const flushMark = start + buffer.size() - kLongestLine;
    const auto flush = [&](char* end) {
        const size_t n = static_cast<size_t>(end - start);
        return std::fwrite(start, 1, n, out) == n;
    };
    const char header[] = "index,time_s,A,B\n";
    char* p = std::copy(header, header + sizeof header - 1, start);
    for (uint64_t i = 0; i < count; ++i) {
        p = PutUnsigned(p, i);
        *p++ = ',';
        p = PutSeconds(p, timeSource.TimeOfMicroseconds(static_cast<int64_t>(i)));
        *p++ = ',';
        if (a.IsOpen()) {
            p = PutSample(p, a.Sample(i));
        }
        *p++ = ',';
        if (b.IsOpen()) {
            p = PutSample(p, b.Sample(i));
        }
        *p++ = '\n';
        if (p >= flushMark) {
            if (!flush(p)) {
                return false;
            }
            p = start;
        }
    }
    return flush(p) && std::fflush(out) == 0 && !std::ferror(out);
}

} // namespace k740
