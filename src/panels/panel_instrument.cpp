// Forwards the panels' instrument calls to the instrument layer.
#include "panels/panel_instrument.h"

#include "instrument/instrument_operations.h"

namespace k740 {

// Each member passes its arguments unchanged to the instrument layer's free function of the same
// name; the k740:: qualification is needed, because an unqualified call inside the member would
// find the member itself and call it again without end.
void InstrumentLayerOperations::SetTimeBase(int index) {
    k740::SetTimeBase(index);
}
void InstrumentLayerOperations::SetTrigger(int channel, uint8_t level) {
    k740::SetTrigger(channel, level);
}
void InstrumentLayerOperations::SetTriggerSource(uint8_t source, uint8_t selector, uint8_t on) {
    k740::SetTriggerSource(source, selector, on);
}
void InstrumentLayerOperations::SetTriggerLogic(uint8_t source, uint8_t selector, uint8_t value) {
    k740::SetTriggerLogic(source, selector, value);
}
void InstrumentLayerOperations::SetTF(int channel, uint8_t on) {
    k740::SetTF(channel, on);
}
void InstrumentLayerOperations::SetTriggerMode(uint8_t mode) {
    k740::SetTriggerMode(mode);
}
// These three take no arguments and this class keeps no state, so what the trigger starts or the
// centring does is decided by the instrument layer alone.
void InstrumentLayerOperations::StartManualTrigger() {
    k740::StartManualTrigger();
}
void InstrumentLayerOperations::StartSingleTrigger() {
    k740::StartSingleTrigger();
}
void InstrumentLayerOperations::AutoCenter() {
    k740::AutoCenter();
}
void InstrumentLayerOperations::SetHT(uint8_t on) {
    k740::SetHT(on);
}
void InstrumentLayerOperations::SetHTModeDataLength(uint16_t samples) {
    k740::SetHTModeDataLength(samples);
}
void InstrumentLayerOperations::SetExtendedTriggerMode(uint8_t selector, uint8_t on) {
    k740::SetExtendedTriggerMode(selector, on);
}
void InstrumentLayerOperations::SetExtendedTriggerConstant(uint8_t selector, uint16_t value) {
    k740::SetExtendedTriggerConstant(selector, value);
}
void InstrumentLayerOperations::SetTimeTriggerConstant(uint32_t value) {
    k740::SetTimeTriggerConstant(value);
}
void InstrumentLayerOperations::SetRollModeTimeLength(uint16_t length) {
    k740::SetRollModeTimeLength(length);
}
// The only member that returns a value: the instrument layer's status block, handed straight back
// to the panel that asked.
ScopeStatusBlock InstrumentLayerOperations::GetScopeStatus() {
    return k740::GetScopeStatus();
}

} // namespace k740
