// The layer against the virtual instrument in process: what the instrument decodes from the relay
// and DAC streams equals the shadow, and InitHardware's codes for the instrument's faults.
#include "instrument_fixture.h"

#include "instrument/instrument_lifecycle.h"
#include "instrument/instrument_operations.h"
#include "instrument/port_backend.h"
#include "platform/clock.h"
#include "virtual-instrument/virtual_port.h"

namespace k740::test {
namespace {

class VirtualInstrumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        UsePrivateRuntimeDirectory();
        // Every read of the centisecond source first moves the virtual clock on by a fixed step,
        // so time passes each time the layer asks for it and the tests never wait on the wall
        // clock.
        SetCentisecondSource([this] {
            clock_.Advance(10'000'000);
            return clock_.CentisecondsOfDay();
        });
        // The virtual port is attached before InstrumentStartUp so startup finds it; TearDown
        // undoes the steps in reverse order, clearing the clock source last.
        AttachZulepbDevice(&port_);
        InstrumentStartUp();
    }
    void TearDown() override {
        InstrumentShutDown();
        AttachZulepbDevice(nullptr);
        SetCentisecondSource({});
    }
    VirtualInstrument* Add(unsigned address, InstrumentOptions options = {}) {
        return port_.AddInstrument(address, options);
    }
    // Compares what the virtual instrument decoded off the wire with the layer's register shadow:
    // the two relay bytes and the eight DAC bytes, which sit in the shadow from GainDacA upward,
    // and requires that no protocol error was counted.
    void ExpectDecodedEqualsShadow(unsigned address) {
        const InstrumentSnapshot snap = port_.Instrument(address)->Inspect();
        const uint8_t* shadow = InstrumentState.RegisterShadow;
        EXPECT_EQ(snap.relay[0], shadow[RelayA]);
        EXPECT_EQ(snap.relay[1], shadow[RelayB]);
        for (int channel = 0; channel < 8; ++channel)
            EXPECT_EQ(snap.dac[channel], shadow[GainDacA + channel]) << "DAC " << channel;
        EXPECT_EQ(snap.protocol_errors, 0u);
    }

    VirtualClock clock_;
    VirtualPort port_{clock_.Source()};
};

// Two instruments share the port but only the one at address 5 is initialised, so its FPGA mode
// becomes 0 while the one at 0 keeps -1.
TEST_F(VirtualInstrumentTest, DecodedRelayAndDacValuesFollowEverySetting) {
    Add(0);
    Add(5);
    ASSERT_EQ(InitHardware(5, 0), kResultOk);
    EXPECT_TRUE(InstrumentState.CalibrationValid);
    EXPECT_EQ(port_.Instrument(5)->Inspect().fpga_mode, 0);
    EXPECT_EQ(port_.Instrument(0)->Inspect().fpga_mode, -1);
    ExpectDecodedEqualsShadow(5);

    SetRange(0, 2);
    SetRange(1, 6);
    SetDC(0, 1);
    SetTF(1, 1);
    SetGround(1, 1);
    SetVert1(0, 0x12);
    SetVert2(1, 0xE0);
    SetTrigger(0, 0x40);
    SetTrigger(1, 0xC8);
    Set110(1, 1);
    SetRange(1, 0);
    ExpectDecodedEqualsShadow(5);
    // The shadow comparison above only shows both sides agree; this pins bits 0x18 of the second
    // decoded relay byte after the last settings.
    EXPECT_EQ(port_.Instrument(5)->Inspect().relay[1] & 0x18, 0x18);

    ASSERT_EQ(SetHardwareMode(2), kResultOk);
    EXPECT_EQ(port_.Instrument(5)->Inspect().fpga_mode, 2);
    ExpectDecodedEqualsShadow(5);
    // The neighbour on the port saw none of it.
    EXPECT_EQ(port_.Instrument(0)->Inspect().relay_latches, 0u);
}

TEST_F(VirtualInstrumentTest, InitHardwareCodesForInstrumentFaults) {
    struct Case {
        const char* name;
        InstrumentOptions options;
        int result;
    };
    // Each case lists the instrument's options, the code InitHardware must return, and what the
    // device word for address 5 must then hold.
    const Case cases[] = {
        {"sound", {}, kResultOk},
        {"corrupted calibration", {.corrupt_calibration = true}, kResultCalibrationFailed},
        {"wrong identification", {.identification = 0x30}, kResultNotOscilloscope},
        {"FPGA never done", {.fail_fpga = true}, kResultNotOscilloscope},
        {"two failed port tests", {.failed_port_tests = 2}, kResultNoInstrument},
        {"one failed port test", {.failed_port_tests = 1}, kResultOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Add(0);
        Add(5, c.options);
        // The device address is reset before each case so InitHardware does not start from the
        // address the previous case left.
        InstrumentState.DeviceAddress = 0xFF;
        EXPECT_EQ(InitHardware(5, 0), c.result);
        // The device word for address 5 carries the identification in its low byte and the count
        // of failed port tests in bits 8 to 11: two failures give 2 there and kResultNoInstrument,
        // while one failure still gives kResultOk.
        EXPECT_EQ(DeviceList[5] & 0xFF, c.options.identification);
        EXPECT_EQ((DeviceList[5] >> 8) & 0x0F, c.options.failed_port_tests);
    }
}

// Writing 0x70 to the control register makes instrument 5 look claimed; GetAllDevices then lists
// it as 0x1020 against 0x0020 at address 0, InitHardware without force refuses with
// kResultDeviceInUse and leaves NoHardware set, and force 1 takes it over.
TEST_F(VirtualInstrumentTest, DeviceInUseNeedsForce) {
    Add(0);
    Add(5)->WriteRegister(ControlReg, 0x70); // host bit of another program instance
    DeviceWords list{};
    ASSERT_EQ(GetAllDevices(list), kResultOk);
    DeviceWords expected{};
    expected[0] = 0x0020;
    expected[5] = 0x1020;
    EXPECT_EQ(list, expected);
    EXPECT_EQ(InitHardware(5, 0), kResultDeviceInUse);
    EXPECT_TRUE(InstrumentState.NoHardware);
    EXPECT_EQ(InitHardware(5, 1), kResultOk);
    EXPECT_FALSE(InstrumentState.NoHardware);
    ExpectDecodedEqualsShadow(5);
}

// With no instrument at address 0 the listing reports kResultNothingAtZero, and the instrument at
// 3 is not found by InitHardware either.
TEST_F(VirtualInstrumentTest, SingleInstrumentAtThreeIsNotFound) {
    Add(3);
    DeviceWords list{};
    EXPECT_EQ(GetAllDevices(list), kResultNothingAtZero);
    EXPECT_EQ(InitHardware(3, 0), kResultNoInstrument);
}

TEST_F(VirtualInstrumentTest, LinkTestAndPrinterSharing) {
    Add(0);
    ASSERT_EQ(InitHardware(0, 0), kResultOk);
    EXPECT_EQ(IsScopeCommunicationOK(), 0);
    EXPECT_EQ(IsScopeCommunicationOK(), 0);
    // Each printer-port request returns the state asked for and moves ownership of the port; the
    // link test afterwards shows the instrument is reachable again.
    EXPECT_EQ(ActivatePrinterPort(1), 1);
    EXPECT_TRUE(port_.PrinterOwnsPort());
    EXPECT_EQ(ActivatePrinterPort(0), 0);
    EXPECT_FALSE(port_.PrinterOwnsPort());
    EXPECT_EQ(IsScopeCommunicationOK(), 0);
}

} // namespace
} // namespace k740::test
