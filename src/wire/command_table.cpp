// Contents of the remote command table.
#include "wire/command_table.h"

namespace k740 {

// This is indexed by the format codes in CommandTable: Set110's request format 2 means a 2-byte
// payload, and reply format 7 means none.
const std::array<uint8_t, 12> FormatLength = {0, 1, 2, 2, 3, 3, 4, 0, 1, 2, 34, 5};

// Row i describes opcode i, the order RequestPayloadLength and ReplyPayloadLength index by. The
// flag marks settings whose change makes earlier data stale. Data, for example, takes format 5, a
// 3-byte request, and replies with format 11, 5 bytes.
const std::array<CommandEntry, kCommandCount> CommandTable = {{
    {0, 7, "Net communication error", false},
    {2, 7, "Set110", true},
    {1, 7, "SetShapePrediction", false},
    {3, 7, "SetEPPBase", false},
    {1, 7, "ShapePredictionSensitivity", false},
    {1, 7, "SetHT", true},
    {1, 7, "SetTriggerMode", true},
    {0, 7, "StartManualTrigger", false},
    {0, 7, "StartSingleTrigger", false},
    {3, 7, "SetRollModeTimeLength", false},
    {3, 7, "SetHTModeDataLength", true},
    {1, 7, "CompensationGenerator", false},
    {2, 7, "SetGround", true},
    {0, 7, "AutoCenter", false},
    {2, 7, "SetTF", true},
    {0, 7, "DeInitHardware", false},
    {1, 7, "SetTimeBase", true},
    {2, 7, "SetVert1", true},
    {2, 7, "SetVert2", true},
    {2, 7, "SetTrigger", true},
    {2, 7, "SetRange", true},
    {2, 7, "SetDC", true},
    {2, 7, "SetShielding", true},
    {1, 7, "SetShieldingDepth", false},
    {4, 7, "SetTriggerSource", true},
    {4, 7, "SetTriggerLogic", true},
    {2, 7, "SetExtendedTriggerMode", true},
    {5, 7, "SetExtendedTriggerConstant", true},
    {6, 7, "SetTimeTriggerConstant", true},
    {1, 7, "SetPrinterBase", false},
    {1, 8, "ActivatePrinterPort", false},
    {0, 8, "IsScopeCommunicationOK", false},
    {0, 9, "RestoreCommunication", false},
    {0, 10, "GetAllDevices", false},
    {1, 9, "SetHardwareMode", false},
    {5, 11, "Data", false},
    {0, 7, "GetScopeStatus", false},
    {2, 9, "InitHardware", false},
    {3, 9, "ChatText", false},
}};

} // namespace k740
