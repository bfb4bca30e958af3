// One client's request stream on the server: splits it into frames, executes each request on
// this process's instrument layer and builds the replies.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "signalhub/trace_pack.h"

namespace k740 {

enum class HubInstrument {
    Simulation, // the instrument layer's simulated traces; no hardware is touched
    Hardware,   // whatever InitHardware finds (a virtual instrument behind the port service)
};

struct HubRecordInfo {
    size_t length;      // bytes sent of each trace buffer
    uint32_t crcA;      // CRC-32 of those bytes of channel A
    uint32_t crcB;      // and of channel B
    uint8_t generation; // the generation echoed with them
};

class HubSession {
public:
    explicit HubSession(HubInstrument instrument);

    // A new client: whatever the previous one left half-sent is dropped.
    void Reset();

    // Takes bytes received from the client. Replies are appended to replies and chat texts to
    // chats. Bytes that cannot start a request are skipped one at a time.
    void Receive(const uint8_t* bytes, size_t count, std::vector<uint8_t>& replies,
                 std::vector<std::string>& chats);

    // Between requests: on the simulation, when the last request was Data and delivered a
    // record, the next record is acquired and packed now, while the client is busy with the one
    // it got. A Data request with the same length code is answered with it; any other request
    // first drops it, so that no record reflects settings older than the request before it.
    void PrepareNextRecord();

    // Called for every record sent (a diagnostic trail for tests and troubleshooting).
    void SetRecordObserver(std::function<void(const HubRecordInfo&)> observer);

    // The frame that carries an operator's chat line to the client.
    static std::vector<uint8_t> ChatFrame(const std::string& text);

private:
    void Execute(uint8_t op, uint8_t sequence, const uint8_t* payload, size_t length,
                 std::vector<uint8_t>& replies, std::vector<std::string>& chats);
    void ReplyData(uint8_t sequence, const uint8_t* payload, std::vector<uint8_t>& replies);
    // Data on the instrument layer, and for a record its packing into packed_.
    void Acquire(uint16_t lengthCode, uint8_t pollCode);

    HubInstrument instrument_;
    std::vector<uint8_t> pending_;
    // Generation of the latest settings command executed, and the generation in force when the
    // record now being acquired was started.
    uint8_t appliedGeneration_ = 0;
    uint8_t recordGeneration_ = 0;
    RecordPacker packer_;
    // The latest acquisition: Data's status and outputs, and for a record its packed blocks.
    uint16_t status_ = 0;
    uint8_t descriptor_[3] = {};
    uint16_t lengthCode_ = 0;
    uint8_t pollCode_ = 0;
    size_t length_ = 0;
    std::vector<uint8_t> packed_[2];
    size_t packedLength_[2] = {};
    // The latest acquisition is a record acquired ahead of its request, not yet sent.
    bool prepared_ = false;
    bool dataWasLast_ = false; // the latest request executed was Data
    std::function<void(const HubRecordInfo&)> recordObserver_;
};

} // namespace k740
