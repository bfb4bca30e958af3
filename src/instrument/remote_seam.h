// Where the instrument operations hand over to a remote server: one interface the remote layer
// installs. While InstrumentState.Remote is set, an operation sends its command here instead of
// touching the port.
#pragma once
#include <cstdint>
#include <span>

namespace k740 {

// Command codes: an operation's index in the remote command table.
enum class RemoteCommand : uint8_t {
    Set110 = 1,
    SetShapePrediction = 2,
    SetEPPBase = 3,
    ShapePredictionSensitivity = 4,
    SetHT = 5,
    SetTriggerMode = 6,
    StartManualTrigger = 7,
    StartSingleTrigger = 8,
    SetRollModeTimeLength = 9,
    SetHTModeDataLength = 10,
    CompensationGenerator = 11,
    SetGround = 12,
    AutoCenter = 13,
    SetTF = 14,
    DeInitHardware = 15,
    SetTimeBase = 16,
    SetVert1 = 17,
    SetVert2 = 18,
    SetTrigger = 19,
    SetRange = 20,
    SetDC = 21,
    SetShielding = 22,
    SetShieldingDepth = 23,
    SetTriggerSource = 24,
    SetTriggerLogic = 25,
    SetExtendedTriggerMode = 26,
    SetExtendedTriggerConstant = 27,
    SetTimeTriggerConstant = 28,
    GetAllDevices = 33,
    SetHardwareMode = 34,
    Data = 35,
    GetScopeStatus = 36,
    InitHardware = 37,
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
