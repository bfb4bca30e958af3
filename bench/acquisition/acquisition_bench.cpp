// Full-memory records (63 blocks, both channels, real-time sampling) through Data on the
// in-process virtual instrument in virtual time, beside a plain copy of the same bytes, the
// virtual instrument's own bulk read of such a record, Data on a driver that costs nothing, and
// one equivalent-time reconstruction of a full record. Ratios against the copy are printed at the
// end.
#include "instrument/acquisition_buffers.h"
#include "instrument/data.h"
#include "instrument/epp_backend.h"
#include "instrument/ets.h"
#include "instrument/instrument_operations.h"
#include "instrument/instrument_state.h"
#include "instrument/port_backend.h"
#include "instrument/register_access.h"
#include "platform/clock.h"
#include "support/temp_dir.h"
#include "virtual-instrument/virtual_port.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr uint16_t kFullLengthCode = 63;
constexpr size_t kFullRecord = kFullLengthCode * k740::kBlockSamples;
constexpr int64_t kPollInterval = 1'000'000; // ns of virtual time between two Data calls

std::map<std::string, double> g_best; // seconds per iteration, best of the run

void Keep(const std::string& name, double seconds) {
    auto [it, inserted] = g_best.emplace(name, seconds);
    if (!inserted && seconds < it->second) {
        it->second = seconds;
    }
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

struct Rig {
    k740::VirtualClock clock;
    k740::VirtualPort port{clock.Source()};
};
Rig* g_rig = nullptr;

// The instrument layer on one virtual instrument at device 0, at the fastest real-time base,
// forcing every record so that each completes after its 63 blocks of samples.
bool StartRig(const std::string& runtime_dir) {
    ::setenv("XDG_RUNTIME_DIR", runtime_dir.c_str(), 1);
    g_rig = new Rig;
    k740::OpenPortLock();
    k740::AllocateAcquisitionBuffers();
    k740::ResetInstrumentState();
    k740::ResetScopeStatus();
    k740::ResetAcquisitionState();
    k740::InstrumentOptions options;
    g_rig->port.AddInstrument(0, options);
    k740::AttachZulepbDevice(&g_rig->port);
    k740::SetCentisecondSource([] {
        g_rig->clock.Advance(10'000);
        return g_rig->clock.CentisecondsOfDay();
    });
    if (k740::InitHardware(0, 1) != k740::kResultOk) {
        return false;
    }
    k740::SetTimeBase(6);
    k740::SetTriggerMode(4);
    return true;
}

// Calls Data until a full record is delivered, running between_polls after each call.
template <typename BetweenPolls> void AcquireFullRecord(BetweenPolls between_polls) {
    k740::DataOutputs out;
    uint16_t status = 0;
    do {
        status = k740::Data(kFullLengthCode,
                            status == k740::kDataNoData || status == k740::kDataReady
                                ? 0
                                : static_cast<uint8_t>(status),
                            out);
        between_polls();
    } while (status != k740::kDataReady);
}

void BM_DataFullRecord(benchmark::State& state) {
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        AcquireFullRecord([] { g_rig->clock.Advance(kPollInterval); });
        benchmark::DoNotOptimize(k740::TraceBufferA[kFullRecord - 1]);
        Keep("Data full record", Seconds(start));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 2 * kFullRecord));
}

// The virtual instrument's part of that record: one bulk read request on the port.
void BM_DeviceBulkRead(benchmark::State& state) {
    std::vector<uint8_t> transfer(k740::kTransferBufferSize);
    for (auto _ : state) {
        transfer[0] = static_cast<uint8_t>(kFullRecord);
        transfer[1] = static_cast<uint8_t>(kFullRecord >> 8);
        transfer[2] = transfer[3] = 0;
        transfer[4] = 1;
        transfer[5] = 0;
        uint32_t returned = 0;
        const auto start = std::chrono::steady_clock::now();
        g_rig->port.IoControl(k740::kRequestScopeData, nullptr, 0, transfer.data(),
                              static_cast<uint32_t>(transfer.size()), &returned);
        benchmark::DoNotOptimize(transfer.data());
        Keep("device bulk read", Seconds(start));
    }
}

// A plain copy of the same bytes: both channel blocks of a full record into two buffers.
void BM_PlainCopy(benchmark::State& state) {
    std::vector<uint8_t> source(k740::kTransferBufferSize, 0x5A);
    std::vector<uint8_t> a(k740::kTraceCapacity), b(k740::kTraceCapacity);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::memcpy(a.data(), source.data(), kFullRecord);
        std::memcpy(b.data(), source.data() + k740::kTransferChannelB, kFullRecord);
        benchmark::DoNotOptimize(a.data());
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
        Keep("plain copy", Seconds(start));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 2 * kFullRecord));
}

