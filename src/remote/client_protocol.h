// The client side of the remote command protocol: frames out, replies, trace data and chat text
// in. Runs on the user-interface thread only; the receiver thread just fills the receive queue.
#pragma once
#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "wire/command_table.h"

namespace k740 {

// Remote-only Data status codes.
enum RemoteDataStatus : uint16_t {
    kDataRecordComplete = 2,
    kDataChatArrived = 9,
    kDataSettingsPending = 10,
    kDataSettingsConfirmed = 11,
};

constexpr uint8_t kNoPendingPollCode = 0xFF;

struct RemoteClientState {
    uint8_t SettingsGeneration = 0;
    bool DataCurrent = false;
    bool DataCurrentShown = false;
    uint8_t PendingPollCode = kNoPendingPollCode;
    bool DataRequestOpen = false;
    uint16_t DataStatus = 1;
    bool BlocksPending = false;
    uint32_t BlockLengthA = 0;
    uint32_t BlockLengthB = 0;
    uint8_t EchoedGeneration = 0;
    std::array<uint8_t, 3> DataDescriptor{};
    bool StatusRequestOpen = false;
    std::atomic<bool> ServerConnected{false};
    uint16_t DeviceListResult = 0;
    uint16_t ModeResult = 0;
    uint16_t InitResult = 0;
    std::array<uint16_t, 16> DeviceWords{};
    std::array<uint8_t, kStatusRecordSize> StatusRecord{};
    std::string ReceivedChatText;
};

// The one protocol state of the process; created with the program and never reset.
RemoteClientState& RemoteState();

// Where replies land. The trace buffers must hold at least kTraceUnpackLimit bytes; null buffers
// select private ones (the unpacked bytes are then only counted).
void BindTraceBuffers(uint8_t* traceA, uint8_t* traceB);
// Called whenever a reply has replaced the status record.
void SetStatusRecordHandler(std::function<void(const std::array<uint8_t, kStatusRecordSize>&)>);
// ShowReceivedChat: called when a reader other than the Data operation meets a chat frame.
void SetReceivedChatHandler(std::function<void(const std::string&)> handler);
// Where frames go; the transport's LinkSend unless replaced (tests capture frames here).
void SetFrameSender(std::function<void(const uint8_t*, size_t)> sender);
// How a stream that can no longer be followed is dropped; the transport's LinkBreak by default.
void SetStreamBrokenHandler(std::function<void()> handler);
// Longest time one WaitForReply (and a blocking ReadFrame) waits for the server.
void SetReplyTimeout(std::chrono::milliseconds timeout);
constexpr std::chrono::milliseconds kDefaultReplyTimeout{5000};

// Settings commands: steps the generation for commands that change acquisition settings, clears
// DataCurrent for all of them except SetRange, and sends the frame. No reply is awaited.
void SendSettingsCommand(uint8_t op, const uint8_t* payload, size_t length);
// SetRange and SetTimeTriggerConstant: as above, then waits for the reply carrying the status
// record. Returns whether it came.
bool SendSettingsCommandAwaitStatus(uint8_t op, const uint8_t* payload, size_t length);

// GetAllDevices: 0 without sending while not connected; else the reply's result (the last kept
// result when none comes), the device words copied into list.
uint16_t RemoteGetAllDevices(std::array<uint16_t, 16>& list);
uint16_t RemoteSetHardwareMode(uint8_t mode);
uint16_t RemoteInitHardware(uint8_t address, uint8_t force);
// Sends one status request unless one is outstanding and returns the current copy at once.
const std::array<uint8_t, kStatusRecordSize>& RemoteGetScopeStatus();

// The Data operation of a remote device: a complete chat frame at the front of the queue is taken
// and reported as 9; otherwise one step of RemoteDataPoll. out is written only when a request is
// sent. A step that lacks the reply or the blocks waits for them for at most 2 ms, so that a
// caller polling in a loop does not spin, and then returns as it would have at once.
uint16_t RemoteData(uint16_t lengthCode, uint8_t pollCode, uint8_t out[3]);
uint16_t RemoteDataPoll(uint16_t lengthCode, uint8_t pollCode, uint8_t out[3]);

// Reads and acts on one frame; returns its opcode, or 0 when no complete frame could be had
// (without waiting; or waiting ran out of time, or the connection went away).
uint8_t ReadFrame(bool wait);
// Reads frames until one with the opcode arrives. False when the time limit passed, the
// connection went away or the stream broke first.
bool WaitForReply(uint8_t op);

void SendChatText(const std::string& text);
const std::string& ReceivedChatText();

// The transport's connection callback.
void OnConnectionChange(bool connected);

} // namespace k740
