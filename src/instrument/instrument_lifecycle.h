// Start-up and shut-down of the instrument layer. The scope program runs them from a static object
// (before the application exists and after it is gone); tests call them directly.
#pragma once

namespace k740 {

// Takes a free instance lock, creates the port lock, selects the USB back end when libzulusb.so
// opens a device, else connects to the virtual port service, allocates the acquisition buffers
// and gives the state its defaults.
void InstrumentStartUp();
// Detaches the host, frees the buffers, closes the back end and releases the locks.
void InstrumentShutDown();

// A static object of this type in the program brackets its whole life with the two calls.
struct InstrumentLayerLifetime {
    InstrumentLayerLifetime() { InstrumentStartUp(); }
    ~InstrumentLayerLifetime() { InstrumentShutDown(); }
    InstrumentLayerLifetime(const InstrumentLayerLifetime&) = delete;
    InstrumentLayerLifetime& operator=(const InstrumentLayerLifetime&) = delete;
};

} // namespace k740
