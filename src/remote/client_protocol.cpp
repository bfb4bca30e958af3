// Client frames, reply reading, the Data exchange with compressed traces, and chat frames.
#include "remote/client_protocol.h"

#include "remote/receive_queue.h"
#include "remote/trace_unpack.h"
#include "remote/transport.h"
#include "wire/little_endian.h"

#include <algorithm>
#include <cstring>

namespace k740 {

namespace {

using Deadline = ReceiveQueue::Clock::time_point;
constexpr int kNoFrame = -1;
constexpr size_t kChatHeaderSize = 4;
constexpr size_t kMaxChatText = 65535;
constexpr size_t kDataReplySize = 7;
// Longest time one Data poll waits for the part of the exchange it lacks. The acquisition cycle
// polls as fast as the user-interface thread is idle; without a wait it would spin and take the
// processor from the receiver thread (and, on the same machine, from the server). The wait is
// far shorter than anything a user notices, and a record that never comes still leaves every
// poll returning promptly.
constexpr std::chrono::microseconds kDataPollWait{2000};

RemoteClientState state;
// Bumped by the transport's threads on every connection change; the user-interface thread
// compares it to forget requests the previous connection will never answer.
std::atomic<uint32_t> connectionEpoch{0};
uint32_t seenEpoch = 0;

// A centring was sent and no status the server sent after it has reported its end yet, so the
// client's copy of the status keeps byte 14 set. A status request that was open when the centring
// was sent is answered with a status from before it.
constexpr size_t kCentringByte = 14;
bool centringRunning = false;
bool statusBeforeCentringOpen = false;

uint8_t privateTraceA[kTraceUnpackLimit + 1];
uint8_t privateTraceB[kTraceUnpackLimit + 1];
uint8_t* traceA = privateTraceA;
uint8_t* traceB = privateTraceB;

uint8_t packedBlock[kMaxCompressedBlock];
uint8_t frame[kChatHeaderSize + kMaxChatText];

std::chrono::milliseconds replyTimeout = kDefaultReplyTimeout;
std::function<void(const std::array<uint8_t, kStatusRecordSize>&)> statusHandler;
std::function<void(const std::string&)> chatHandler;
std::function<void(const uint8_t*, size_t)> frameSender;
std::function<void()> brokenHandler = LinkBreak;

void Send(const uint8_t* bytes, size_t count) {
    if (frameSender)
        frameSender(bytes, count);
    else
        LinkSend(bytes, count);
}

Deadline DeadlineFromNow() {
    return ReceiveQueue::Clock::now() + replyTimeout;
}

void ForgetRequestsOfOldConnection() {
    uint32_t epoch = connectionEpoch.load();
    if (epoch == seenEpoch)
        return;
    seenEpoch = epoch;
    // The rest of a reply the old connection was sending would be read as the start of the new
    // connection's replies.
    TheReceiveQueue().DropOldStream();
    state.DataRequestOpen = false;
    state.BlocksPending = false;
    state.DataStatus = 1;
    state.StatusRequestOpen = false;
    statusBeforeCentringOpen = false;
}

// The byte stream cannot be followed any further: forget what it promised and drop it.
void StreamBroken() {
    state.DataRequestOpen = false;
    state.BlocksPending = false;
    state.DataStatus = 1;
    state.StatusRequestOpen = false;
    statusBeforeCentringOpen = false;
    TheReceiveQueue().Discard();
    if (brokenHandler)
        brokenHandler();
}

bool Have(size_t count, bool wait, Deadline deadline) {
    ReceiveQueue& queue = TheReceiveQueue();
    if (queue.Available() >= count)
        return true;
    if (!wait)
        return false;
    return queue.WaitAvailable(count, deadline, [] { return !state.ServerConnected.load(); });
}

void StoreStatusRecord(const uint8_t* bytes, bool sentBeforeCentring) {
    std::copy_n(bytes, kStatusRecordSize, state.StatusRecord.begin());
    if (centringRunning && state.StatusRecord[kCentringByte] == 0) {
        if (sentBeforeCentring)
            state.StatusRecord[kCentringByte] = 1;
        else
            centringRunning = false;
    }
    if (statusHandler)
        statusHandler(state.StatusRecord);
}

// Takes the whole frame at the front of the queue and acts on it; kNoFrame when no whole frame
// could be had. Nothing is consumed unless the whole frame is there.
int ReadFrameUntil(bool wait, Deadline deadline, bool showChat) {
    if (state.BlocksPending)
        return kNoFrame; // the front of the queue is compressed data, not a frame
    ReceiveQueue& queue = TheReceiveQueue();
    uint8_t head[kChatHeaderSize];
    if (!Have(1, wait, deadline))
        return kNoFrame;
    queue.Peek(head, 1, false);
    uint8_t op = head[0];
    if (!IsKnownOpcode(op)) {
        StreamBroken();
        return kNoFrame;
    }
    size_t length = 2 + ReplyPayloadLength(op);
    if (ReplyCarriesStatus(op)) {
        length += kStatusRecordSize;
    } else if (op == kOpChatText || op == kOpData) {
        if (!Have(kChatHeaderSize, wait, deadline))
            return kNoFrame;
        queue.Peek(head, kChatHeaderSize, false);
        uint16_t word = GetU16(head + 2);
        if (op == kOpChatText)
            length += word;
        else if (word == kDataRecordComplete)
            length += kDataBlockHeaderSize;
    }
    if (!Have(length, wait, deadline))
        return kNoFrame;
    queue.Read(frame, length, false);

    switch (op) {
    case kOpSetRange:
    case kOpSetTimeTriggerConstant:
        StoreStatusRecord(frame + 2, false);
        break;
    case kOpGetScopeStatus:
        StoreStatusRecord(frame + 2, statusBeforeCentringOpen);
        state.StatusRequestOpen = false;
        statusBeforeCentringOpen = false;
        break;
    case kOpGetAllDevices:
        state.DeviceListResult = GetU16(frame + 2);
        for (size_t i = 0; i < state.DeviceWords.size(); ++i)
            state.DeviceWords[i] = GetU16(frame + 4 + 2 * i);
        break;
    case kOpSetHardwareMode:
        state.ModeResult = GetU16(frame + 2);
        break;
    case kOpInitHardware:
        state.InitResult = GetU16(frame + 2);
        break;
    case kOpData:
        state.DataStatus = GetU16(frame + 2);
        std::copy_n(frame + 4, 3, state.DataDescriptor.begin());
        if (state.DataStatus == kDataRecordComplete) {
            const uint8_t* header = frame + kDataReplySize;
            state.EchoedGeneration = header[0];
            state.BlockLengthA = GetU32(header + 2);
            state.BlockLengthB = GetU32(header + 6);
            if (state.BlockLengthA > kMaxCompressedBlock ||
                state.BlockLengthB > kMaxCompressedBlock) {
                StreamBroken();
                return kNoFrame;
            }
            state.BlocksPending = true;
        } else {
            state.DataRequestOpen = false;
        }
        break;
    case kOpChatText: {
        const char* text = reinterpret_cast<const char*>(frame + kChatHeaderSize);
        size_t textLength = length - kChatHeaderSize;
        state.ReceivedChatText.assign(text, strnlen(text, textLength));
        if (showChat && chatHandler)
            chatHandler(state.ReceivedChatText);
        break;
    }
    default:
        break; // no payload beyond its table length: dropped
    }
    return op;
}

// The opcode at the front of the queue, waiting for it until the deadline; kNoFrame when none
// came.
int FrontOpcode(Deadline deadline) {
    uint8_t op = 0;
    if (!Have(1, true, deadline) || TheReceiveQueue().Peek(&op, 1, false) != 1)
        return kNoFrame;
    return op;
}

// Takes both compressed blocks of a status-2 Data reply and unpacks them into the trace buffers.
bool TakeBlocks(bool wait, Deadline deadline) {
    size_t lengthA = state.BlockLengthA;
    size_t lengthB = state.BlockLengthB;
    if (!Have(lengthA + lengthB, wait, deadline))
        return false;
    ReceiveQueue& queue = TheReceiveQueue();
    queue.Read(packedBlock, lengthA, false);
    UnpackBlock(packedBlock, lengthA, traceA, kTraceUnpackLimit);
    queue.Read(packedBlock, lengthB, false);
    UnpackBlock(packedBlock, lengthB, traceB, kTraceUnpackLimit);
    state.DataRequestOpen = false;
    state.BlocksPending = false;
    state.DataStatus = 1;
    return true;
}

uint16_t FinishRecordIfQueued(Deadline deadline) {
    if (!TakeBlocks(true, deadline))
        return 1;
    state.DataCurrent = state.EchoedGeneration == state.SettingsGeneration;
    return kDataRecordComplete;
}

void SendRequest(uint8_t op, const uint8_t* payload, size_t length) {
    uint8_t bytes[2 + 4] = {op, state.SettingsGeneration};
    size_t n = RequestPayloadLength(op);
    if (payload)
        std::copy_n(payload, std::min(length, n), bytes + 2);
    Send(bytes, 2 + n);
}

} // namespace

RemoteClientState& RemoteState() {
    return state;
}

void BindTraceBuffers(uint8_t* a, uint8_t* b) {
    traceA = a ? a : privateTraceA;
    traceB = b ? b : privateTraceB;
}

void SetStatusRecordHandler(
    std::function<void(const std::array<uint8_t, kStatusRecordSize>&)> handler) {
    statusHandler = std::move(handler);
}

void SetReceivedChatHandler(std::function<void(const std::string&)> handler) {
    chatHandler = std::move(handler);
}

void SetFrameSender(std::function<void(const uint8_t*, size_t)> sender) {
    frameSender = std::move(sender);
}

void SetStreamBrokenHandler(std::function<void()> handler) {
    brokenHandler = std::move(handler);
}

void SetReplyTimeout(std::chrono::milliseconds timeout) {
    replyTimeout = timeout;
}

void SendSettingsCommand(uint8_t op, const uint8_t* payload, size_t length) {
    if (!IsKnownOpcode(op))
        return;
    ForgetRequestsOfOldConnection();
    if (op == kOpAutoCenter) {
        centringRunning = true;
        statusBeforeCentringOpen = state.StatusRequestOpen;
        state.StatusRecord[kCentringByte] = 1;
    }
    if (CommandTable[op].stepsGeneration) {
        ++state.SettingsGeneration;
        // A range change is confirmed by the next data reply, not assumed stale at once.
        if (op != kOpSetRange)
            state.DataCurrent = false;
    }
    SendRequest(op, payload, length);
}

bool SendSettingsCommandAwaitStatus(uint8_t op, const uint8_t* payload, size_t length) {
    SendSettingsCommand(op, payload, length);
    return WaitForReply(op);
}

uint16_t RemoteGetAllDevices(std::array<uint16_t, 16>& list) {
    if (!state.ServerConnected)
        return 0;
    ForgetRequestsOfOldConnection();
    SendRequest(kOpGetAllDevices, nullptr, 0);
    WaitForReply(kOpGetAllDevices);
    list = state.DeviceWords;
    return state.DeviceListResult;
}

uint16_t RemoteSetHardwareMode(uint8_t mode) {
    ForgetRequestsOfOldConnection();
    SendRequest(kOpSetHardwareMode, &mode, 1);
    WaitForReply(kOpSetHardwareMode);
    return state.ModeResult;
}

uint16_t RemoteInitHardware(uint8_t address, uint8_t force) {
    ForgetRequestsOfOldConnection();
    uint8_t payload[2] = {address, force};
    SendRequest(kOpInitHardware, payload, 2);
    WaitForReply(kOpInitHardware);
    return state.InitResult;
}

const std::array<uint8_t, kStatusRecordSize>& RemoteGetScopeStatus() {
    ForgetRequestsOfOldConnection();
    if (!state.StatusRequestOpen) {
        SendRequest(kOpGetScopeStatus, nullptr, 0);
        state.StatusRequestOpen = true;
    }
    return state.StatusRecord;
}

uint16_t RemoteData(uint16_t lengthCode, uint8_t pollCode, uint8_t out[3]) {
    ForgetRequestsOfOldConnection();
    if (!state.BlocksPending) {
        uint8_t op = 0;
        if (TheReceiveQueue().Peek(&op, 1, false) == 1 && op == kOpChatText &&
            ReadFrameUntil(false, Deadline{}, false) == kOpChatText)
            return kDataChatArrived;
    }
    return RemoteDataPoll(lengthCode, pollCode, out);
}

uint16_t RemoteDataPoll(uint16_t lengthCode, uint8_t pollCode, uint8_t out[3]) {
    ForgetRequestsOfOldConnection();
    if (state.DataCurrent != state.DataCurrentShown) {
        state.DataCurrentShown = state.DataCurrent;
        state.PendingPollCode = pollCode;
        return state.DataCurrent ? kDataSettingsConfirmed : kDataSettingsPending;
    }
    if (state.PendingPollCode != kNoPendingPollCode) {
        pollCode = state.PendingPollCode;
        state.PendingPollCode = kNoPendingPollCode;
    }
    lengthCode &= 0x3F;
    if (!state.DataRequestOpen) {
        uint8_t payload[3];
        PutU16(payload, lengthCode);
        payload[2] = pollCode;
        SendRequest(kOpData, payload, sizeof payload);
        std::copy(state.DataDescriptor.begin(), state.DataDescriptor.end(), out);
        state.DataRequestOpen = true;
    }
    const Deadline deadline = ReceiveQueue::Clock::now() + kDataPollWait;
    if (state.DataStatus == kDataRecordComplete)
        return FinishRecordIfQueued(deadline);
    // A chat frame that arrives meanwhile is left at the front: the next Data call takes it
    // and reports it as 9.
    if (FrontOpcode(deadline) != kOpChatText)
        ReadFrameUntil(true, deadline, true);
    // Status 2 means the trace buffers hold the record: a reply that has just announced its
    // blocks reports 2 only once they are unpacked.
    if (state.DataStatus == kDataRecordComplete)
        return FinishRecordIfQueued(deadline);
    return state.DataStatus;
}

uint8_t ReadFrame(bool wait) {
    ForgetRequestsOfOldConnection();
    int op = ReadFrameUntil(wait, DeadlineFromNow(), true);
    return op == kNoFrame ? 0 : static_cast<uint8_t>(op);
}

bool WaitForReply(uint8_t op) {
    Deadline deadline = DeadlineFromNow();
    while (ReceiveQueue::Clock::now() < deadline) {
        if (state.BlocksPending && !TakeBlocks(true, deadline))
            return false;
        int got = ReadFrameUntil(true, deadline, true);
        if (got == kNoFrame)
            return false;
        if (got == op)
            return true;
    }
    return false;
}

void SendChatText(const std::string& text) {
    size_t textLength = std::min(text.size(), kMaxChatText - 1);
    uint8_t op = kOpChatText;
    uint8_t generation = state.SettingsGeneration;
    uint8_t length[2];
    PutU16(length, static_cast<uint16_t>(textLength + 1));
    std::string body = text.substr(0, textLength);
    Send(&op, 1);
    Send(&generation, 1);
    Send(length, 2);
    Send(reinterpret_cast<const uint8_t*>(body.c_str()), textLength + 1);
}

const std::string& ReceivedChatText() {
    return state.ReceivedChatText;
}

void OnConnectionChange(bool connected) {
    // Runs on the transport's thread before the new connection's first byte is queued.
    if (connected)
        TheReceiveQueue().MarkStreamStart();
    state.ServerConnected = connected;
    ++connectionEpoch;
}

} // namespace k740
