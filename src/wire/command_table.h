// The remote command table: opcode, request and reply payload formats and names of the 39
// commands that travel between the client and the server.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace k740 {

enum Opcode : uint8_t {
    kOpNetCommunicationError = 0,
    kOpSet110 = 1,
    kOpSetShapePrediction = 2,
    kOpSetEPPBase = 3,
    kOpShapePredictionSensitivity = 4,
    kOpSetHT = 5,
    kOpSetTriggerMode = 6,
    kOpStartManualTrigger = 7,
    kOpStartSingleTrigger = 8,
    kOpSetRollModeTimeLength = 9,
    kOpSetHTModeDataLength = 10,
    kOpCompensationGenerator = 11,
    kOpSetGround = 12,
    kOpAutoCenter = 13,
    kOpSetTF = 14,
    kOpDeInitHardware = 15,
    kOpSetTimeBase = 16,
    kOpSetVert1 = 17,
    kOpSetVert2 = 18,
    kOpSetTrigger = 19,
    kOpSetRange = 20,
    kOpSetDC = 21,
    kOpSetShielding = 22,
    kOpSetShieldingDepth = 23,
    kOpSetTriggerSource = 24,
    kOpSetTriggerLogic = 25,
    kOpSetExtendedTriggerMode = 26,
    kOpSetExtendedTriggerConstant = 27,
    kOpSetTimeTriggerConstant = 28,
    kOpSetPrinterBase = 29,
    kOpActivatePrinterPort = 30,
    kOpIsScopeCommunicationOK = 31,
    kOpRestoreCommunication = 32,
    kOpGetAllDevices = 33,
    kOpSetHardwareMode = 34,
    kOpData = 35,
    kOpGetScopeStatus = 36,
    kOpInitHardware = 37,
    kOpChatText = 38,
};

constexpr size_t kCommandCount = 39;
constexpr size_t kStatusRecordSize = 23;
constexpr size_t kDataBlockHeaderSize = 10;
constexpr size_t kTraceUnpackLimit = 32767;
// zlib's compressBound(32767): the largest block a correct server can announce.
constexpr size_t kMaxCompressedBlock = 32767 + (32767 >> 12) + (32767 >> 14) + (32767 >> 25) + 13;

struct CommandEntry {
    uint8_t requestFormat;
    uint8_t replyFormat;
    const char* name;
    bool stepsGeneration; // settings change: the data acquired before it is stale
};

extern const std::array<CommandEntry, kCommandCount> CommandTable;

// Payload length in bytes of format code 0..11.
extern const std::array<uint8_t, 12> FormatLength;

// The replies that carry the scope status record after their two header bytes.
constexpr bool ReplyCarriesStatus(uint8_t op) {
    return op == kOpSetRange || op == kOpSetTimeTriggerConstant || op == kOpGetScopeStatus;
}

inline bool IsKnownOpcode(uint8_t op) {
    return op < kCommandCount;
}
inline size_t RequestPayloadLength(uint8_t op) {
    return FormatLength[CommandTable[op].requestFormat];
}
inline size_t ReplyPayloadLength(uint8_t op) {
    return FormatLength[CommandTable[op].replyFormat];
}

} // namespace k740
