// SetRange through the EPP back end and the zulepbd port service, beside the bare round trip of
// the same number of port requests on the same socket. Prints the layer's overhead ratio.
#include "instrument/epp_backend.h"
#include "instrument/instrument_lifecycle.h"
#include "instrument/instrument_operations.h"
#include "instrument/port_backend.h"
#include "instrument/zulepb_socket_client.h"
#include "platform/runtime_dir.h"
#include "support/child_process.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <thread>

namespace {

using namespace k740;

struct RecordedRequest {
    uint32_t code;
    std::vector<uint8_t> input;
    uint32_t output_length;
};

// Records the requests of a cycle of SetRange calls, forwarding them to the service.
class RecordingDevice : public ZulepbDevice {
public:
    bool IoControl(uint32_t code, const uint8_t* input, uint32_t input_length, uint8_t* output,
                   uint32_t output_length, uint32_t* returned) override {
        requests.push_back({code, {input, input + input_length}, output_length});
        return PortServiceClient().IoControl(code, input, input_length, output, output_length,
                                             returned);
    }
    std::vector<RecordedRequest> requests;
};

// One cycle through the nine ranges, as the port saw it.
std::vector<RecordedRequest> cycle;

void SetRangeThroughLayer(benchmark::State& state) {
    int range = 0;
    for (auto _ : state) {
        SetRange(0, range);
        range = (range + 1) % 9;
    }
    state.SetItemsProcessed(state.iterations());
}

// The very requests of a SetRange cycle replayed straight on the client: the same work for the
// service, without the layer. One iteration is one ninth of the cycle.
void BareRoundTrips(benchmark::State& state) {
    ZulepbSocketClient& client = PortServiceClient();
    uint8_t output[8];
    size_t next = 0;
    const size_t per_call = (cycle.size() + 8) / 9;
    for (auto _ : state) {
        for (size_t i = 0; i < per_call; ++i) {
            const RecordedRequest& r = cycle[next];
            next = (next + 1) % cycle.size();
            uint32_t returned = 0;
            client.IoControl(r.code, r.input.data(), static_cast<uint32_t>(r.input.size()), output,
                             r.output_length, &returned);
        }
    }
    state.SetItemsProcessed(state.iterations());
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            auto it = run.counters.find("items_per_second");
            if (it != run.counters.end() && run.aggregate_name == "median")
                rates[run.run_name.function_name] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> rates;
};

} // namespace

int main(int argc, char** argv) {
    const k740::test::TempDir runtime("k740-bench");
    if (runtime.Path().empty())
        return 1;
    setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
    unsetenv("K740_VIRTUAL_USB");
    k740::test::ChildProcess service({k740::test::BinDirectory() + "zulepbd"});
    k740::test::WaitUntil([] { return PortServiceClient().Connect(); });

    InstrumentStartUp();
    if (InitHardware(0, 0) != kResultOk) {
        std::fprintf(stderr, "no instrument behind zulepbd\n");
        InstrumentShutDown();
        return 1;
    }
    RecordingDevice recorder;
    AttachZulepbDevice(&recorder);
    for (int range = 0; range < 9; ++range)
        SetRange(0, range);
    AttachZulepbDevice(nullptr);
    cycle = std::move(recorder.requests);
    std::printf("port requests per SetRange: %.1f\n", static_cast<double>(cycle.size()) / 9.0);

    // Both wait on the service most of the time: rates by wall-clock time.
    benchmark::RegisterBenchmark("SetRange through the layer", SetRangeThroughLayer)->UseRealTime();
    benchmark::RegisterBenchmark("Bare round trips, same count", BareRoundTrips)->UseRealTime();
    // The machine may be busy: short repetitions of both, interleaved, compared by their medians.
    std::vector<char*> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=9";
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    char aggregates[] = "--benchmark_report_aggregates_only=true";
    args.insert(args.begin() + 1, {repetitions, interleave, aggregates});
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double layer = reporter.rates["SetRange through the layer"];
    const double bare = reporter.rates["Bare round trips, same count"];
    if (layer > 0 && bare > 0) {
        std::printf("medians: SetRange calls/s: %.0f; bare equivalents/s: %.0f; layer overhead: "
                    "%.1f %% (goal < 20 %%)\n",
                    layer, bare, (bare / layer - 1.0) * 100.0);
    }
    InstrumentShutDown();
    return 0;
}
