// Register changes of the acquisition sequences: the shadow changes first, then the slot is
// flushed. Callers hold the lock.
#pragma once
#include <cstdint>

#include "instrument/instrument_state.h"
#include "instrument/register_access.h"

namespace k740 {

inline void SetSlot(int slot, uint8_t value) {
    InstrumentState.RegisterShadow[slot] = value;
    FlushRegister(slot);
}

inline void SetSlotBits(int slot, uint8_t bits) {
    SetSlot(slot, static_cast<uint8_t>(InstrumentState.RegisterShadow[slot] | bits));
}

inline void ClearSlotBits(int slot, uint8_t bits) {
    SetSlot(slot, static_cast<uint8_t>(InstrumentState.RegisterShadow[slot] & ~bits));
}

} // namespace k740
