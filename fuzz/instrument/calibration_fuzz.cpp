// The calibration memory is whatever the instrument holds: any 64 words that pass the check must
// give tables that the range and trigger operations can use without undefined arithmetic.
#include "instrument/calibration.h"
#include "instrument/instrument_operations.h"
#include "instrument/instrument_state.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace k740;
    if (size < 128 + 12)
        return 0;
    CalibrationWords words{};
    uint16_t sum = 0;
    for (int i = 0; i < 63; ++i) {
        words[i] = static_cast<uint16_t>(data[2 * i] | (data[2 * i + 1] << 8));
        sum = static_cast<uint16_t>(sum + words[i]);
    }
    words[63] = static_cast<uint16_t>(0x10000 - sum);
    if (!CalibrationChecksumOk(words))
        return 0;
    ResetInstrumentState();
    // Without an instrument the operations keep their arithmetic but touch no port.
    InstrumentState.NoHardware = true;
    ApplyCalibration(words);
    for (int channel = 0; channel < 2; ++channel) {
        const uint8_t* op = data + 128 + 6 * channel;
        Set110(channel, op[0] & 1);
        SetVert2(channel, op[1]);
        SetVert1(channel, op[2]);
        SetRange(channel, op[3] % 9);
        SetRange(channel, op[4] % 9);
        SetTrigger(channel, op[5]);
    }
    return 0;
}
