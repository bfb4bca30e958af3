// The port lock, the register primitives with their address-select cache, the relay and DAC
// serial protocols, port modes and the bulk transfers, over whichever back end is active.
#include "instrument/register_access.h"

#include "instrument/instrument_state.h"
#include "instrument/port_backend.h"
#include "platform/clock.h"
#include "platform/named_lock.h"

#include <memory>
#include <semaphore>
#include <string>

namespace k740 {

namespace {

std::unique_ptr<NamedLock> port_mutex;
// Bounds the nesting of the re-entrant port lock, as the count of 5 always has.
std::counting_semaphore<5> port_semaphore(5);

bool NoHardware() {
    return InstrumentState.NoHardware;
}

// A write made without the port lock is not held back: no unlock would send it.
void FlushUnlessLocked() {
    if (BusyDepth == 0)
        ActiveBackend().Flush();
}

uint8_t AddressByte(int slot) {
    return static_cast<uint8_t>((slot & 0x0F) + DeviceNibble);
}

void SelectAddressCached(int slot) {
    const uint8_t address = AddressByte(slot);
    if (address == SelectedAddress)
        return;
    SelectedAddress = address;
    ActiveBackend().WriteAddress(address);
}

// Eight bits, MSB first, three ControlReg writes each; the data bit is taken on the clock's
// rising edge. Restoring the host bit afterwards latches the word.
void FlushRelay(int slot) {
    const bool a = slot == RelayA;
    const uint8_t data = a ? 0x02 : 0x08;
    const uint8_t clock = a ? 0x01 : 0x04;
    const uint8_t word = InstrumentState.RegisterShadow[slot];
    for (int bit = 7; bit >= 0; --bit) {
        const uint8_t level = (word >> bit) & 1 ? data : 0;
        WriteRegister(ControlReg, level);
        WriteRegister(ControlReg, level | clock);
        WriteRegister(ControlReg, level);
    }
    WriteRegister(ControlReg, InstrumentState.ControlBase | 0x20);
}

// Twelve bits MSB first (channel, a 0 bit, the value), clocked with load held high; then a low
// pulse on load moves the word to the DAC output.
void FlushDac(int slot) {
    const int channel = slot - GainDacA;
    const uint16_t word =
        static_cast<uint16_t>((channel << 9) | InstrumentState.RegisterShadow[slot]);
    for (int bit = 11; bit >= 0; --bit) {
        const uint8_t b = (word >> bit) & 1;
        WriteRegister(SerialReg, 0x0A | b);
        WriteRegister(SerialReg, 0x08 | b);
    }
    WriteRegister(SerialReg, 0x09);
    WriteRegister(SerialReg, 0x01);
    WriteRegister(SerialReg, 0x09);
}

bool OtherInstanceRunning() {
    for (int n = 0; n <= 9; ++n) {
        if (n != InstanceNumber && NamedLock::HeldElsewhere("ZUL_SW_" + std::to_string(n)))
            return true;
    }
    return false;
}

} // namespace

void OpenPortLock() {
    if (!port_mutex)
        port_mutex = std::make_unique<NamedLock>("EPP_ZUL_MUTEX");
}

void ClosePortLock() {
    port_mutex.reset();
}

void InstrumentLock() {
    if (port_mutex)
        port_mutex->Lock();
    SelectedAddress = 0xFF;
    port_semaphore.acquire();
    ++BusyDepth;
}

void InstrumentUnlock() {
    // Writes the back end held back must reach the port before another program may use it.
    if (BusyDepth == 1)
        ActiveBackend().Flush();
    if (port_mutex)
        port_mutex->Unlock();
    port_semaphore.release();
    --BusyDepth;
}

void WriteRegister(int slot, uint8_t value) {
    if (NoHardware())
        return;
    SelectAddressCached(slot);
    ActiveBackend().WriteData(value);
    FlushUnlessLocked();
}

uint8_t ReadRegister(int slot) {
    if (NoHardware())
        return 0;
    PortBackend& backend = ActiveBackend();
    const bool settle = backend.NeedsBusSettling();
    if (settle)
        Delay(5);
    SelectAddressCached(slot);
    if (settle)
        Delay(5);
    return backend.ReadData();
}

void SelectRegister(int slot) {
    if (NoHardware())
        return;
    SelectedAddress = AddressByte(slot);
    ActiveBackend().WriteAddress(SelectedAddress);
    FlushUnlessLocked();
}

void FlushRegister(int slot) {
    if (NoHardware() || slot < 0 || slot >= kRegisterSlots)
        return;
    if (slot == RelayA || slot == RelayB)
        FlushRelay(slot);
    else if (slot >= GainDacA)
        FlushDac(slot);
    else
        WriteRegister(slot, InstrumentState.RegisterShadow[slot]);
}

void WriteAllRegisters() {
    if (InstrumentState.HardwareMode != 2) {
        for (int slot = TriggerReg; slot <= ConstantReg1High; ++slot)
            FlushRegister(slot);
    }
    for (int slot = GainDacA; slot <= RelayB; ++slot)
        FlushRegister(slot);
}

void SelectPortMode(int mode) {
    if (NoHardware())
        return;
    if (mode == 2 && OtherInstanceRunning())
        return;
    InstrumentLockGuard lock;
    ActiveBackend().SetPortMode(mode);
}

void SetPortOwner(bool instrument) {
    if (NoHardware())
        return;
    ActiveBackend().SetPortOwner(instrument);
}

void RetrieveScopeData(uint8_t* transfer) {
    if (!NoHardware())
        ActiveBackend().RetrieveScopeData(transfer);
}

void RetrievePreTriggerData(uint8_t* transfer) {
    if (!NoHardware())
        ActiveBackend().RetrievePreTriggerData(transfer);
}

void RetrieveRollModeData(uint8_t* transfer) {
    if (!NoHardware())
        ActiveBackend().RetrieveRollModeData(transfer);
}

void SettleCentiseconds(uint32_t n) {
    ActiveBackend().Flush();
    WaitCentiseconds(n);
}

void SendFpgaConfiguration(const uint8_t* bytes, uint32_t length) {
    if (!NoHardware())
        ActiveBackend().LoadFpga(bytes, length);
}

uint16_t ReadCalibrationWord(int index) {
    if (NoHardware())
        return 0;
    SelectRegister(SerialReg);
    return ActiveBackend().ReadEeprom(static_cast<uint16_t>(index));
}

DriverVersionInfo DriverVersion() {
    DriverVersionInfo info;
    PortBackend& backend = ActiveBackend();
    info.Usb = backend.IsUsb();
    uint8_t version[2] = {0, 0};
    if (backend.DriverVersion(version)) {
        info.Major = version[0];
        info.Minor = version[1];
    }
    return info;
}

} // namespace k740
