// The four points where a register transaction leaves the layer, plus the bulk transfers: one
// interface with an EPP and a USB implementation. The active back end is chosen at start-up.
#pragma once
#include <cstdint>

namespace k740 {

class ZulepbDevice;
class ZulepbSocketClient;
class UsbBackend;

class PortBackend {
public:
    virtual ~PortBackend() = default;
    virtual void WriteAddress(uint8_t address) = 0;
    virtual void WriteData(uint8_t value) = 0;
    // Address and data writes may be held back until the next read or bulk transfer; Flush
    // carries out the held ones before the port lock passes to another program.
    virtual void Flush() {}
    // 0 when the transfer failed.
    virtual uint8_t ReadData() = 0;
    virtual void SetPortMode(int mode) = 0;
    virtual void SetPortOwner(bool instrument) = 0;
    virtual void LoadFpga(const uint8_t* bytes, uint32_t length) = 0;
    // 0x15B3 when the transfer failed.
    virtual uint16_t ReadEeprom(uint16_t index) = 0;
    virtual void RetrieveScopeData(uint8_t* transfer) = 0;
    virtual void RetrievePreTriggerData(uint8_t* transfer) = 0;
    virtual void RetrieveRollModeData(uint8_t* transfer) = 0;
    // False when the driver did not answer.
    virtual bool DriverVersion(uint8_t version[2]) = 0;
    virtual bool IsUsb() const = 0;
    // Whether a register read must leave the bus its settling time (Delay) around the address
    // write: a real port needs it, a virtual one answers at once.
    virtual bool NeedsBusSettling() const = 0;
};

// The back end the primitives use; never null after InstrumentStartUp.
PortBackend& ActiveBackend();

// The socket client of the virtual port service and the USB library holder, both process-wide.
ZulepbSocketClient& PortServiceClient();
UsbBackend& UsbLibrary();

// Selects the EPP back end: over the attached in-process driver if there is one, else over the
// virtual port service's socket.
void UseEppBackend();
// Selects the USB back end (the library must be loaded and its device opened).
void UseUsbBackend();

// Tests and benchmarks: drive the EPP back end through an in-process driver instead of the
// virtual port service's socket. Null returns to the socket. Selects the EPP back end.
void AttachZulepbDevice(ZulepbDevice* device);
bool DriverAttached();

// The port lock objects: created at start-up, closed at shut-down.
void OpenPortLock();
void ClosePortLock();
// Lets go of the instrument this program claimed in InitHardware (connection_operations.cpp).
void ReleaseDeviceClaim();

} // namespace k740
