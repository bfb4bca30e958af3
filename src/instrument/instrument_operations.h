// The named instrument operations every other subsystem drives the oscilloscope through. Settings
// operations report nothing: outside their guard or with an out-of-range argument they do nothing.
#pragma once
#include <cstdint>

#include "instrument/instrument_state.h"

namespace k740 {

// Result codes of InitHardware, SetHardwareMode, GetAllDevices and the FPGA loader.
enum ResultCode : int {
    kResultOk = 1000,
    kResultCalibrationFailed = 1002,
    kResultNoInstrument = 1006,
    kResultNotOscilloscope = 1007,
    kResultNothingAtZero = 1008,
    kResultFpgaIndex = 1009,
    kResultFpgaHeader = 1010,
    kResultFpgaSync = 1011,
    kResultFpgaNotCleared = 1012,
    kResultFpgaNotDone = 1013,
    kResultDeviceInUse = 1014,
};

void Set110(int channel, uint8_t on);
void SetShapePrediction(uint8_t on);
void SetEPPBase(uint16_t base);
void ShapePredictionSensitivity(uint8_t level);
void SetHT(uint8_t on);
void SetTriggerMode(uint8_t mode);
void StartManualTrigger();
void StartSingleTrigger();
void SetRollModeTimeLength(uint16_t length);
void SetHTModeDataLength(uint16_t samples);
void CompensationGenerator(uint8_t on);
void SetGround(int channel, uint8_t on);
void AutoCenter();
void SetTF(int channel, uint8_t on);
void DeInitHardware();
void SetTimeBase(int index);
void SetVert1(int channel, uint8_t value);
void SetVert2(int channel, uint8_t value);
void SetTrigger(int channel, uint8_t level);
void SetRange(int channel, int range);
void SetDC(int channel, uint8_t on);
void SetShielding(int channel, uint8_t on);
void SetShieldingDepth(uint8_t depth);
void SetTriggerSource(uint8_t source, uint8_t selector, uint8_t on);
void SetTriggerLogic(uint8_t source, uint8_t selector, uint8_t value);
void SetExtendedTriggerMode(uint8_t selector, uint8_t on);
void SetExtendedTriggerConstant(uint8_t selector, uint16_t value);
void SetTimeTriggerConstant(uint32_t value);
int GetAllDevices(DeviceWords& list);
int SetHardwareMode(int mode);
ScopeStatusBlock GetScopeStatus();
int InitHardware(int address, uint8_t force);
int ActivatePrinterPort(uint8_t on);
int IsScopeCommunicationOK();
int RestoreCommunication();

// Recomputes RollSamplesLeft from RollTimeLength and the time base (guard 1).
void RecomputeRollSamples();
// The re-arm sequence of roll mode's manual and single trigger: slot 13 = 0, slot 12 = 0x20,
// flush slot 3, slot 12 = 0xA0. Callers hold the lock.
void RollRearm();

} // namespace k740
