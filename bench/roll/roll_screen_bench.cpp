// Benchmark of the viewer on a big two-channel recording generated in a temporary directory:
// opening it (index and pyramid) beside `cat` of the same files, cold and cached; redrawing
// the detail pane at the widest zoom, a middle zoom and one sample per pixel, with the picture
// composed as shown (markers, cursors, frame); and the memory the index and pyramid take beside
// the files' size. Samples per channel: K740_BENCH_SAMPLES (default 5 x 10^8). Figures and
// ratios are printed; the recording is deleted afterwards.
#include "files/in_out_file.h"
#include "files/roll_format.h"
#include "support/temp_dir.h"
#include "viewer/roll_data_source.h"
#include "viewer/roll_screen.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <string>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Seconds elapsed on the steady clock since t.
double Since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// Failing to create a file ends the program, after printing the path and the error.
void Generate(const std::string& path, uint64_t samples, uint32_t seed) {
    k740::TInOutFile f;
    if (!f.Create(path)) {
        std::perror(path.c_str());
        std::exit(1);
    }
    f.AppendRecord(k740::RollMarkRange, 5);
    f.AppendRecord(k740::RollMarkTimeBase, 16);
    std::vector<uint8_t> block(1 << 20);
    std::mt19937 rng(seed);
    // A slow sine from a table with a little noise: cheap enough for 10^9 samples.
    std::vector<uint8_t> wave(4096);
    for (size_t i = 0; i < wave.size(); ++i) {
        wave[i] =
            static_cast<uint8_t>(128 + 100 * std::sin(2 * M_PI * static_cast<double>(i) / 4096));
    }
    // An xorshift generator seeded with the channel's seed. The seeds 1 and 2 are nonzero, and a
    // zero state would stay zero forever.
    uint32_t noise = seed;
    uint64_t written = 0;
    while (written < samples) {
        for (size_t i = 0; i < block.size(); ++i) {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            // Each table entry covers 4096 samples, so one full period spans 4096 × 4096 =
            // 16,777,216 samples. Adding noise & 15 gives at most 228 + 15 = 243, so no byte
            // wraps.
            block[i] =
                static_cast<uint8_t>(wave[((written + i) >> 12) % wave.size()] + (noise & 15));
        }
        // Sixteen random places per block get 0xFE and 0xFF in turn.
        for (int i = 0; i < 16; ++i) {
            block[rng() % block.size()] = static_cast<uint8_t>(0xFE + i % 2);
        }
        // The whole block is always filled, but only n samples go out. For 1.5 × 2^20 samples, the
        // second block writes only its first half.
        const size_t n = static_cast<size_t>(std::min<uint64_t>(block.size(), samples - written));
        f.AppendSamples(block.data(), n);
        written += n;
        // 64 << 20 is 67,108,864, a multiple of the 2^20 block, so a range record lands at every
        // full 64 Mi samples written.
        if (written % (64 << 20) == 0) {
            f.AppendRecord(k740::RollMarkRange, static_cast<uint32_t>(rng() % 9));
        }
    }
    f.Close();
}

// fdatasync comes first because POSIX_FADV_DONTNEED drops only clean pages; a length of 0 reaches
// to the end of the file.
void DropFromCache(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

// Wall-clock and CPU seconds of one run: on a loaded machine the wall clock mostly measures the
// wait for a processor, while the CPU time still compares the work done.
struct Run {
    // The large starting values let the first KeepBest take whatever was measured.
    double wall = 1e9;
    double cpu = 1e9;
    void KeepBest(const Run& r) {
        wall = std::min(wall, r.wall);
        cpu = std::min(cpu, r.cpu);
    }
};

double Seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
}

// RUSAGE_CHILDREN counts only children that have been waited for. Once system() has returned, the
// difference in Cat covers the shell and cat.
double ChildrenCpu() {
    rusage u{};
    ::getrusage(RUSAGE_CHILDREN, &u);
    return Seconds(u.ru_utime) + Seconds(u.ru_stime);
}

