// Where the instrument operations hand over to a remote server: one interface the remote layer
// installs. While InstrumentState.Remote is set, an operation sends its command here instead of
// touching the port.
#pragma once
#include <cstdint>
#include <span>

#include "wire/command_table.h"

namespace k740 {

// The commands the instrument operations send, by their opcode in the remote command table (the
// one definition of the numbers).
enum class RemoteCommand : uint8_t {
    Set110 = kOpSet110,
    SetShapePrediction = kOpSetShapePrediction,
    SetEPPBase = kOpSetEPPBase,
    ShapePredictionSensitivity = kOpShapePredictionSensitivity,
    SetHT = kOpSetHT,
    SetTriggerMode = kOpSetTriggerMode,
    StartManualTrigger = kOpStartManualTrigger,
    StartSingleTrigger = kOpStartSingleTrigger,
    SetRollModeTimeLength = kOpSetRollModeTimeLength,
    SetHTModeDataLength = kOpSetHTModeDataLength,
    CompensationGenerator = kOpCompensationGenerator,
    SetGround = kOpSetGround,
    AutoCenter = kOpAutoCenter,
    SetTF = kOpSetTF,
    DeInitHardware = kOpDeInitHardware,
    SetTimeBase = kOpSetTimeBase,
    SetVert1 = kOpSetVert1,
    SetVert2 = kOpSetVert2,
    SetTrigger = kOpSetTrigger,
    SetRange = kOpSetRange,
    SetDC = kOpSetDC,
    SetShielding = kOpSetShielding,
    SetShieldingDepth = kOpSetShieldingDepth,
    SetTriggerSource = kOpSetTriggerSource,
    SetTriggerLogic = kOpSetTriggerLogic,
    SetExtendedTriggerMode = kOpSetExtendedTriggerMode,
    SetExtendedTriggerConstant = kOpSetExtendedTriggerConstant,
    SetTimeTriggerConstant = kOpSetTimeTriggerConstant,
    GetAllDevices = kOpGetAllDevices,
    SetHardwareMode = kOpSetHardwareMode,
    Data = kOpData,
    GetScopeStatus = kOpGetScopeStatus,
    InitHardware = kOpInitHardware,
};

class RemoteLink {
public:
    virtual ~RemoteLink() = default;
    // Sends the command; payload is its request payload in wire order (little-endian fields).
    // Commands whose reply carries the scope status record (SetRange, SetTimeTriggerConstant)
    // wait for it and store it in ScopeStatus before returning.
    virtual void Send(RemoteCommand command, std::span<const uint8_t> payload) = 0;
    // Sends the command and waits for its reply (GetAllDevices, SetHardwareMode, InitHardware,
    // GetScopeStatus); the reply payload (after the frame header) is copied into reply, and its
    // leading u16 result is returned (0 when no reply came).
    virtual uint32_t Request(RemoteCommand command, std::span<const uint8_t> payload,
                             std::span<uint8_t> reply) = 0;
    virtual bool Connected() const = 0;
};

// The installed link, or null. The remote layer installs it; Remote is only ever set with one.
void InstallRemoteLink(RemoteLink* link);
RemoteLink* InstalledRemoteLink();

} // namespace k740
