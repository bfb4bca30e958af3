// Benchmarks of the viewer's data source on a 1 GiB recording generated in a temporary
// directory: indexing by Open beside `cat FILE > /dev/null`, cached and cold, and random Sample
// access with a small window beside random 16 KiB reads of the same file. Ratios are printed at
// the end; the recording is deleted afterwards.
#include "files/in_out_file.h"
#include "files/roll_format.h"
#include "support/temp_dir.h"
#include "viewer/roll_data_source.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// posix_spawnp in RunCat passes this process's own environment on to cat through this pointer.
extern char** environ;

namespace {

// GenerateRecording stops once the file has reached this size, checking only between whole blocks,
// so the file can end slightly past 1 GiB.
constexpr uint64_t kTargetBytes = 1ull << 30;

// GenerateRecording sets these before any benchmark is registered. g_samples is the count every
// open is checked against and the range for random sample indices.
std::string g_dir;
std::string g_file;
uint64_t g_samples = 0;
// Keyed by a readable name that the ratio lines in main look up. It keeps the best time, because
// the framework itself reports means.
std::map<std::string, double> g_best; // seconds per iteration, best of the run

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The first time for a name is stored, and later times replace it only when lower. For example,
// 0.8, 0.6 and 0.7 s leave 0.6 s.
void Keep(const std::string& name, double seconds) {
    auto [it, inserted] = g_best.emplace(name, seconds);
    if (!inserted && seconds < it->second) {
        it->second = seconds;
    }
}

// A slow signal with a few escapes, a time-base and range record every million samples.
void GenerateRecording() {
    // Removed when the program ends.
    static const k740::test::TempDir temp("k740-roll-bench");
    // Without a directory no benchmark can run, so the program ends here.
    if (temp.Path().empty()) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    // The TempDir is static so the directory, and the recording in it, outlive this function and
    // every benchmark after it.
    g_dir = temp.Path();
    g_file = g_dir + "/bench.dta";
    k740::TInOutFile f;
    if (!f.Create(g_file)) {
        std::exit(1);
    }
    // A range and a time-base record come before the first sample.
    f.AppendRecord(k740::RollMarkRange, 3);
    f.AppendRecord(k740::RollMarkTimeBase, 18);
    std::vector<uint8_t> block(1 << 20);
    // A fixed seed gives the same recording on every run, so results from different runs stay
    // comparable.
    std::mt19937 rng(1);
    // phase runs on across blocks, so the 997-sample halves of the signal continue from one block
    // into the next.
    uint64_t phase = 0;
    while (f.Size() < kTargetBytes) {
        for (uint8_t& s : block) {
            s = static_cast<uint8_t>(128 +
                                     127 * ((phase++ / 997) % 2 ? 1 : -1) * (rng() % 100) / 100);
        }
        // Overwrites 64 random places per block with 0xFE and 0xFF in turn; these are the escapes
        // the comment above mentions.
        for (int i = 0; i < 64; ++i) {
            block[rng() % block.size()] = static_cast<uint8_t>(0xFE + i % 2);
        }
        f.AppendSamples(block.data(), block.size());
        // Counts each block in full, overwritten places included, since every byte in the block is
        // a sample.
        g_samples += block.size();
        // One range record after each block, so one per 2^20 samples, with a value from 0 to 8.
        f.AppendRecord(k740::RollMarkRange, static_cast<uint32_t>(rng() % 9));
    }
    f.Close();
}

// fdatasync writes any dirty pages out first, because POSIX_FADV_DONTNEED can drop only clean
// pages. An offset and length of 0 cover the whole file.
void DropFromCache() {
    const int fd = ::open(g_file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

// Reads the whole file in 1 MiB pieces only to bring it into the page cache; the data is thrown
// away.
void WarmCache() {
    const int fd = ::open(g_file.c_str(), O_RDONLY | O_CLOEXEC);
    std::vector<char> buffer(1 << 20);
    while (fd >= 0 && ::read(fd, buffer.data(), buffer.size()) > 0) {
    }
    ::close(fd);
}

// cat's standard output is opened on /dev/null in the child, so the time covers reading the file
// and discarding it. The call waits for cat to exit and only times it.
void RunCat() {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::string program = "cat";
    std::string file = g_file;
    char* argv[] = {program.data(), file.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "cat", &actions, nullptr, argv, environ) == 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
}

// Pausing keeps the cache eviction or warming out of the framework's time. The times kept through
// Keep start after ResumeTiming, so they leave it out too.
void CacheState(benchmark::State& state, bool cold) {
    state.PauseTiming();
    if (cold) {
        DropFromCache();
    } else {
        WarmCache();
    }
    state.ResumeTiming();
}

void BM_Cat(benchmark::State& state, bool cold) {
    for (auto _ : state) {
        CacheState(state, cold);
        const auto start = std::chrono::steady_clock::now();
        RunCat();
        Keep(cold ? "cat cold" : "cat cached", Seconds(start));
    }
    // Bytes per iteration times the iteration count lets the framework print a throughput figure.
    state.SetBytesProcessed(
        static_cast<int64_t>(state.iterations() * std::filesystem::file_size(g_file)));
}

// windowLimit 0: the window the budget allows (the whole recording here), as the viewer opens it.
void BM_Open(benchmark::State& state, bool cold, uint64_t windowLimit, const char* name) {
    for (auto _ : state) {
        CacheState(state, cold);
        // A fresh source in every iteration, so each Open indexes the file from scratch.
        k740::TRollDataSource source;
        source.SetWindowLimit(windowLimit);
        const auto start = std::chrono::steady_clock::now();
        // A failed open or a wrong sample count stops this benchmark before anything is kept. The
        // ratio lines that need its name are then skipped.
        if (!source.Open(g_file, true, false) || source.SampleCount() != g_samples) {
            state.SkipWithError("open failed");
            return;
        }
        // Taken before the source is destroyed, so the destructor counts in the framework's time
        // but not in g_best.
        Keep(name, Seconds(start));
    }
    state.SetBytesProcessed(
        static_cast<int64_t>(state.iterations() * std::filesystem::file_size(g_file)));
    state.counters["samples"] = static_cast<double>(g_samples);
}

void BM_RandomSample(benchmark::State& state) {
    k740::TRollDataSource source;
    // The window limit comes from the registered argument, 1 or 4096, and is set before Open, as
    // in BM_Open.
    source.SetWindowLimit(static_cast<uint64_t>(state.range(0)));
    WarmCache();
    // Open and cache warming happen before the timed loop, so only the Sample calls are measured.
    source.Open(g_file, true, false);
    std::mt19937_64 rng(2);
    uint64_t sum = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        sum += source.Sample(rng() % g_samples);
    }
    // Summing the samples and passing the sum here keeps the Sample calls from being optimised
    // away.
    benchmark::DoNotOptimize(sum);
    // The window size is part of the name, so the two arguments keep separate entries that match
    // the ratio lines.
    Keep("sample window " + std::to_string(state.range(0)),
         Seconds(start) / static_cast<double>(state.iterations()));
}

void BM_RandomPread(benchmark::State& state) {
    WarmCache();
    const int fd = ::open(g_file.c_str(), O_RDONLY | O_CLOEXEC);
    const uint64_t size = std::filesystem::file_size(g_file);
    std::vector<uint8_t> buffer(16384);
    std::mt19937_64 rng(2);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            ::pread(fd, buffer.data(), buffer.size(), static_cast<off_t>(rng() % (size - 16384))));
    }
    Keep("pread 16 KiB", Seconds(start) / static_cast<double>(state.iterations()));
    ::close(fd);
}

} // namespace