// A port driver that costs nothing: every record is complete at once and a bulk read is one copy
// of a prepared record. Data on it shows the layer's own share of the path.
class InstantDevice : public k740::ZulepbDevice {
public:
    InstantDevice() : record_(k740::kTransferBufferSize, 0x5A) {}
    bool IoControl(uint32_t code, const uint8_t*, uint32_t, uint8_t* output, uint32_t output_length,
                   uint32_t* returned) override {
        *returned = 0;
        if (code == k740::kRequestScopeData && output_length >= record_.size()) {
            std::memcpy(output, record_.data(), record_.size());
        } else if (code == k740::kRequestPortIo && output_length >= 1) {
            output[0] = 0; // status: complete
            *returned = 1;
        }
        return true;
    }

private:
    std::vector<uint8_t> record_;
};

void BM_DataOnInstantDevice(benchmark::State& state) {
    InstantDevice device;
    k740::AttachZulepbDevice(&device);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        AcquireFullRecord([] {});
        benchmark::DoNotOptimize(k740::TraceBufferA[kFullRecord - 1]);
        Keep("Data on instant device", Seconds(start));
    }
    k740::AttachZulepbDevice(&g_rig->port);
}

// One status register read, the poll's unit of register traffic (it includes the port timing
// delays of a register read).
void BM_StatusRead(benchmark::State& state) {
    InstantDevice device;
    k740::AttachZulepbDevice(&device);
    k740::InstrumentLockGuard lock;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(k740::ReadRegister(k740::StatusReg));
        Keep("status register read", Seconds(start));
    }
    k740::AttachZulepbDevice(&g_rig->port);
}

// One reconstruction of both channels of a full record sampled at every tenth position.
void BM_EtsReconstruction(benchmark::State& state) {
    std::vector<uint8_t> acc[2];
    std::vector<uint8_t> trace[2];
    for (int ch = 0; ch < 2; ++ch) {
        acc[ch].assign(k740::kEtsAccumulatorSize, 0);
        trace[ch].assign(k740::kTraceCapacity, 0);
        for (size_t i = 3; i < kFullRecord; i += 10) {
            acc[ch][i] = static_cast<uint8_t>(1 + (i * 7 + ch * 50) % 254);
        }
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int ch = 0; ch < 2; ++ch) {
            k740::EtsOutput output{trace[ch].data(), nullptr, false, false, 0};
            k740::EtsReconstructChannel(acc[ch].data(), kFullRecord, output);
        }
        benchmark::DoNotOptimize(trace[0].data());
        benchmark::DoNotOptimize(trace[1].data());
        Keep("ETS reconstruction", Seconds(start));
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const k740::test::TempDir runtime("k740-acq-bench");
    if (runtime.Path().empty() || !StartRig(runtime.Path())) {
        std::fprintf(stderr, "could not start the virtual instrument\n");
        return 1;
    }
    benchmark::RegisterBenchmark("data_full_record", BM_DataFullRecord)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("device_bulk_read", BM_DeviceBulkRead)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("data_on_instant_device", BM_DataOnInstantDevice)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("status_register_read", BM_StatusRead)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("plain_copy", BM_PlainCopy)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("ets_reconstruction", BM_EtsReconstruction)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    for (const auto& [name, seconds] : g_best) {
        std::printf("best %-22s %12.3f us\n", name.c_str(), seconds * 1e6);
    }
    if (g_best.count("Data full record") && g_best.count("plain copy") &&
        g_best.count("device bulk read") && g_best.count("ETS reconstruction") &&
        g_best.count("Data on instant device")) {
        const double copy = g_best["plain copy"];
        const double data = g_best["Data full record"];
        const double device = g_best["device bulk read"];
        std::printf("full records per second through Data: %.1f\n", 1.0 / data);
        std::printf("ratio Data full record / plain copy = %.2f (goal <= 3)\n", data / copy);
        std::printf("ratio (Data - device bulk read) / plain copy = %.2f\n",
                    (data - device) / copy);
        std::printf("ratio Data on instant device / plain copy = %.2f (the layer's own share)\n",
                    g_best["Data on instant device"] / copy);
        if (g_best.count("status register read")) {
            std::printf("ratio status register read / plain copy = %.2f\n",
                        g_best["status register read"] / copy);
        }
        std::printf("ratio ETS reconstruction / plain copy = %.2f\n",
                    g_best["ETS reconstruction"] / copy);
    }
    k740::AttachZulepbDevice(nullptr);
    k740::SetCentisecondSource({});
    k740::FreeAcquisitionBuffers();
    k740::ClosePortLock();
    delete g_rig;
    return 0;
}
