// Data: the one operation that moves samples from the instrument into the trace buffers. Each
// call does one bounded step (start a record, look whether it is complete, or fetch and
// post-process it) and never waits for a trigger.
#pragma once
#include <cstddef>
#include <cstdint>

namespace k740 {

constexpr size_t kBlockSamples = 512;
constexpr uint16_t kMaxLengthCode = 63;

// Status of a Data call. The caller passes the last status back as the cycle state.
constexpr uint16_t kDataStart = 0;      // cycle state: start a new record
constexpr uint16_t kDataInProgress = 1; // triggered (roll: recording started), no new data yet
constexpr uint16_t kDataReady = 2;      // new data in the trace buffers
constexpr uint16_t kDataWaiting = 3;    // armed, not triggered, or awaiting a single/manual trigger
constexpr uint16_t kDataStopRoll = 4;   // cycle state in roll mode: stop the recording
constexpr uint16_t kDataNoData = 5;     // nothing usable; start over with cycle state 0
constexpr uint16_t kDataNotInitialised = 6; // HardwareInitialised is clear
constexpr uint16_t kDataPortLent = 7;       // the port is lent to the printer

struct DataOutputs {
    uint8_t ResultByte = 0;       // processing result of the record just delivered
    uint8_t Phase = 0;            // equivalent-time phase of that record; 0 in real time
    uint8_t InterleaveFactor = 1; // EtsFactor, written by every call
};

// length_code: record length in blocks of 512 samples, 1..63; other codes are refused with
// status 5 and never reach the instrument.
uint16_t Data(uint16_t length_code, uint8_t cycle_state, DataOutputs& out);

// The remote layer's Data step, used while InstrumentState.Remote is set.
using RemoteDataHandler = uint16_t (*)(uint16_t length_code, uint8_t cycle_state, DataOutputs& out);
void InstallRemoteDataHandler(RemoteDataHandler handler);

} // namespace k740
