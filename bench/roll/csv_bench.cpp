// `k740roll csv` on generated two-channel recordings of several sizes beside `cat` of the same
// files: output rate of each into a pipe read by this program, by wall-clock time and by the
// program's own CPU time (steadier on a busy machine), the exporter's peak memory and the ratio
// of the rates, in one run. The recordings are deleted afterwards.
// Usage: csv_bench [SAMPLES...] (default 1000000 10000000 100000000).
#include "files/in_out_file.h"
#include "files/roll_format.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Run {
    double seconds = 0;
    double cpuSeconds = 0; // the program's own, user and system
    uint64_t bytes = 0;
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
    for (;;) {
        const ssize_t r = ::read(pipeFds[0], buffer.data(), buffer.size());
        if (r <= 0) {
            break;
        }
        run.bytes += static_cast<uint64_t>(r);
    }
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
    char templ[] = "/tmp/k740-csv-bench-XXXXXX";
    if (::mkdtemp(templ) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string dir = templ;
    const std::string exporter = ExporterPath(argv[0]);
    std::printf("%11s %9s %9s %11s %9s %8s %9s %11s %8s %8s\n", "samples", "csv MB", "csv MB/s",
                "csv MB/cpus", "peak MiB", "cat MB", "cat MB/s", "cat MB/cpus", "csv/cat",
                "per cpus");
    int failures = 0;
    for (const uint64_t samples : sizes) {
        const std::string base = dir + "/rec" + std::to_string(samples);
        if (!Generate(base + ".dta", samples, 1) || !Generate(base + ".dtb", samples, 2)) {
            std::fprintf(stderr, "cannot write the recording in %s\n", dir.c_str());
            return 1;
        }
        const Run cat = Measure({"cat", base + ".dta", base + ".dtb"});
        const Run csv = Measure({exporter, "csv", base});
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
        std::printf("%11llu %9.1f %9.1f %11.1f %9.1f %8.1f %9.1f %11.1f %8.3f %8.3f\n",
                    static_cast<unsigned long long>(samples), static_cast<double>(csv.bytes) / 1e6,
                    csvRate, csvCpuRate, static_cast<double>(csv.peakKiB) / 1024,
                    static_cast<double>(cat.bytes) / 1e6, catRate, catCpuRate, csvRate / catRate,
                    csvCpuRate / catCpuRate);
        std::fflush(stdout);
    }
    std::filesystem::remove_all(dir);
    return failures == 0 ? 0 : 1;
}