int main(int argc, char** argv) {
    // Initialize takes the framework's own flags out of argc and argv before anything else runs.
    benchmark::Initialize(&argc, argv);
    GenerateRecording();
    // Cached runs are registered before cold ones. Each cold iteration drops the file from the
    // cache itself, inside its paused section.
    benchmark::RegisterBenchmark("cat_cached", BM_Cat, false)
        ->Iterations(5)
        ->Unit(benchmark::kMillisecond);
    // 1 << 20 is the small window; 0 below means the full window described above BM_Open.
    benchmark::RegisterBenchmark("open_index_cached", BM_Open, false, 1u << 20,
                                 "open small window cached")
        ->Iterations(5)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("open_full_window_cached", BM_Open, false, 0,
                                 "open full window cached")
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("cat_cold", BM_Cat, true)
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("open_index_cold", BM_Open, true, 1u << 20,
                                 "open small window cold")
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("random_sample", BM_RandomSample)
        ->Arg(1)
        ->Arg(4096)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("random_pread_16k", BM_RandomPread)->Unit(benchmark::kMicrosecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // g_file still exists here, because the static TempDir is destroyed only when the program
    // exits.
    std::printf("\nrecording: %llu samples, %llu bytes\n",
                static_cast<unsigned long long>(g_samples),
                static_cast<unsigned long long>(std::filesystem::file_size(g_file)));
    // std::map prints the names in alphabetical order.
    for (const auto& [name, seconds] : g_best) {
        std::printf("best %-28s %12.6f s\n", name.c_str(), seconds);
    }
    // A ratio is printed only when both names were recorded. For example, cat cached 0.25 s over
    // an open of 0.5 s prints 0.500.
    const auto ratio = [](const char* num, const char* den) {
        if (g_best.count(num) && g_best.count(den)) {
            std::printf("ratio %s / %s = %.3f\n", num, den, g_best[num] / g_best[den]);
        }
    };
    ratio("cat cached", "open small window cached");
    ratio("cat cached", "open full window cached");
    ratio("cat cold", "open small window cold");
    ratio("sample window 1", "pread 16 KiB");
    ratio("sample window 4096", "pread 16 KiB");
    if (g_best.count("open small window cached")) {
        // Samples indexed per second, from the best cached small-window open.
        std::printf("samples indexed per second (cached): %.3g\n",
                    static_cast<double>(g_samples) / g_best["open small window cached"]);
    }
    return 0;
}
