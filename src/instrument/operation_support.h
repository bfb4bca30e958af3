// What every instrument operation starts with: its guard, and the hand-over to the remote link
// while Remote is set.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "instrument/instrument_state.h"
#include "instrument/remote_seam.h"

namespace k740 {

// Guard 1: the layer is initialised and the port is not lent to the printer.
inline bool Guard1() {
    return InstrumentState.HardwareInitialised && !InstrumentState.PortLent;
}
// Guard 2: the layer is initialised.
inline bool Guard2() {
    return InstrumentState.HardwareInitialised;
}

inline bool ValidChannel(int channel) {
    return channel == 0 || channel == 1;
}

// True when the operation belongs to the remote server; the command has then been sent.
inline bool SentToRemote(RemoteCommand command, std::initializer_list<uint8_t> payload) {
    if (!InstrumentState.Remote)
        return false;
    if (RemoteLink* link = InstalledRemoteLink())
        link->Send(command, {payload.begin(), payload.size()});
    return true;
}

inline uint8_t Low(uint32_t v) {
    return static_cast<uint8_t>(v);
}
inline uint8_t High(uint32_t v) {
    return static_cast<uint8_t>(v >> 8);
}

} // namespace k740
