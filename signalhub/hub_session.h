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

    // Called for every record sent (a diagnostic trail for tests and troubleshooting).
    void SetRecordObserver(std::function<void(const HubRecordInfo&)> observer);

    // The frame that carries an operator's chat line to the client.
    static std::vector<uint8_t> ChatFrame(const std::string& text);

private:
    void Execute(uint8_t op, uint8_t sequence, const uint8_t* payload, size_t length,
                 std::vector<uint8_t>& replies, std::vector<std::string>& chats);
    void ReplyData(uint8_t sequence, const uint8_t* payload, std::vector<uint8_t>& replies);

    HubInstrument instrument_;
    std::vector<uint8_t> pending_;
    // Generation of the latest settings command executed, and the generation in force when the
    // record now being acquired was started.
    uint8_t appliedGeneration_ = 0;
    uint8_t recordGeneration_ = 0;
    RecordPacker packer_;
    std::vector<uint8_t> packed_[2];
    std::function<void(const HubRecordInfo&)> recordObserver_;
};

} // namespace k740