double OwnCpu() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Runs through the shell with both paths quoted. A failure is reported, but its times are still
// returned.
Run Cat(const std::string& a, const std::string& b) {
    const auto start = Clock::now();
    const double cpu = ChildrenCpu();
    const std::string command = "cat '" + a + "' '" + b + "' > /dev/null";
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "cat failed\n");
    }
    return Run{Since(start), ChildrenCpu() - cpu};
}

// The 1, 5 and 15 minute load averages, as /proc/loadavg gives them.
std::string LoadAverage() {
    FILE* f = std::fopen("/proc/loadavg", "r");
    char text[64] = "?";
    float one = 0, five = 0, fifteen = 0;
    if (f != nullptr) {
        if (std::fscanf(f, "%f %f %f", &one, &five, &fifteen) == 3) {
            std::snprintf(text, sizeof text, "%.2f %.2f %.2f", static_cast<double>(one),
                          static_cast<double>(five), static_cast<double>(fifteen));
        }
        std::fclose(f);
    }
    return text;
}

// Scans for the VmRSS line; the result is 0 when no such line is found.
long RssKiB() {
    FILE* f = std::fopen("/proc/self/status", "r");
    char line[256];
    long kib = 0;
    while (f != nullptr && std::fgets(line, sizeof line, f) != nullptr) {
        if (std::sscanf(line, "VmRSS: %ld kB", &kib) == 1) {
            break;
        }
    }
    if (f != nullptr) {
        std::fclose(f);
    }
    return kib;
}

// Counts vector capacity rather than size, so memory that is reserved but unused is included,
// along with the pyramid's own figure.
size_t IndexBytes(const k740::TRollDataSource& s) {
    const k740::RollIndex& i = s.Index();
    return s.Pyramid().MemoryBytes() + i.starts.capacity() * sizeof(uint32_t) +
           i.blocks.capacity() * sizeof(uint64_t) + i.records.capacity() * sizeof(k740::RollRecord);
}

struct Times {
    double median = 0;
    double worst = 0;
};

// Each of 21 windows starts at random in 0 to count − span, so the window always fits. With span
// equal to count the start is always 0. After sorting, element 10 is the median and the last is
// the worst.
Times Redraws(k740::RollScreen& screen, int64_t span, std::mt19937_64& rng) {
    std::vector<double> t;
    const int64_t count = screen.SampleCount();
    for (int i = 0; i < 21; ++i) {
        const int64_t start = static_cast<int64_t>(rng() % static_cast<uint64_t>(count - span + 1));
        // Each timing covers setting the window and the full paint.
        const auto begin = Clock::now();
        screen.SetDetailWindow(start, start + span);
        screen.Paint();
        t.push_back(Since(begin));
    }
    std::sort(t.begin(), t.end());
    return Times{t[t.size() / 2], t.back()};
}

} // namespace

