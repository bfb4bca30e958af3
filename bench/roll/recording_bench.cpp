// Ten minutes of roll recording at 50 000 samples per second per channel in virtual time: the
// blocks an idle loop of 4 ms would hand over, through roll mode's chart and recorder into the
// two files. Reports the CPU share of the recording's real duration, the write throughput, the
// ratio against writing the same bytes with plain write calls, and whether the files read back
// complete and without a gap record.
#include "files/roll_format.h"
#include "panels/roll_mode.h"
#include "support/temp_dir.h"
#include "viewer/roll_data_source.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace k740 {
namespace {

constexpr int kSamplesPerSecond = 50000;
constexpr int kSeconds = 600;
constexpr int kBlock = 200; // 4 ms of samples

struct BenchHost : RollModeHost {
    bool RecordingTicked() const override { return true; }
    std::string RecordingName() const override { return "bench"; }
    int Range(int) const override { return 3; }
    int TimeBasePosition() const override { return 0; }
    void MoveTimeBase(int) override {}
    void ShowRollRate(int) override {}
    void RedrawLevelMarks() override {}
    bool HtOn() const override { return false; }
    bool HasHtSwitch() const override { return true; }
    void SwitchHtOff() override {}
    void SetHardwareMode(int) override {}
    void SetTimeBaseRollRange(bool) override {}
    void ShowRollControls(bool) override {}
    void SetRollModeActive(bool) override {}
    void SetModeCaption(const char*) override {}
    void EnableViewRecording(bool) override {}
    void ReapplyTimeBase() override {}
    void Repaint() override {}
};

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void TenMinutesAt50k(benchmark::State& state) {
    const test::TempDir temp("k740-recording");
    const std::string& dir = temp.Path();
    std::vector<uint8_t> a(kBlock), b(kBlock);
    const int blocks = kSamplesPerSecond * kSeconds / kBlock;
    for (auto _ : state) {
        BenchHost host;
        Raster raster;
        TRollView view(raster);
        const std::string directory = dir + "/";
        RollMode roll(host, view, directory);
        roll.Enter();
        roll.SpeedChanged(0);
        const double cpu0 = CpuSeconds();
        const double wall0 = WallSeconds();
        for (int k = 0; k < blocks; ++k) {
            for (int i = 0; i < kBlock; ++i) {
                a[static_cast<std::size_t>(i)] = static_cast<uint8_t>(k + i); // escapes included
                b[static_cast<std::size_t>(i)] = static_cast<uint8_t>(255 - i);
            }
            roll.Sink(a.data(), b.data(), kBlock, false);
        }
        roll.Leave();
        const double cpu = CpuSeconds() - cpu0;
        const double wall = WallSeconds() - wall0;
        const auto bytes = std::filesystem::file_size(dir + "/bench.dta") +
                           std::filesystem::file_size(dir + "/bench.dtb");

        // The same bytes with plain write calls, as the measure of what the disk itself costs.
        std::vector<uint8_t> plain(static_cast<std::size_t>(bytes / 2 / blocks));
        const int fd = ::open((dir + "/plain").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const double plain0 = WallSeconds();
        for (int k = 0; k < 2 * blocks; ++k) {
            benchmark::DoNotOptimize(::write(fd, plain.data(), plain.size()));
        }
        const double plainWall = WallSeconds() - plain0;
        ::close(fd);

        TRollDataSource source;
        uint64_t gaps = 0;
        uint64_t samples = 0;
        if (source.Open(dir + "/bench.dta", false, false)) {
            samples = source.SampleCount();
            for (size_t i = 0; i < source.RecordCount(); ++i) {
                gaps += source.Record(i).type == RollMarkGap;
            }
        }
        state.counters["cpu_share_of_10min"] = cpu / kSeconds;
        state.counters["write_MB_per_s"] = static_cast<double>(bytes) / wall / 1e6;
        state.counters["vs_plain_writes"] = wall / plainWall;
        state.counters["samples_read_back"] = static_cast<double>(samples);
        state.counters["samples_expected"] = static_cast<double>(blocks) * kBlock;
        state.counters["gap_records"] = static_cast<double>(gaps);
    }
}
BENCHMARK(TenMinutesAt50k)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
} // namespace k740

BENCHMARK_MAIN();
