// `k740roll csv` on generated two-channel recordings of several sizes beside `cat` of the same
// files: output rate of each into a pipe read by this program, by wall-clock time and by the
// program's own CPU time (steadier on a busy machine), the exporter's peak memory, the ratio
// of the rates and a digest of the CSV (the recordings are generated the same way every time, so
// two builds of the exporter that write the same bytes show the same digest), in one run. Then
// `k740roll h5` and `k740roll wav` of the same recordings beside `cat` of the files they wrote:
// time of each, their ratio and the exporter's peak memory. The files are deleted afterwards.
// Usage: csv_bench [SAMPLES...] (default 1000000 10000000 100000000).
#include "files/in_out_file.h"
#include "files/roll_format.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// A 64-bit digest of a byte stream handed over in pieces of any size, taken eight bytes at a
// time so that it keeps up with the exporter.
class StreamDigest {
public:
    void Add(const char* p, size_t n) {
        while (fill_ > 0 && n > 0) {
            pending_[fill_++] = *p++;
            --n;
            if (fill_ == sizeof pending_) {
                Mix(pending_);
                fill_ = 0;
            }
        }
        for (; n >= 8; p += 8, n -= 8) {
            Mix(p);
        }
        std::memcpy(pending_, p, n);
        fill_ = n;
    }
    uint64_t Value() const {
        // The tail and the length of the stream go in last.
        uint64_t h = hash_;
        for (size_t i = 0; i < fill_; ++i) {
            h = (h ^ static_cast<uint8_t>(pending_[i])) * kMultiplier;
        }
        return (h ^ fill_) * kMultiplier;
    }

private:
    static constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15u;
    void Mix(const char* p) {
        uint64_t word = 0;
        std::memcpy(&word, p, sizeof word);
        hash_ = (hash_ ^ word) * kMultiplier;
        hash_ ^= hash_ >> 29;
    }

    uint64_t hash_ = 0xCBF29CE484222325u;
    char pending_[8] = {};
    size_t fill_ = 0;
};

struct Run {
    double seconds = 0;
    double cpuSeconds = 0; // the program's own, user and system
    uint64_t bytes = 0;
    uint64_t digest = 0;
    long peakKiB = 0;
    bool ok = false;
};

// A square wave with noise and escaped bytes, a time-base change every 10^7 samples and a range
// record every 2^20, in A and B alike but for their values.
bool Generate(const std::string& file, uint64_t samples, unsigned seed) {
    k740::TInOutFile f;
    if (!f.Create(file)) {
        return false;
    }
    f.AppendRecord(k740::RollMarkRange, 3);
    f.AppendRecord(k740::RollMarkTimeBase, 5);
    std::vector<uint8_t> block(1 << 20);
    std::mt19937 rng(seed);
    uint64_t written = 0;
    while (written < samples) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(block.size(), samples - written));
        for (size_t i = 0; i < n; ++i) {
            const uint64_t k = written + i;
            block[i] = static_cast<uint8_t>((k / 997) % 2 ? 200 + rng() % 56 : rng() % 56);
        }
        if (!f.AppendSamples(block.data(), n)) {
            return false;
        }
        written += n;
        if (written % 10000000 < n) {
            f.AppendRecord(k740::RollMarkTimeBase, static_cast<uint32_t>(rng() % 8));
        }
        f.AppendRecord(k740::RollMarkRange, static_cast<uint32_t>(rng() % 9));
    }
    f.Close();
    return true;
}

// Runs argv with its standard output into a pipe read here; the bytes, time and peak memory.
Run Measure(std::vector<std::string> argv) {
    Run run;
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        return run;
    }
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], 1);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        std::vector<char*> args;
        for (std::string& a : argv) {
            args.push_back(a.data());
        }
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    std::vector<char> buffer(1 << 20);
    StreamDigest digest;
    for (;;) {
        const ssize_t r = ::read(pipeFds[0], buffer.data(), buffer.size());
        if (r <= 0) {
            break;
        }
        run.bytes += static_cast<uint64_t>(r);
        digest.Add(buffer.data(), static_cast<size_t>(r));
    }
    run.digest = digest.Value();
    ::close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    run.peakKiB = usage.ru_maxrss;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// An export to files (h5 or wav) and cat of what it wrote, into the pipe read here.
struct FileExport {
    const char* format = "";
    uint64_t samples = 0;
    Run export_;
    Run cat;
};

std::array<FileExport, 2> MeasureFileExports(const std::string& exporter, const std::string& base,
                                             uint64_t samples) {
    std::array<FileExport, 2> result;
    const char* formats[2] = {"h5", "wav"};
    for (size_t i = 0; i < 2; ++i) {
        FileExport& e = result[i];
        e.format = formats[i];
        e.samples = samples;
        const std::string out = base + "-out." + formats[i];
        e.export_ = Measure({exporter, formats[i], "--force", base, out});
        // A WAV export writes a numbered file after each time-base change.
        std::vector<std::string> cat{"cat"};
        const std::filesystem::path dir = std::filesystem::path(base).parent_path();
        const std::string stem = std::filesystem::path(base).filename().string() + "-out";
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(stem, 0) == 0) {
                cat.push_back(entry.path().string());
            }
        }
        e.cat = Measure(cat);
        for (size_t k = 1; k < cat.size(); ++k) {
            std::filesystem::remove(cat[k]);
        }
    }
    return result;
}

