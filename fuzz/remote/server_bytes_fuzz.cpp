// Arbitrary server bytes through the client's readers: the Data poll, ReadFrame and
// WaitForReply. The first bytes choose the sequence of readers, the rest is what the server sent.
#include "remote/client_protocol.h"
#include "remote/receive_queue.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

using namespace k740;

constexpr size_t kScriptLength = 8;
constexpr size_t kMaxInput = 200000; // below the queue's capacity: the fuzzer never waits

// Trace buffers of exactly the unpack limit, on the heap, so that a write past them is caught.
std::unique_ptr<uint8_t[]> traceA(new uint8_t[kTraceUnpackLimit]);
std::unique_ptr<uint8_t[]> traceB(new uint8_t[kTraceUnpackLimit]);

bool Setup() {
    SetFrameSender([](const uint8_t*, size_t) {});
    SetStreamBrokenHandler({});
    BindTraceBuffers(traceA.get(), traceB.get());
    SetReplyTimeout(std::chrono::milliseconds(0));
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = Setup();
    (void)ready;
    if (size < kScriptLength || size > kMaxInput)
        return 0;
    ReceiveQueue& queue = TheReceiveQueue();
    queue.Discard();
    // Disconnected: every wait ends as soon as the queued bytes run short. Each input starts as
    // a fresh connection with no request outstanding.
    OnConnectionChange(false);
    for (size_t i = kScriptLength; i < size; i += ReceiveQueue::kBlockSize)
        queue.Append(data + i, std::min(ReceiveQueue::kBlockSize, size - i));

    uint8_t out[3];
    for (size_t step = 0; step < 64 && queue.Available() > 0; ++step) {
        uint8_t choice = data[step % kScriptLength];
        size_t before = queue.Available();
        switch (choice & 3) {
        case 0:
            RemoteData(choice >> 2, choice, out);
            break;
        case 1:
            RemoteDataPoll(choice >> 2, choice, out);
            break;
        case 2:
            ReadFrame(true);
            break;
        case 3:
            WaitForReply(static_cast<uint8_t>((choice >> 2) % kCommandCount));
            break;
        }
        if (queue.Available() == before && (choice & 3) >= 2)
            break; // nothing more can be read
    }
    return 0;
}