int main() {
    const char* env = std::getenv("K740_BENCH_SAMPLES");
    // A value that is not a number parses as 0.
    const uint64_t samples = env != nullptr ? std::strtoull(env, nullptr, 10) : 500000000ull;
    const k740::test::TempDir temp("k740-roll-screen-bench");
    if (temp.Path().empty()) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string& dir = temp.Path();
    const std::string a = dir + "/big.dta";
    const std::string b = dir + "/big.dtb";
    std::printf("generating 2 x %llu samples in %s ...\n", static_cast<unsigned long long>(samples),
                dir.c_str());
    Generate(a, samples, 1);
    Generate(b, samples, 2);
    const double bytes =
        static_cast<double>(std::filesystem::file_size(a) + std::filesystem::file_size(b));

    const std::string loadBefore = LoadAverage();
    Run catCold, catWarm, openCold, openWarm;
    // In each round the cold cat reads the files back into the cache, so the cached cat that
    // follows finds them there. Each figure is the best of two rounds.
    for (int round = 0; round < 2; ++round) {
        DropFromCache(a);
        DropFromCache(b);
        catCold.KeepBest(Cat(a, b));
        catWarm.KeepBest(Cat(a, b));
    }
    // Resident size before the sources open, compared after them to see how much the opens add.
    const long rssBefore = RssKiB();
    k740::TRollDataSource sa;
    k740::TRollDataSource sb;
    // The same two sources are reopened four times, cold then cached in each round. The two opens
    // of a pass are timed together.
    for (int round = 0; round < 2; ++round) {
        for (const bool cold : {true, false}) {
            if (cold) {
                DropFromCache(a);
                DropFromCache(b);
            }
            const auto start = Clock::now();
            const double cpu = OwnCpu();
            if (!sa.Open(a, true, false) || !sb.Open(b, true, false)) {
                std::fprintf(stderr, "open failed\n");
                return 1;
            }
            (cold ? openCold : openWarm).KeepBest(Run{Since(start), OwnCpu() - cpu});
        }
    }
    const long rssAfter = RssKiB();
    const double windowBytes = static_cast<double>(sa.WindowLength() + sb.WindowLength());
    const double indexBytes = static_cast<double>(IndexBytes(sa) + IndexBytes(sb));

    k740::RollScreen screen;
    screen.SetDataSources(&sa, &sb);
    // At 1000 pixels wide, a span of 1000 samples is one sample per pixel.
    screen.Resize(1000, 600);
    screen.Attach();
    std::mt19937_64 rng(3);
    const int64_t count = screen.SampleCount();
    // The square root of count × 1000 is the geometric middle between one sample per pixel and the
    // widest zoom. For 5 × 10^8 samples it is about 707,107.
    const int64_t middle = static_cast<int64_t>(std::sqrt(static_cast<double>(count) * 1000.0));
    const Times widest = Redraws(screen, count, rng);
    const Times mid = Redraws(screen, middle, rng);
    const Times one = Redraws(screen, 1000, rng);
    // With the pyramid off, the span is capped at 2,000,000 so that walking every sample stays
    // short; the default middle is below that cap.
    screen.SetUsePyramid(false);
    const Times walkMid = Redraws(screen, std::min<int64_t>(middle, 2000000), rng);

    std::printf("files: %.0f MB (2 x %llu samples)\n", bytes / 1e6,
                static_cast<unsigned long long>(samples));
    std::printf("load average before: %s, after: %s (on %ld processors)\n", loadBefore.c_str(),
                LoadAverage().c_str(), ::sysconf(_SC_NPROCESSORS_ONLN));
    std::printf("wall clock, best of 2:\n");
    std::printf("  cat cold %.3f s, cached %.3f s\n", catCold.wall, catWarm.wall);
    std::printf("  open (index + pyramid) cold %.3f s (%.2f x cat cold), cached %.3f s (%.2f x "
                "cat cached)\n",
                openCold.wall, openCold.wall / catCold.wall, openWarm.wall,
                openWarm.wall / catWarm.wall);
    std::printf("CPU time (user + system), best of 2:\n");
    std::printf("  cat cold %.3f s, cached %.3f s\n", catCold.cpu, catWarm.cpu);
    std::printf("  open cold %.3f s (%.2f x cat cold), cached %.3f s (%.2f x cat cached)\n",
                openCold.cpu, openCold.cpu / catCold.cpu, openWarm.cpu, openWarm.cpu / catWarm.cpu);
    std::printf("detail redraw at 1000 px, median / worst of 21:\n");
    std::printf("  widest (%lld samples): %.2f / %.2f ms\n", static_cast<long long>(count),
                widest.median * 1e3, widest.worst * 1e3);
    std::printf("  middle (%lld samples): %.2f / %.2f ms\n", static_cast<long long>(middle),
                mid.median * 1e3, mid.worst * 1e3);
    std::printf("  one sample per pixel: %.2f / %.2f ms\n", one.median * 1e3, one.worst * 1e3);
    std::printf("  walking every sample instead, %lld samples: %.2f ms\n",
                static_cast<long long>(std::min<int64_t>(middle, 2000000)), walkMid.median * 1e3);
    std::printf("index + pyramid: %.1f MB = %.2f %% of the files\n", indexBytes / 1e6,
                100.0 * indexBytes / bytes);
    // The window takes memory only where its samples have been read, not at the open.
    const double growth = static_cast<double>(rssAfter - rssBefore) * 1024.0;
    std::printf("resident growth by the open: %.1f MB = %.2f %% of the files; the window (up to "
                "%.1f MB) fills as it is read\n",
                growth / 1e6, 100.0 * growth / bytes, windowBytes / 1e6);
    return 0;
}
