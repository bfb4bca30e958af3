// Full-memory records per second: through a signalhub process over loopback, beside the same
// bytes sent raw over a loopback socket, beside local Data and beside the server's own answer to
// one Data request; the client's share of a record (framing, queue, unpacking) beside zlib's
// own inflate of the same blocks; and the server's packing of a record beside zlib's deflate.
#include "instrument/data.h"
#include "instrument/instrument_lifecycle.h"
#include "instrument/instrument_state.h"
#include "platform/message_hook.h"
#include "remote/client_protocol.h"
#include "remote/receive_queue.h"
#include "remote/remote_client.h"
#include "signalhub/hub_session.h"
#include "signalhub/trace_pack.h"
#include "support/temp_dir.h"
#include "wire/little_endian.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace k740 {
namespace {

constexpr uint16_t kFullMemory = 63;
constexpr size_t kRecordBytes = kFullMemory * kBlockSamples;

// CPU time of this thread: the shares below are compared by work done, whatever else the
// machine runs meanwhile.
double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void StartInstrumentLayer() {
    static bool started = [] {
        // Removed when the program ends.
        static const test::TempDir runtime("k740-bench");
        if (!runtime.Path().empty())
            setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
        SetMessageHook([](const std::string&, const std::string&, MessageIcon) {});
        InstrumentStartUp();
        InstrumentState.NoHardware = true;
        return true;
    }();
    (void)started;
}

// Simulated full-memory traces, packed as the server packs them.
struct PackedRecord {
    std::vector<uint8_t> a, b, plainA, plainB;
};

PackedRecord MakeRecord() {
    StartInstrumentLayer();
    InstrumentState.Remote = false;
    DataOutputs out;
    Data(kFullMemory, 0, out);
    PackedRecord record;
    record.plainA.assign(TraceBufferA, TraceBufferA + kRecordBytes);
    record.plainB.assign(TraceBufferB, TraceBufferB + kRecordBytes);
    for (auto* pair : {&record.a, &record.b}) {
        const std::vector<uint8_t>& plain = pair == &record.a ? record.plainA : record.plainB;
        uLongf length = compressBound(plain.size());
        pair->resize(length);
        compress2(pair->data(), &length, plain.data(), plain.size(), Z_BEST_SPEED);
        pair->resize(length);
    }
    return record;
}

void BM_LocalData(benchmark::State& state) {
    StartInstrumentLayer();
    InstrumentState.Remote = false;
    for (auto _ : state) {
        DataOutputs out;
        benchmark::DoNotOptimize(Data(kFullMemory, 0, out));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LocalData)->Unit(benchmark::kMicrosecond);

// The server's work on one Data request, in process: the simulated record and its packing.
void BM_ServerDataReply(benchmark::State& state) {
    StartInstrumentLayer();
    InstrumentState.Remote = false;
    HubSession session(HubInstrument::Simulation);
    const uint8_t request[] = {kOpData, 0, kFullMemory, 0, 0};
    std::vector<uint8_t> replies;
    std::vector<std::string> chats;
    for (auto _ : state) {
        replies.clear();
        session.Receive(request, sizeof request, replies, chats);
        benchmark::DoNotOptimize(replies.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ServerDataReply)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A signalhub child process on a free loopback port.
struct Hub {
    Hub() {
        int out[2];
        if (pipe(out) != 0)
            return;
        pid = fork();
        if (pid == 0) {
            dup2(out[1], STDOUT_FILENO);
            int devnull = open("/dev/null", O_RDONLY);
            dup2(devnull, STDIN_FILENO);
            execl(SIGNALHUB_PATH, SIGNALHUB_PATH, "--port", "0", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        char line[128] = {};
        ssize_t n = read(out[0], line, sizeof line - 1);
        output = out[0];
        std::string text(line, n > 0 ? static_cast<size_t>(n) : 0);
        size_t colon = text.rfind(':');
        if (colon != std::string::npos)
            port = static_cast<uint16_t>(std::atoi(text.c_str() + colon + 1));
    }
    ~Hub() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        close(output);
    }
    pid_t pid = -1;
    int output = -1;
    uint16_t port = 0;
};

void BM_RemoteRecords(benchmark::State& state) {
    StartInstrumentLayer();
    Hub hub;
    if (hub.port == 0 || StartRemoteClient("127.0.0.1", hub.port) != 0) {
        state.SkipWithError("no server");
        return;
    }
    for (int i = 0; i < 500 && !RemoteState().ServerConnected; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    uint16_t status = 0;
    size_t polls = 0;
    for (auto _ : state) {
        do {
            DataOutputs out;
            status = Data(kFullMemory, static_cast<uint8_t>(status), out);
            ++polls;
        } while (status != kDataReady && polls < 100000000);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["polls_per_record"] =
        static_cast<double>(polls) / static_cast<double>(state.iterations());
    StopRemoteClient();
}
BENCHMARK(BM_RemoteRecords)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The two uncompressed traces of a record, raw over a loopback socket, one record per round trip
// as the Data exchange does.
void BM_RawLoopbackRecords(benchmark::State& state) {
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener, 1);
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    int client = socket(AF_INET, SOCK_STREAM, 0);
    connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address);
    int server = accept(listener, nullptr, nullptr);
    std::thread sender([server] {
        std::vector<uint8_t> record(2 * kRecordBytes, 0x55);
        uint8_t request;
        while (recv(server, &request, 1, 0) == 1 && request == 1)
            send(server, record.data(), record.size(), MSG_NOSIGNAL);
    });
    std::vector<uint8_t> buffer(2 * kRecordBytes);
    for (auto _ : state) {
        uint8_t request = 1;
        send(client, &request, 1, MSG_NOSIGNAL);
        size_t got = 0;
        while (got < buffer.size()) {
            ssize_t n = recv(client, buffer.data() + got, buffer.size() - got, 0);
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
    }
    uint8_t stop = 0;
    send(client, &stop, 1, MSG_NOSIGNAL);
    sender.join();
    close(client);
    close(server);
    close(listener);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RawLoopbackRecords)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The client's work on one queued record: reading the reply frame, taking both blocks from the
// queue and unpacking them into the trace buffers. Only the poll is timed, not the queue filling.
void BM_ClientShareOfARecord(benchmark::State& state) {
    PackedRecord record = MakeRecord();
    std::vector<uint8_t> reply = {kOpData, 0, 2, 0, 0, 0, 1};
    uint8_t header[kDataBlockHeaderSize] = {RemoteState().SettingsGeneration, 0};
    PutU32(header + 2, static_cast<uint32_t>(record.a.size()));
    PutU32(header + 6, static_cast<uint32_t>(record.b.size()));
    reply.insert(reply.end(), header, header + kDataBlockHeaderSize);
    reply.insert(reply.end(), record.a.begin(), record.a.end());
    reply.insert(reply.end(), record.b.begin(), record.b.end());
    std::vector<uint8_t> traceA(kTraceUnpackLimit), traceB(kTraceUnpackLimit);
    BindTraceBuffers(traceA.data(), traceB.data());
    SetFrameSender([](const uint8_t*, size_t) {});
    OnConnectionChange(false);
    ReceiveQueue& queue = TheReceiveQueue();
    queue.Discard();
    uint8_t out[3];
    for (auto _ : state) {
        for (size_t i = 0; i < reply.size(); i += ReceiveQueue::kBlockSize)
            queue.Append(reply.data() + i, std::min(ReceiveQueue::kBlockSize, reply.size() - i));
        double start = ThreadSeconds();
        uint16_t status;
        do
            status = RemoteDataPoll(kFullMemory, 0, out);
        while (status != kDataReady);
        state.SetIterationTime(ThreadSeconds() - start);
    }
    if (!std::equal(record.plainA.begin(), record.plainA.end(), traceA.begin()))
        state.SkipWithError("unpacked record differs");
    SetFrameSender({});
    BindTraceBuffers(nullptr, nullptr);
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(2 * kRecordBytes));
}
BENCHMARK(BM_ClientShareOfARecord)->Unit(benchmark::kMicrosecond)->UseManualTime();

// zlib alone: the same two blocks inflated in one call each, timed the same way.
void BM_ZlibInflateOfARecord(benchmark::State& state) {
    PackedRecord record = MakeRecord();
    std::vector<uint8_t> plain(kTraceUnpackLimit);
    for (auto _ : state) {
        double start = ThreadSeconds();
        for (const auto* packed : {&record.a, &record.b}) {
            uLongf length = plain.size();
            uncompress(plain.data(), &length, packed->data(), packed->size());
            benchmark::DoNotOptimize(plain.data());
        }
        state.SetIterationTime(ThreadSeconds() - start);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(2 * kRecordBytes));
}
BENCHMARK(BM_ZlibInflateOfARecord)->Unit(benchmark::kMicrosecond)->UseManualTime();

// The server's packing of one record's two traces, as signalhub packs them (one packer per
// channel, timed on this thread alone).
void BM_ServerPackOfARecord(benchmark::State& state) {
    PackedRecord record = MakeRecord();
    TracePacker packers[2];
    std::vector<uint8_t> packed(kMaxCompressedBlock);
    size_t packedBytes = 0;
    for (auto _ : state) {
        double start = ThreadSeconds();
        packedBytes = 0;
        for (int channel = 0; channel < 2; ++channel) {
            const std::vector<uint8_t>& plain = channel == 0 ? record.plainA : record.plainB;
            packedBytes +=
                packers[channel].Pack(plain.data(), plain.size(), packed.data(), packed.size());
        }
        state.SetIterationTime(ThreadSeconds() - start);
    }
    state.counters["packed_bytes"] = static_cast<double>(packedBytes);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ServerPackOfARecord)->Unit(benchmark::kMicrosecond)->UseManualTime();

// zlib's deflate of the same two traces at its fastest level, by strategy: what the server
// packing is compared with.
void BM_ZlibDeflateOfARecord(benchmark::State& state) {
    PackedRecord record = MakeRecord();
    int strategy = static_cast<int>(state.range(0));
    std::vector<uint8_t> packed(compressBound(kRecordBytes));
    size_t packedBytes = 0;
    for (auto _ : state) {
        double start = ThreadSeconds();
        packedBytes = 0;
        for (const auto* plain : {&record.plainA, &record.plainB}) {
            z_stream stream{};
            deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 15, 8, strategy);
            stream.next_in = const_cast<Bytef*>(plain->data());
            stream.avail_in = static_cast<uInt>(plain->size());
            stream.next_out = packed.data();
            stream.avail_out = static_cast<uInt>(packed.size());
            deflate(&stream, Z_FINISH);
            packedBytes += stream.total_out;
            deflateEnd(&stream);
        }
        state.SetIterationTime(ThreadSeconds() - start);
    }
    state.counters["packed_bytes"] = static_cast<double>(packedBytes);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ZlibDeflateOfARecord)
    ->Arg(Z_DEFAULT_STRATEGY)
    ->Arg(Z_HUFFMAN_ONLY)
    ->Arg(Z_RLE)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime();

} // namespace
} // namespace k740

BENCHMARK_MAIN();
