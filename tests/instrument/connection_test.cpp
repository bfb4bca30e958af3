// Device detection, InitHardware's result codes, printer sharing, the link test and restoring
// the link.
#include "instrument_fixture.h"

#include "instrument/epp_backend.h"
#include "instrument/instrument_operations.h"
#include "instrument/register_access.h"
#include "platform/named_lock.h"

#include <gmock/gmock.h>

namespace k740::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

class ConnectionTest : public InstrumentTest {};

TEST_F(ConnectionTest, DetectionGivesIdentificationAndInUseBit) {
    AddInstrument(0);
    // Device 5 starts with another instance's host bit set in its control register.
    AddInstrument(5).control = 0x20 | 0x50; // host bit of another instance
    DeviceWords list{};
    // Filling with a sentinel shows that detection overwrites every entry, including those of
    // empty addresses.
    list.fill(0xEEEE);
    EXPECT_EQ(GetAllDevices(list), kResultOk);
    DeviceWords expected{};
    expected[0] = 0x0020;
    expected[5] = 0x1020;
    // Each word is the identification 0x20, plus 0x1000 for device 5, whose host bit was set.
    EXPECT_EQ(list, expected);
    // The probed ControlReg values are put back.
    EXPECT_EQ(port.At(5).control, 0x70);
    // Detection leaves no device selected.
    EXPECT_EQ(SelectedAddress, 0xFF);
}

TEST_F(ConnectionTest, DetectionCountsFailedPortModeTests) {
    struct Case {
        std::set<int> bad_modes;
        uint16_t failures;
    };
    // Failed port-mode tests are counted in the high byte: two bad modes give 0x0220.
    const Case cases[] = {{{}, 0}, {{0}, 1}, {{0, 1}, 2}, {{0, 1, 2}, 3}};
    for (const Case& c : cases) {
        port.instruments = {};
        AddInstrument(0).bad_port_modes = c.bad_modes;
        DeviceWords list{};
        GetAllDevices(list);
        EXPECT_EQ(list[0], 0x20 | (c.failures << 8)) << c.failures;
    }
}

// Detection still lists device 3 but reports that address 0 is empty, and attaching to 3 then
// fails and leaves NoHardware set.
TEST_F(ConnectionTest, NothingAtAddressZeroGives1008And1006) {
    AddInstrument(3);
    DeviceWords list{};
    EXPECT_EQ(GetAllDevices(list), kResultNothingAtZero);
    EXPECT_EQ(list[3], 0x20);
    EXPECT_EQ(InitHardware(3, 0), kResultNoInstrument);
    EXPECT_TRUE(InstrumentState.NoHardware);
}

TEST_F(ConnectionTest, InitHardwareAttachesAndAppliesStartSettings) {
    AddInstrument(0);
    AddInstrument(5);
    EXPECT_EQ(InitHardware(5, 0), kResultOk);
    const InstrumentStateRecord& s = InstrumentState;
    EXPECT_FALSE(s.NoHardware);
    EXPECT_TRUE(s.CalibrationValid);
    EXPECT_EQ(s.DeviceAddress, 5);
    // The address is kept in the high nibble: device 5 gives 0x50.
    EXPECT_EQ(DeviceNibble, 0x50);
    EXPECT_EQ(port.At(5).configurations_received, 1);
    EXPECT_EQ(port.At(5).last_configuration_mode, 0);
    EXPECT_EQ(port.At(0).configurations_received, 0);
    EXPECT_EQ(s.Range[0], 8);
    EXPECT_EQ(s.Range[1], 8);
    EXPECT_EQ(s.TimeBase, 6);
    EXPECT_EQ(ScopeStatus.TimeBase, 6);
    // The register shadow holds the value written for time base 6, not the time base itself.
    EXPECT_EQ(s.RegisterShadow[TimebaseReg], 1);
    EXPECT_EQ(s.RegisterShadow[GainDacA], s.GainDac[0][0][8]);
    // The control register gets this instance's host bit, 0x20, on top of ControlBase.
    EXPECT_EQ(port.At(5).control, s.ControlBase | 0x20);
    // A depth of 0 means every instrument lock taken during the attach was released.
    EXPECT_EQ(BusyDepth, 0);
}

