// Start-up and shut-down: instance numbers, defaults, the driver's start-up call, detaching the
// host at the end; and the state's wire form and tables.
#include "instrument_fixture.h"

#include "instrument/epp_backend.h"
#include "instrument/instrument_lifecycle.h"
#include "instrument/instrument_operations.h"
#include "instrument/port_backend.h"

#include <gmock/gmock.h>

namespace k740::test {
namespace {

using ::testing::Contains;

// Unlike InstrumentTest, this fixture never starts the layer, so each test decides when
// InstrumentStartUp and InstrumentShutDown run; it only supplies a calibrated device at address 0.
class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        UsePrivateRuntimeDirectory();
        port.instruments[0].emplace();
        port.At(0).eeprom = GoodCalibration();
        AttachZulepbDevice(&port);
    }
    void TearDown() override { AttachZulepbDevice(nullptr); }
    FakePort port;
};

TEST_F(LifecycleTest, InstanceNumberIsTheFirstFreeName) {
    {
        // While other processes hold ZUL_SW_0 and ZUL_SW_1, start-up must pick 2. Once both
        // holders are destroyed at the closing brace, 0 is free again and is chosen.
        LockHolderProcess zero("ZUL_SW_0");
        LockHolderProcess one("ZUL_SW_1");
        InstrumentStartUp();
        EXPECT_EQ(InstanceNumber, 2);
        InstrumentShutDown();
    }
    InstrumentStartUp();
    EXPECT_EQ(InstanceNumber, 0);
    InstrumentShutDown();
}

TEST_F(LifecycleTest, StartUpGivesDefaultsAndCallsTheDriverOnce) {
    // The values set here differ from the defaults, so the checks below show that start-up resets
    // them rather than keeping what was there before.
    InstrumentState.TimeBase = 9;
    DeviceNibble = 0x70;
    InstrumentStartUp();
    EXPECT_THAT(port.requests, Contains(kRequestStartUp));
    const InstrumentStateRecord& s = InstrumentState;
    EXPECT_EQ(s.TimeBase, 0);
    EXPECT_EQ(s.DeviceAddress, 0xFF);
    EXPECT_TRUE(s.HardwareInitialised);
    EXPECT_TRUE(s.ModeReloadPending);
    EXPECT_EQ(s.EtsFactor, 1);
    EXPECT_EQ(s.RegisterShadow[ControlReg], 0xE0);
    EXPECT_EQ(s.RegisterShadow[RelayB], 0x9F);
    EXPECT_EQ(s.RegisterShadow[GainDacB], 0xD2);
    EXPECT_EQ(s.RegisterShadow[TriggerLevelB], 0x80);
    EXPECT_EQ(s.RegisterShadow[ConstantReg0Low], 0);
    EXPECT_EQ(s.EtsWindowLow, 50);
    EXPECT_EQ(s.EtsWindowHigh, 120);
    EXPECT_EQ(s.RollTimeLength, 1);
    EXPECT_EQ(DeviceNibble, 0);
    EXPECT_EQ(SelectedAddress, 0xFF);
    EXPECT_NE(ChannelBuffer(0), nullptr);
    EXPECT_NE(ChannelBuffer(1), nullptr);
    // Indices outside 0 and 1 must give null, not a stray pointer.
    EXPECT_EQ(ChannelBuffer(2), nullptr);
    EXPECT_EQ(ChannelBuffer(-1), nullptr);
    // Before InitHardware, settings address device 0 of the port.
    port.ClearLogs();
    SetTimeBase(8);
    EXPECT_EQ(port.writes.front(), (PortWrite{3, 0x05}));
    InstrumentShutDown();
}

TEST_F(LifecycleTest, ShutDownDetachesTheHost) {
    InstrumentStartUp();
    ASSERT_EQ(InitHardware(0, 0), kResultOk);
    // InitHardware is expected to set bit 0x20 of the device's control byte, and shut-down to
    // clear the whole byte.
    EXPECT_EQ(port.At(0).control & 0x20, 0x20);
    InstrumentShutDown();
    EXPECT_EQ(port.At(0).control, 0);
}

TEST(ScopeStatusWire, FieldsSitAtTheirBytesLittleEndian) {
    ScopeStatusBlock status;
    status.HardwareMode = 2;
    status.FinePosition[0] = 0x11;
    status.FinePosition[1] = 0x12;
    status.CoarseOffset[1] = 0x22;
    status.Range[0] = 7;
    status.TriggerLevel[1] = 0x99;
    status.TriggerSlope[0] = 1;
    status.TriggerSource[1] = 1;
    status.TimeBase = 13;
    status.AutoCenterRunning = 1;
    status.EtsFill[1] = 50;
    status.ExtendedConstant = 0x1234;
    status.ExtendedTime = 0xA1B2C3D4;
    // The block is 23 bytes, with each multi-byte field stored least significant byte first:
    // ExtendedConstant 0x1234 becomes 0x34, 0x12, and ExtendedTime 0xA1B2C3D4 becomes D4 C3 B2 A1
    // at the end.
    const auto bytes = EncodeScopeStatus(status);
    const std::array<uint8_t, 23> expected = {2,    0x11, 0x12, 0,    0x22, 7,    0,   0,
                                              0x99, 1,    0,    0,    1,    13,   1,   0,
                                              50,   0x34, 0x12, 0xD4, 0xC3, 0xB2, 0xA1};
    EXPECT_EQ(bytes, expected);
    // Decoding followed by encoding must give back exactly the same bytes.
    EXPECT_EQ(EncodeScopeStatus(DecodeScopeStatus(expected)), expected);
}

TEST(ScopeStatusWire, Defaults) {
    ResetScopeStatus();
    const std::array<uint8_t, 23> expected = {0, 0x80, 0x80, 0x80, 0x80, 1, 1, 0x80, 0x80, 0, 0, 0,
                                              0, 6,    0,    0,    0,    0, 0, 0,    0,    0, 0};
    EXPECT_EQ(EncodeScopeStatus(ScopeStatus), expected);
}

TEST(SamplePeriods, TableAndOutOfRange) {
    const uint32_t expected[21] = {1,     1,     1,     2,      4,      10,     40,
                                   80,    200,   400,   800,    2000,   4000,   8000,
                                   20000, 40000, 80000, 200000, 400000, 800000, 2000000};
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ(SamplePeriodTable(i), expected[i]) << i;
    // Out-of-range indices, both past the end (21) and negative (-1), give 1 rather than failing.
    EXPECT_EQ(SamplePeriodTable(21), 1u);
    EXPECT_EQ(SamplePeriodTable(-1), 1u);
}

} // namespace
} // namespace k740::test