std::string ExporterPath(const char* self) {
    const std::filesystem::path beside = std::filesystem::path(self).parent_path() / "k740roll";
    return std::filesystem::exists(beside) ? beside.string() : "k740roll";
}

} // namespace

int main(int argc, char** argv) {
    std::vector<uint64_t> sizes;
    for (int i = 1; i < argc; ++i) {
        sizes.push_back(std::strtoull(argv[i], nullptr, 10));
    }
    if (sizes.empty()) {
        sizes = {1000000, 10000000, 100000000};
    }
    const k740::test::TempDir temp("k740-csv-bench");
    if (temp.Path().empty()) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string& dir = temp.Path();
    const std::string exporter = ExporterPath(argv[0]);
    std::printf("%11s %9s %9s %11s %9s %8s %9s %11s %8s %8s %17s\n", "samples", "csv MB",
                "csv MB/s", "csv MB/cpus", "peak MiB", "cat MB", "cat MB/s", "cat MB/cpus",
                "csv/cat", "per cpus", "csv digest");
    int failures = 0;
    std::vector<std::array<FileExport, 2>> fileRows;
    double leastPeak = 0;
    double mostPeak = 0;
    for (const uint64_t samples : sizes) {
        const std::string base = dir + "/rec" + std::to_string(samples);
        if (!Generate(base + ".dta", samples, 1) || !Generate(base + ".dtb", samples, 2)) {
            std::fprintf(stderr, "cannot write the recording in %s\n", dir.c_str());
            return 1;
        }
        const Run cat = Measure({"cat", base + ".dta", base + ".dtb"});
        const Run csv = Measure({exporter, "csv", base});
        fileRows.push_back(MeasureFileExports(exporter, base, samples));
        std::filesystem::remove(base + ".dta");
        std::filesystem::remove(base + ".dtb");
        if (!cat.ok || !csv.ok) {
            std::printf("%12llu failed\n", static_cast<unsigned long long>(samples));
            ++failures;
            continue;
        }
        const double csvRate = static_cast<double>(csv.bytes) / csv.seconds / 1e6;
        const double catRate = static_cast<double>(cat.bytes) / cat.seconds / 1e6;
        const double csvCpuRate = static_cast<double>(csv.bytes) / csv.cpuSeconds / 1e6;
        const double catCpuRate = static_cast<double>(cat.bytes) / cat.cpuSeconds / 1e6;
        const double peakMiB = static_cast<double>(csv.peakKiB) / 1024;
        std::printf("%11llu %9.1f %9.1f %11.1f %9.1f %8.1f %9.1f %11.1f %8.3f %8.3f %17llx\n",
                    static_cast<unsigned long long>(samples), static_cast<double>(csv.bytes) / 1e6,
                    csvRate, csvCpuRate, peakMiB, static_cast<double>(cat.bytes) / 1e6, catRate,
                    catCpuRate, csvRate / catRate, csvCpuRate / catCpuRate,
                    static_cast<unsigned long long>(csv.digest));
        std::fflush(stdout);
        leastPeak = leastPeak == 0 ? peakMiB : std::min(leastPeak, peakMiB);
        mostPeak = std::max(mostPeak, peakMiB);
    }
    if (mostPeak > 0) {
        std::printf("exporter peak memory: %.1f to %.1f MiB over these sizes\n", leastPeak,
                    mostPeak);
    }
    std::printf("\n%6s %11s %9s %9s %9s %9s %9s %9s %9s\n", "format", "samples", "out MB",
                "export s", "cat s", "ratio", "cpu s", "cpu ratio", "peak MiB");
    for (const std::array<FileExport, 2>& row : fileRows) {
        for (const FileExport& e : row) {
            if (!e.export_.ok || !e.cat.ok) {
                std::printf("%6s %11llu failed\n", e.format,
                            static_cast<unsigned long long>(e.samples));
                ++failures;
                continue;
            }
            std::printf("%6s %11llu %9.1f %9.3f %9.3f %9.2f %9.3f %9.2f %9.1f\n", e.format,
                        static_cast<unsigned long long>(e.samples),
                        static_cast<double>(e.cat.bytes) / 1e6, e.export_.seconds, e.cat.seconds,
                        e.export_.seconds / e.cat.seconds, e.export_.cpuSeconds,
                        e.export_.cpuSeconds / std::max(e.cat.cpuSeconds, 1e-3),
                        static_cast<double>(e.export_.peakKiB) / 1024);
        }
    }
    return failures == 0 ? 0 : 1;
}
