// The vertical panel's operations on the instrument layer.
#include "panels/vertical_operations.h"

#include "instrument/instrument_operations.h"
#include "instrument/instrument_state.h"

namespace k740 {

// Each setter passes its arguments unchanged to the free function of the same name in k740. The
// qualified name is needed: unqualified, the call would find this member and call itself.
void InstrumentVerticalOperations::Set110(int channel, std::uint8_t position) {
    k740::Set110(channel, position);
}
void InstrumentVerticalOperations::SetDC(int channel, std::uint8_t on) {
    k740::SetDC(channel, on);
}
void InstrumentVerticalOperations::SetGround(int channel, std::uint8_t on) {
    k740::SetGround(channel, on);
}
void InstrumentVerticalOperations::SetShielding(int channel, std::uint8_t on) {
    k740::SetShielding(channel, on);
}
void InstrumentVerticalOperations::SetRange(int channel, int range) {
    k740::SetRange(channel, range);
}
void InstrumentVerticalOperations::SetVert1(int channel, std::uint8_t value) {
    k740::SetVert1(channel, value);
}
void InstrumentVerticalOperations::SetVert2(int channel, std::uint8_t value) {
    k740::SetVert2(channel, value);
}
// Both readers return per-channel fields of the global ScopeStatus rather than asking the
// instrument, so they give whatever that block holds at the moment of the call.
int InstrumentVerticalOperations::FinePosition(int channel) const {
    return ScopeStatus.FinePosition[channel];
}
int InstrumentVerticalOperations::CoarseOffset(int channel) const {
    return ScopeStatus.CoarseOffset[channel];
}

} // namespace k740
