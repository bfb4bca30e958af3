// Finding and attaching the instrument: device detection with the port-mode test, InitHardware,
// hardware mode changes, printer sharing and the link test.
#include "instrument/acquisition_registers.h"
#include "instrument/calibration.h"
#include "instrument/fpga_loader.h"
#include "instrument/instrument_operations.h"
#include "instrument/operation_support.h"
#include "instrument/port_backend.h"
#include "instrument/register_access.h"
#include "instrument/usb_backend.h"
#include "platform/named_lock.h"
#include "wire/little_endian.h"

#include <array>
#include <cstdio>
#include <memory>

namespace k740 {

namespace {

InstrumentStateRecord& S() {
    return InstrumentState;
}

uint32_t RemoteRequest(RemoteCommand command, std::initializer_list<uint8_t> payload,
                       std::span<uint8_t> reply = {}) {
    // Returns 0 without sending when no remote link is installed.
    RemoteLink* link = InstalledRemoteLink();
    return link ? link->Request(command, {payload.begin(), payload.size()}, reply) : 0;
}

// Held while this program has an instrument: another program on the computer that finds it
// taken is refused, even with force, which takes over only an instrument whose program has
// ended and left the host-attached bit set. The lock ends with the process, however it ends.
std::unique_ptr<NamedLock> device_claim;

bool ClaimDevice(int address) {
    char name[40];
    // The name joins the port base in hex with the address, so each address on each port has its
    // own lock.
    std::snprintf(name, sizeof name, "ZUL_DEVICE_%x_%d", static_cast<unsigned>(PortBase), address);
    // The lock for this same instrument is already held, so it is kept. Otherwise the old claim is
    // dropped first. At most one instrument is claimed, and a failed TryLock leaves none held.
    if (device_claim && device_claim->Name() == name)
        return true;
    ReleaseDeviceClaim();
    auto claim = std::make_unique<NamedLock>(name);
    if (!claim->TryLock())
        return false;
    device_claim = std::move(claim);
    return true;
}

// The host-attached bit reads back inverted, like every ControlReg bit.
uint8_t ReadControl() {
    return static_cast<uint8_t>(~ReadRegister(ControlReg));
}

// Writes alternating patterns to ControlReg in the EPP variant selected; on a mismatch moves on
// to the next variant. Returns the number of failures (3 = gave up).
uint16_t TestPortModes(uint8_t control) {
    // Starts from the high nibble of the saved control value, and each write is the complement of
    // the last. For example, control 0x50 gives writes 0xA0, 0x50, 0xA0, and so on.
    uint8_t pattern = control & 0xF0;
    uint16_t failures = 0;
    SelectPortMode(0);
    for (int i = 0; i < 5; ++i) {
        pattern = static_cast<uint8_t>(~pattern) & 0xF0;
        WriteRegister(ControlReg, pattern);
        if (ReadControl() == pattern)
            continue;
        // The third mismatch ends the test with 3. After the first mismatch the port is reset with
        // mode 3 and mode 1 is selected; after the second, mode 2.
        if (failures++ == 2)
            break;
        SelectPortMode(3);
        SelectPortMode(failures);
    }
    return failures;
}

void DetectDevices(DeviceWords& list) {
    // Mode 3 and then mode 1 reset the port before the scan, the same pair that
    // ActivatePrinterPort uses to take the port back.
    SelectPortMode(3);
    SelectPortMode(1);
    for (int address = 0; address < 16; ++address) {
        // The address sits in the high nibble of DeviceNibble for every register access of this
        // pass.
        DeviceNibble = static_cast<uint8_t>(address << 4);
        SelectRegister(ControlReg);
        const uint8_t control = ReadControl();
        WriteRegister(ControlReg, 0x50);
        // A device answers a write of 0x50 with the inverted readback 0xAF. Anything else means no
        // device at this address.
        if (ReadRegister(ControlReg) != 0xAF) {
            list[address] = 0;
            SelectPortMode(3);
            continue;
        }
        // The identity word is read between writes of 0xF0 and 0xF4. InitHardware expects the
        // oscilloscope identity in its low byte.
        WriteRegister(ConfigReg, 0xF0);
        uint16_t word = ReadRegister(ConfigReg);
        WriteRegister(ConfigReg, 0xF4);
        if (word != 0) {
            // The failure count (0..3) goes in the high byte.
            word = static_cast<uint16_t>(word | TestPortModes(control) << 8);
            // 0x20 is the host-attached bit, which SetHardwareMode and InitHardware set and
            // DeInitHardware clears at address 0.
            if (control & 0x20)
                word |= kDeviceInUse;
        }
        list[address] = word;
        SelectPortMode(3);
        // Restores the control value read before the probe writes.
        WriteRegister(ControlReg, control);
    }
}

} // namespace

void ReleaseDeviceClaim() {
    device_claim.reset();
}

int GetAllDevices(DeviceWords& list) {
    InstrumentStateRecord& s = S();
    if (s.Remote) {
        RemoteLink* link = InstalledRemoteLink();
        if (!link || !link->Connected())
            return 0;
        std::array<uint8_t, 34> reply{};
        RemoteRequest(RemoteCommand::GetAllDevices, {}, reply);
        // The reply holds the result word and then the sixteen device words, 34 bytes in
        // little-endian order.
        for (int i = 0; i < 16; ++i)
            list[i] = GetU16(reply.data() + 2 + 2 * i);
        return GetU16(reply.data());
    }
    InstrumentLockGuard lock;
    // The scan must reach the port even when nothing is attached. These flags and the device
    // nibble are therefore forced for the scan and restored after it.
    const bool no_hardware = s.NoHardware;
    const bool initialised = s.HardwareInitialised;
    const uint8_t nibble = DeviceNibble;
    s.NoHardware = false;
    s.HardwareInitialised = true;
    DetectDevices(list);
    DeviceNibble = nibble;
    s.NoHardware = no_hardware;
    s.HardwareInitialised = initialised;
    // The scan moved the register selection, so SelectedAddress is reset, as InitHardware also
    // does.
    SelectedAddress = 0xFF;
    return list[0] == 0 ? kResultNothingAtZero : kResultOk;
}

int SetHardwareMode(int mode) {
    InstrumentStateRecord& s = S();
    if (mode < 0 || mode > 2)
        return -1;
    // With no hardware there is no FPGA to load, so the mode stays as it is and the call reports
    // success.
    if (s.NoHardware)
        return kResultOk;
    if (s.Remote)
        return static_cast<int>(RemoteRequest(RemoteCommand::SetHardwareMode, {Low(mode)}));
    // Same mode and a loaded FPGA leave nothing to do. InitHardware and RestoreCommunication set
    // ModeReloadPending to force a load.
    if (mode == s.HardwareMode && !s.ModeReloadPending)
        return kResultOk;
    // Makes the next Data call return status 5 and stop a roll recording instead of using a record
    // begun before the change.
    s.DataInvalid = true;
    InstrumentLockGuard lock;
    s.HardwareMode = static_cast<uint8_t>(mode);
    ScopeStatus.HardwareMode = static_cast<uint8_t>(mode);
    const int result = LoadFpga(mode);
    // A failed load keeps the reload pending, so the next call tries again even with the same
    // mode.
    s.ModeReloadPending = result != kResultOk;
    WriteRegister(ControlReg, s.ControlBase | 0x20);
    // After loading the FPGA, the host-attached bit and every register are written again.
    WriteAllRegisters();
    return result;
}

int InitHardware(int address, uint8_t force) {
    InstrumentStateRecord& s = S();
    if (s.Remote) {
        const uint32_t result = RemoteRequest(RemoteCommand::InitHardware, {Low(address), force});
        s.HardwareInitialised = true;
        // Only the low 16 bits of the remote result are the status.
        return static_cast<int>(result & 0xFFFF);
    }
    // A second InitHardware first detaches the current instrument, including its device claim.
    if (s.HardwareInitialised)
        DeInitHardware();
    s.NoHardware = false;
    s.HardwareInitialised = true;
    // Each failure path below sets NoHardware, so that Data then serves simulated records.
    if (GetAllDevices(DeviceList) == kResultNothingAtZero) {
        s.NoHardware = true;
        return kResultNoInstrument;
    }
    // No device can answer at an address beyond the sixteen of the port.
    if (address < 0 || address > 15) {
        s.NoHardware = true;
        return kResultNoInstrument;
    }
    const uint16_t word = DeviceList[address];
    // The claim is taken before the in-use bit is looked at. The bit is ignored when forced, or
    // when this program last used the same address.
    if (!ClaimDevice(address)) {
        s.NoHardware = true;
        return kResultDeviceInUse;
    }
    if (!force && (word & kDeviceInUse) && s.DeviceAddress != address) {
        s.NoHardware = true;
        return kResultDeviceInUse;
    }
    s.DeviceAddress = static_cast<uint8_t>(address);
    DeviceNibble = static_cast<uint8_t>((address & 15) << 4);
    SelectedAddress = 0xFF;
    InstrumentLockGuard lock;
    if ((word & 0xFF) != kOscilloscopeId) {
        s.NoHardware = true;
        return kResultNotOscilloscope;
    }
    // This is the failure count from the port-mode test. A count of 2 refuses the device;
    // otherwise the count selects the port mode to use.
    const int failures = (word >> 8) & 0x0F;
    if (failures == 2) {
        s.NoHardware = true;
        return kResultNoInstrument;
    }
    SelectPortMode(failures);
    // The device may be another one, or power-cycled since: its FPGA is always configured anew.
    s.ModeReloadPending = true;
    if (SetHardwareMode(0) != kResultOk) {
        s.NoHardware = true;
        return kResultNotOscilloscope;
    }
    // Sets the host-attached bit, which detection in other programs reports as kDeviceInUse.
    WriteRegister(ControlReg, s.ControlBase | 0x20);
    // Tables of a previously attached instrument must not survive a failed read.
    s.CalibrationValid = false;
    // A failed calibration read does not stop the attach. The instrument is still set to its
    // defaults below, and the result reports the failure.
    const int result = ReadCalibration() ? kResultOk : kResultCalibrationFailed;
    s.NoHardware = false;
    SetRange(0, 8);
    SetVert1(0, 0x7F);
    SetVert2(0, 0x7F);
    SetRange(1, 8);
    SetVert1(1, 0x7F);
    SetVert2(1, 0x7F);
    SetTimeBase(6);
    return result;
}

void DeInitHardware() {
    InstrumentStateRecord& s = S();
    if (!Guard2())
        return;
    // Cleared before any remote send, so the local state reads detached either way.
    s.HardwareInitialised = false;
    if (SentToRemote(RemoteCommand::DeInitHardware, {}))
        return;
    ReleaseDeviceClaim();
    InstrumentLockGuard lock;
    // Only address 0 shares the port, since ActivatePrinterPort also requires address 0. Clearing
    // ControlReg drops the host-attached bit, and mode 2 is the mode that lending selects.
    if (s.DeviceAddress == 0) {
        WriteRegister(ControlReg, 0);
        SelectPortMode(2);
    }
}

ScopeStatusBlock GetScopeStatus() {
    // With a remote link, each call fetches the status and caches it. Otherwise the cached block
    // is returned.
    if (S().Remote && InstalledRemoteLink()) {
        std::array<uint8_t, kScopeStatusSize> reply{};
        RemoteRequest(RemoteCommand::GetScopeStatus, {}, reply);
        ScopeStatus = DecodeScopeStatus(reply);
    }
    return ScopeStatus;
}

int ActivatePrinterPort(uint8_t on) {
    InstrumentStateRecord& s = S();
    // Only an attached instrument at address 0 shares its port. Any other case returns 0 and
    // changes nothing.
    if (!s.HardwareInitialised || s.NoHardware || s.DeviceAddress != 0)
        return 0;
    const bool epp = !ActiveBackend().IsUsb();
    if (on) {
        if (!s.PortLent) {
            // Held until the port comes back: other instances wait for it meanwhile.
            InstrumentLock();
            SelectPortMode(2);
            s.PortLent = true;
            if (epp)
                SetPortOwner(false);
        }
        // Returns 1 while the port is lent, whether or not this call lent it.
        return 1;
    }
    if (s.PortLent) {
        // Modes 3 and then 1 take the port back, as before detection. Ownership then returns to
        // the instrument, and the lock taken when lending is released.
        SelectPortMode(3);
        SelectPortMode(1);
        s.PortLent = false;
        SetPortOwner(true);
        InstrumentUnlock();
    }
    return 0;
}

int IsScopeCommunicationOK() {
    InstrumentStateRecord& s = S();
    // While a call is busy the test is not run, and 0 reports no fault.
    if (BusyDepth != 0)
        return 0;
    if (s.Remote) {
        RemoteLink* link = InstalledRemoteLink();
        return link && link->Connected() ? 0 : 3;
    }
    if (!s.HardwareInitialised || s.PortLent || s.NoHardware)
        return 0;
    InstrumentLockGuard lock;
    // ControlBase alternates between 0x50 and 0x00, so a line stuck high or low fails on one of
    // two calls. The new value also stays in later ControlReg writes.
    s.ControlBase = static_cast<uint8_t>(~s.ControlBase) & 0x50;
    WriteRegister(ControlReg, s.ControlBase | 0x20);
    const uint8_t echo = static_cast<uint8_t>(~ReadRegister(ControlReg)) & 0x50;
    // 2 means the echo differed, 3 (above) means a lost remote link, and 0 means no fault was
    // seen.
    return echo != s.ControlBase ? 2 : 0;
}

int RestoreCommunication() {
    InstrumentStateRecord& s = S();
    if (!s.HardwareInitialised || s.PortLent)
        return 0;
    // A USB device must be opened again first. If that fails, nothing else is tried and 0 is
    // returned.
    if (ActiveBackend().IsUsb() && !UsbLibrary().InitDevice())
        return 0;
    SelectPortMode(3);
    // Forces SetHardwareMode to reload the FPGA even though the mode is unchanged.
    s.ModeReloadPending = true;
    return SetHardwareMode(s.HardwareMode);
}

} // namespace k740
