// Register transactions below the instrument operations: the port lock, the address-select cache,
// the register primitives, port modes and the bulk transfers of both back ends.
#pragma once
#include <cstdint>

namespace k740 {

// The port lock: the cross-process "EPP_ZUL_MUTEX" plus the process-local count of 5 that bounds
// the nesting. Re-entrant for the owning thread. Taking it forgets SelectedAddress, because another
// instance may have written the address register meanwhile.
void InstrumentLock();
void InstrumentUnlock();

class InstrumentLockGuard {
public:
    InstrumentLockGuard() { InstrumentLock(); }
    ~InstrumentLockGuard() { InstrumentUnlock(); }
    InstrumentLockGuard(const InstrumentLockGuard&) = delete;
    InstrumentLockGuard& operator=(const InstrumentLockGuard&) = delete;
};

// The primitives take no lock: callers hold InstrumentLock around a sequence of them. All do
// nothing (reads return 0) while NoHardware is set.
void WriteRegister(int slot, uint8_t value);
uint8_t ReadRegister(int slot);
void SelectRegister(int slot);
// Slots 24/25 go out through the relay protocol, 16..23 through the DAC protocol, others directly.
void FlushRegister(int slot);
// Slots 4..9 and 16..25; in roll mode 16..25 only.
void WriteAllRegisters();

// 0, 1 = EPP transfer variants, 2 = printer mode, 3 = neutral. Mode 2 is refused while another
// program instance runs. Takes the lock itself.
void SelectPortMode(int mode);
// Tells the port driver who owns the port (EPP); the USB back end re-enables its port instead.
void SetPortOwner(bool instrument);

// Bulk transfers into a 65536-byte transfer buffer. For the normal record the caller has put the
// request (u16 length, first index, step) into bytes 0..5.
void RetrieveScopeData(uint8_t* transfer);
void RetrievePreTriggerData(uint8_t* transfer);
void RetrieveRollModeData(uint8_t* transfer);
// Waits n centiseconds for the instrument to settle after the writes made before. Writes the back
// end holds back are sent first, so that the wait happens at the port, after them.
void SettleCentiseconds(uint32_t n);

// Sends FPGA configuration bytes; length is the transfer length the loader computed.
void SendFpgaConfiguration(const uint8_t* bytes, uint32_t length);
// One word of the calibration memory; 0 while NoHardware, 0x15B3 when the driver call fails.
uint16_t ReadCalibrationWord(int index);

// Major and minor version of the active driver; usb tells which back end answered.
struct DriverVersionInfo {
    uint8_t Major = 1;
    uint8_t Minor = 0;
    bool Usb = false;
};
DriverVersionInfo DriverVersion();

} // namespace k740