TEST_F(ConnectionTest, InitHardwareFailureCodes) {
    struct Case {
        const char* name;
        void (*prepare)(FakePort&);
        int address;
        uint8_t force;
        int result;
    };
    const Case cases[] = {
        {"corrupted calibration", [](FakePort& p) { p.At(0).eeprom[7] ^= 1; }, 0, 0,
         kResultCalibrationFailed},
        {"not an oscilloscope", [](FakePort& p) { p.At(5).identification = 0x21; }, 5, 0,
         kResultNotOscilloscope},
        {"configuration refused", [](FakePort& p) { p.At(5).accept_configuration = false; }, 5, 0,
         kResultNotOscilloscope},
        {"two failed port tests",
         [](FakePort& p) {
             // Two failed port-mode tests are enough for InitHardware to refuse the device, while
             // detection only counts them.
             p.At(5).bad_port_modes = {0, 1};
         },
         5, 0, kResultNoInstrument},
        {"in use elsewhere", [](FakePort& p) { p.At(5).control = 0x70; }, 5, 0, kResultDeviceInUse},
        {"in use, forced", [](FakePort& p) { p.At(5).control = 0x70; }, 5, 1, kResultOk},
        {"no such address", [](FakePort&) {}, 0xFF, 0, kResultNoInstrument},
        {"address 16", [](FakePort&) {}, 16, 1, kResultNoInstrument},
        {"nobody at 0", [](FakePort& p) { p.instruments[0].reset(); }, 5, 0, kResultNoInstrument},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case rebuilds devices 0 and 5 and resets the address, so no earlier case carries
        // over.
        port.instruments = {};
        AddInstrument(0);
        AddInstrument(5);
        c.prepare(port);
        InstrumentState.DeviceAddress = 0xFF;
        EXPECT_EQ(InitHardware(c.address, c.force), c.result);
        // A calibration failure still attaches the device, so NoHardware is false only for that
        // result and success.
        const bool attached = c.result == kResultOk || c.result == kResultCalibrationFailed;
        EXPECT_EQ(InstrumentState.NoHardware, !attached);
        EXPECT_EQ(BusyDepth, 0);
        if (c.result == kResultCalibrationFailed) {
            EXPECT_FALSE(InstrumentState.CalibrationValid);
            // Uncalibrated: the gain DAC keeps its default.
            EXPECT_EQ(InstrumentState.RegisterShadow[GainDacA], 0xD2);
        }
    }
}

TEST_F(ConnectionTest, InUseDeviceIsTakenBackByTheInstanceThatHadIt) {
    AddInstrument(0);
    AddInstrument(5);
    ASSERT_EQ(InitHardware(5, 0), kResultOk);
    // Our own host bit is now set on device 5; attaching again is allowed.
    EXPECT_EQ(InitHardware(5, 0), kResultOk);
    EXPECT_FALSE(InstrumentState.NoHardware);
}

TEST_F(ConnectionTest, AnInstrumentAnotherProgramHasIsRefusedEvenWithForce) {
    AddInstrument(0);
    AddInstrument(5);
    // Another program on this computer has device 5 of the port: it holds the device's lock.
    NamedLock other("ZUL_DEVICE_378_5");
    ASSERT_TRUE(other.TryLock());
    for (const uint8_t force : {uint8_t{0}, uint8_t{1}}) {
        EXPECT_EQ(InitHardware(5, force), kResultDeviceInUse) << int(force);
        EXPECT_TRUE(InstrumentState.NoHardware);
    }
    EXPECT_EQ(InitHardware(0, 0), kResultOk) << "device 0 is free";
    // That program ended and left its host bit set: force takes the device over.
    other.Unlock();
    // The host bit left behind is refused without force, and force takes the device over once no
    // other program holds the lock.
    port.At(5).control = 0x70;
    EXPECT_EQ(InitHardware(5, 0), kResultDeviceInUse);
    EXPECT_EQ(InitHardware(5, 1), kResultOk);
    // Now this program has it, until it lets it go.
    EXPECT_TRUE(NamedLock::HeldElsewhere("ZUL_DEVICE_378_5"));
    EXPECT_FALSE(NamedLock::HeldElsewhere("ZUL_DEVICE_378_0"));
    DeInitHardware();
    // Detaching releases the device's lock.
    EXPECT_FALSE(NamedLock::HeldElsewhere("ZUL_DEVICE_378_5"));
}

TEST_F(ConnectionTest, FailedFpgaLoadIsRetriedOnceThen1013FromSetHardwareMode) {
    AddInstrument(0);
    ASSERT_EQ(InitHardware(0, 0), kResultOk);
    port.At(0).accept_configuration = false;
    port.ClearLogs();
    EXPECT_EQ(SetHardwareMode(1), kResultFpgaNotDone);
    // Two transfers mean the first load plus one retry; the requested mode is recorded and a
    // reload stays pending.
    EXPECT_EQ(port.fpga_transfers.size(), 2u);
    EXPECT_TRUE(InstrumentState.ModeReloadPending);
    EXPECT_EQ(InstrumentState.HardwareMode, 1);
    port.At(0).never_clears = true;
    port.At(0).configured = true;
    port.ClearLogs();
    // When the device never clears, the mode change fails before any configuration is sent.
    EXPECT_EQ(SetHardwareMode(1), kResultFpgaNotCleared);
    EXPECT_TRUE(port.fpga_transfers.empty());
}

