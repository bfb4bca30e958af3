// The reporting table of InitHardware's result codes.
#include "app/startup/hardware_report.h"

#include "texts/texts.h"

namespace k740 {

namespace {
constexpr int kInstrumentErrorCaption = 1010;
constexpr int kInternalErrorCaption = 1025;
constexpr int kDeviceInUse = 1014;
constexpr int kInUseByAnotherProgram = 7080;
} // namespace

// Maps a result code to what is shown and does nothing else; code 1000 returns an empty verdict,
// with no message and no demo.
InitHardwareVerdict JudgeInitHardware(int code, uint8_t force) {
    InitHardwareVerdict v;
    switch (code) {
    case 1000:
        return v;
    case kDeviceInUse:
        // Without force the device is taken over from a program that has ended; still in use
        // with force, another running program has it.
        if (force == 0) {
            v.retryWithForce = true;
        } else {
            v.textId = kInUseByAnotherProgram;
            v.captionId = kInstrumentErrorCaption;
            v.demo = true;
        }
        return v;
    case 1001:
    case 1002:
        v.textId = code == 1001 ? 1020 : 1021;
        v.captionId = kInstrumentErrorCaption;
        return v;
    case 1003:
    case 1004:
    case 1005:
    case 1006:
        // Consecutive codes map to consecutive texts: 1005 gives text 1024.
        v.textId = 1022 + (code - 1003);
        v.captionId = kInstrumentErrorCaption;
        v.demo = true;
        return v;
    case 1007:
        v.textId = 1027;
        v.captionId = kInstrumentErrorCaption;
        v.demo = true;
        return v;
    case 1008:
        v.textId = 1026;
        v.captionId = kInstrumentErrorCaption;
        v.demo = true;
        return v;
    // Any code not listed is shown as an internal error with the code in the text.
    default:
        v.internalError = true;
        v.captionId = kInternalErrorCaption;
        v.demo = true;
        return v;
    }
}

// With force already 1 the verdict never asks for a retry, so this recursion goes at most one
// level deep.
int ReportInitHardware(int address, uint8_t force, const InitHardwareFunction& init,
                       const StopMessage& show, bool& demo) {
    const int code = init(address, force);
    const InitHardwareVerdict v = JudgeInitHardware(code, force);
    if (v.retryWithForce) {
        return ReportInitHardware(address, 1, init, show, demo);
    }
    // demo comes only from the last attempt; a retried call leaves the first attempt's verdict
    // unused.
    demo = v.demo;
    if (v.internalError) {
        show(CaptionById(v.captionId), "Internal error ! (" + std::to_string(code) + ")");
    } else if (v.textId != 0) {
        show(CaptionById(v.captionId), TextById(v.textId));
    }
    return code;
}

} // namespace k740