TEST_F(ConnectionTest, SetHardwareModeShortCuts) {
    AddInstrument(0);
    ASSERT_EQ(InitHardware(0, 0), kResultOk);
    port.ClearLogs();
    // Mode 3 is rejected, and asking for the current mode sends nothing.
    EXPECT_EQ(SetHardwareMode(3), -1);
    EXPECT_EQ(SetHardwareMode(0), kResultOk);
    EXPECT_TRUE(port.requests.empty());
    EXPECT_EQ(SetHardwareMode(2), kResultOk);
    EXPECT_EQ(port.At(0).last_configuration_mode, 2);
    EXPECT_EQ(ScopeStatus.HardwareMode, 2);
    // Changing mode reloads the configuration, mirrors the mode into ScopeStatus and marks the
    // data invalid.
    EXPECT_TRUE(InstrumentState.DataInvalid);
    InstrumentState.NoHardware = true;
    port.ClearLogs();
    // Without hardware the change succeeds without any port traffic.
    EXPECT_EQ(SetHardwareMode(1), kResultOk);
    EXPECT_TRUE(port.requests.empty());
}

TEST_F(ConnectionTest, PrinterPortIsLentWithTheLockHeld) {
    AddInstrument(0);
    ASSERT_EQ(InitHardware(0, 0), kResultOk);
    port.ClearLogs();
    EXPECT_EQ(ActivatePrinterPort(1), 1);
    EXPECT_TRUE(InstrumentState.PortLent);
    // The instrument lock stays held for the whole lend, so BusyDepth is 1 until the port comes
    // back.
    EXPECT_EQ(BusyDepth, 1);
    EXPECT_THAT(port.port_modes, ElementsAre(2));
    EXPECT_THAT(port.owners, ElementsAre(0u));
    // Lent: settings do nothing and the link test does not run.
    port.ClearLogs();
    SetRange(0, 3);
    EXPECT_TRUE(port.requests.empty());
    EXPECT_EQ(ActivatePrinterPort(0), 0);
    EXPECT_FALSE(InstrumentState.PortLent);
    EXPECT_EQ(BusyDepth, 0);
    EXPECT_THAT(port.port_modes, ElementsAre(3, 1));
    EXPECT_THAT(port.owners, ElementsAre(1u));
}

// Only the device at address 0 may lend the port; device 5 gets 0 and nothing changes.
TEST_F(ConnectionTest, PrinterPortOnlyForTheDeviceAtAddressZero) {
    AddInstrument(0);
    AddInstrument(5);
    ASSERT_EQ(InitHardware(5, 0), kResultOk);
    EXPECT_EQ(ActivatePrinterPort(1), 0);
    EXPECT_FALSE(InstrumentState.PortLent);
}

TEST_F(ConnectionTest, LinkTestTogglesControlBaseAndNoticesASilentInstrument) {
    AddInstrument(0);
    ASSERT_EQ(InitHardware(0, 0), kResultOk);
    EXPECT_EQ(IsScopeCommunicationOK(), 0);
    // Each successful test toggles ControlBase between 0x00 and 0x50.
    EXPECT_EQ(InstrumentState.ControlBase, 0x00);
    EXPECT_EQ(IsScopeCommunicationOK(), 0);
    EXPECT_EQ(InstrumentState.ControlBase, 0x50);
    {
        // While the lock is held the link test does not run and reports 0 even though the
        // instrument is gone; once the lock is released it reports 2.
        InstrumentLockGuard busy;
        port.instruments[0].reset();
        EXPECT_EQ(IsScopeCommunicationOK(), 0);
    }
    EXPECT_EQ(IsScopeCommunicationOK(), 2);
}

TEST_F(ConnectionTest, RestoreCommunicationReloadsTheConfiguration) {
    AddInstrument(0);
    ASSERT_EQ(InitHardware(0, 0), kResultOk);
    port.ClearLogs();
    EXPECT_EQ(RestoreCommunication(), kResultOk);
    // The configuration is sent again, so the device has received it twice; while the port is lent
    // the call returns 0.
    EXPECT_EQ(port.At(0).configurations_received, 2);
    EXPECT_EQ(port.port_modes.front(), 3);
    InstrumentState.PortLent = true;
    EXPECT_EQ(RestoreCommunication(), 0);
}

TEST_F(ConnectionTest, DeInitHardwareDetachesDeviceZeroAndStopsOperations) {
    AddInstrument(0);
    ASSERT_EQ(InitHardware(0, 0), kResultOk);
    port.ClearLogs();
    DeInitHardware();
    EXPECT_FALSE(InstrumentState.HardwareInitialised);
    // Detaching clears device 0's control register.
    EXPECT_EQ(port.At(0).control, 0);
    EXPECT_THAT(port.port_modes, ElementsAre(2));
    port.ClearLogs();
    SetTimeBase(10);
    // Once detached, operations send nothing, and a second DeInitHardware makes no requests.
    DeInitHardware();
    EXPECT_TRUE(port.requests.empty());
}

} // namespace
} // namespace k740::test
