// Settings and trigger operations: guards, shadow updates, the register traffic they cause, and
// the hand-over to the remote link.
#include "instrument_fixture.h"

#include "instrument/instrument_operations.h"
#include "instrument/register_access.h"
#include "instrument/remote_seam.h"

#include <gmock/gmock.h>

#include <functional>

namespace k740::test {
namespace {

using ::testing::ElementsAre;

// Each test starts with device 0 added, hardware initialised and the logs cleared, so the port
// expectations see only the traffic of the test's own calls.
class OperationsTest : public InstrumentTest {
protected:
    void SetUp() override {
        InstrumentTest::SetUp();
        AddInstrument(0);
        ASSERT_EQ(InitHardware(0, 0), kResultOk);
        port.ClearLogs();
    }
    // s is a reference to the global record, so a test can preset fields that the operations read
    // and then check what they wrote.
    InstrumentStateRecord& s = InstrumentState;
    uint8_t Slot(int slot) const { return InstrumentState.RegisterShadow[slot]; }
};

TEST_F(OperationsTest, TimeBaseInNormalAndHtMode) {
    struct Case {
        int mode, index;
        uint8_t slot3, ets_factor;
        bool ets_bit;
        uint16_t timeout;
    };
    // Row fields are: hardware mode, timebase index, expected TimebaseReg slot, ETS factor, ETS
    // bit 0x80 of ExtTriggerReg, and auto-trigger timeout. Index 5 gives factor 2 in both modes,
    // but the ETS bit is set only in mode 0. Index 0 gives factor 100. At index 20 the timeout is
    // 3200 in mode 0 and twice that, 6400, in mode 1.
    const Case cases[] = {
        {0, 5, 1, 2, true, 0},       {1, 5, 1, 2, false, 0},      {0, 0, 1, 100, true, 0},
        {0, 6, 1, 1, false, 2},      {1, 6, 1, 1, false, 4},      {0, 11, 6, 1, false, 3},
        {1, 20, 15, 1, false, 6400}, {0, 20, 15, 1, false, 3200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " index " << c.index);
        s.HardwareMode = static_cast<uint8_t>(c.mode);
        // The register is cleared each round, so the ETS bit checked below can only come from this
        // call.
        s.RegisterShadow[ExtTriggerReg] = 0;
        SetTimeBase(c.index);
        EXPECT_EQ(s.TimeBase, c.index);
        EXPECT_EQ(Slot(TimebaseReg), c.slot3);
        EXPECT_EQ(s.EtsFactor, c.ets_factor);
        // EtsActive is expected exactly for indices 0 to 5, in both modes.
        EXPECT_EQ(s.EtsActive, c.index <= 5);
        EXPECT_EQ((Slot(ExtTriggerReg) & 0x80) != 0, c.ets_bit);
        EXPECT_EQ(AutoTriggerTimeout, c.timeout);
        EXPECT_TRUE(s.SettingsChanged);
    }
    // Index 21 is past the last index of normal mode, and TimeBase must stay at 20 from the last
    // row.
    SetTimeBase(21);
    EXPECT_EQ(s.TimeBase, 20);
}

TEST_F(OperationsTest, TimeBaseInRollMode) {
    ASSERT_EQ(SetHardwareMode(2), kResultOk);
    // RollTimeLength is preset because the expected sample counts depend on it: with length 3,
    // index 9 expects 150 samples and index 8 expects 300.
    s.RollTimeLength = 3;
    struct Case {
        int index;
        uint8_t slot3;
        bool decimating;
        uint32_t decimation;
        uint32_t samples;
    };
    // In roll mode index 21 is accepted. Among the rows, 9 and 3 run without decimating, while 21,
    // 8, 7 and 12 decimate by 10000, 5, 2 and 10.
    const Case cases[] = {
        {21, 7, true, 10000, 1}, {9, 7, false, 10000, 150}, {8, 6, true, 5, 300},
        {7, 6, true, 2, 750},    {3, 3, false, 2, 15000},   {12, 7, true, 10, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // The count is preset to 99, so the reset to zero in decimating rows is visible.
        s.RollDecimationCount = 99;
        SetTimeBase(c.index);
        EXPECT_EQ(Slot(TimebaseReg), c.slot3);
        EXPECT_EQ(s.RollDecimating, c.decimating);
        EXPECT_EQ(s.RollDecimation, c.decimation);
        EXPECT_EQ(s.RollSamplesLeft, c.samples);
        if (c.decimating) {
            EXPECT_EQ(s.RollDecimationCount, 0u);
        }
        // The roll re-arm ends with a start.
        EXPECT_EQ(Slot(AcqControlReg), 0xA0);
    }
    // Index 22 is past roll mode's range, even though 21 was accepted, so TimeBase keeps 12 from
    // the last row.
    SetTimeBase(22);
    EXPECT_EQ(s.TimeBase, 12);
}

TEST_F(OperationsTest, RangeWithoutCalibrationSendsOnlyTheRelayWord) {
    s.CalibrationValid = false;
    // The gain DAC and position are preset to marker values, so the test can show that without
    // calibration they are left untouched.
    s.RegisterShadow[GainDacA] = 0x11;
    s.Position[0] = {0x40, 0x41};
    SetRange(0, 4);
    EXPECT_EQ(s.Range[0], 4);
    EXPECT_EQ(ScopeStatus.Range[0], 4);
    // The DC bit of the word already in the relay stays.
    EXPECT_EQ(Slot(RelayA), 0x80 | 0x51);
    EXPECT_EQ(Slot(GainDacA), 0x11);
    // No calibration means no serial traffic to the device at all.
    EXPECT_TRUE(port.At(0).serial_writes.empty());
    // No compensation: the position stays.
    EXPECT_EQ(s.Position[0].Fine, 0x40);
    EXPECT_EQ(s.Position[0].Coarse, 0x41);
    // Range 9 is refused, and the stored range stays 4.
    SetRange(0, 9);
    EXPECT_EQ(s.Range[0], 4);
}

TEST_F(OperationsTest, RelayWordCombinesCouplingFilterAndGround) {
    SetDC(1, 1);
    SetTF(1, 1);
    SetRange(1, 7);
    // DC coupling contributes 0x80, the filter 0x20 and range 7 the low bits 0x55, which together
    // make 0xF5.
    EXPECT_EQ(s.RelayWord[1], 0x80 | 0x20 | 0x55);
    EXPECT_EQ(Slot(RelayB), 0xF5);
    SetGround(1, 1);
    EXPECT_EQ(s.Ground[1], 0x18);
    EXPECT_EQ(s.RelayWord[1], 0xF5);
    // Ground leaves RelayWord as it is but changes the register: (0xF5 & 0xA3) | 0x18 = 0xA1 |
    // 0x18 = 0xB9. Ground[1] holds the 0x18.
    EXPECT_EQ(Slot(RelayB), (0xF5 & 0xA3) | 0x18);
    SetGround(1, 0);
    // Removing ground writes the stored RelayWord back into the slot.
    EXPECT_EQ(Slot(RelayB), 0xF5);
    SetDC(7, 0); // any channel but A means B
    EXPECT_EQ(Slot(RelayB) & 0x80, 0);
    EXPECT_EQ(s.DcCoupling[1], 0);
}

TEST_F(OperationsTest, CalibratedRangeSetsGainAndKeepsTheTraceInPlace) {
    ASSERT_TRUE(s.CalibrationValid);
    const double k = s.CoarseRatio[0];
    SetVert2(0, 10);
    SetVert1(0, 100);
    SetRange(0, 4);
    // The expected position is recomputed by hand. The starting point is coarse 10 times the ratio
    // plus fine 100, truncated.
    const double v = std::trunc(10 * k + 100);
    const int32_t* z = s.ZeroPoint[0][0];
    const double* g = s.RangeGain[0];
    // The position is converted from range 8's zero point and gain (8 being the default range seen
    // in the guard test) to range 4's, and the result is rounded up when the fraction is above one
    // half.
    double t = ((v - z[8]) * g[8] + z[4] * g[4]) / g[4];
    if (t - std::trunc(t) > 0.5)
        t += 1.0;
    // Coarse is how many whole coarse ratios fit into the value, reduced by 3 when it comes out
    // above 3. Fine is what remains after subtracting coarse times the ratio, truncated to 16
    // bits.
    int coarse = static_cast<int>(t / k);
    if (coarse > 3)
        coarse -= 3;
    const int fine = static_cast<int>(t - static_cast<uint16_t>(static_cast<int>(coarse * k)));
    EXPECT_EQ(s.Position[0].Coarse, static_cast<uint8_t>(coarse));
    EXPECT_EQ(s.Position[0].Fine, static_cast<uint8_t>(fine));
    // The gain is looked up as GainDac[channel][probe][range]. After Set110(0, 5) the channel
    // counts as a 10:1 probe, so the same range 4 reads from the table at probe index 1.
    EXPECT_EQ(Slot(GainDacA), s.GainDac[0][0][4]);
    Set110(0, 5);
    EXPECT_TRUE(s.Probe10[0]);
    SetRange(0, 4);
    EXPECT_EQ(Slot(GainDacA), s.GainDac[0][1][4]);
}

TEST_F(OperationsTest, TriggerLevelIsCalibratedWhenTheMemoryIsValid) {
    SetTrigger(1, 200);
    // The calibrated register value is scale times level divided by 255, plus offset, with both
    // taken from the [1][0][8] entries. TriggerLevel and the status block keep the raw 200.
    const uint8_t expected =
        static_cast<uint8_t>(s.TriggerScale[1][0][8] * 200 / 255 + s.TriggerOffset[1][0][8]);
    EXPECT_EQ(Slot(TriggerLevelB), expected);
    EXPECT_NE(expected, 200);
    EXPECT_EQ(s.TriggerLevel[1], 200);
    EXPECT_EQ(ScopeStatus.TriggerLevel[1], 200);
    s.CalibrationValid = false;
    SetTrigger(0, 33);
    // With the calibration marked invalid, the raw level goes straight into the register.
    EXPECT_EQ(Slot(TriggerLevelA), 33);
}

TEST_F(OperationsTest, TriggerConditionBits) {
    s.RegisterShadow[TriggerReg] = 0;
    s.RegisterShadow[ExtTriggerReg] = 0;
    // Source 0 sets 0x02 and the external source 4 sets 0x20 in TriggerReg; logic on channel 1
    // sets 0x04.
    SetTriggerSource(0, 0, 1);
    SetTriggerSource(4, 0, 1);
    SetTriggerLogic(1, 0, 1);
    SetTriggerLogic(4, 0, 1); // external slope bit is inverted
    EXPECT_EQ(Slot(TriggerReg), 0x02 | 0x20 | 0x04);
    // For the external input the slope is inverted: slope 1 adds nothing and slope 0 adds 0x10.
    SetTriggerLogic(4, 0, 0);
    EXPECT_EQ(Slot(TriggerReg), 0x02 | 0x20 | 0x04 | 0x10);
    EXPECT_EQ(ScopeStatus.TriggerSource[0], 1);
    EXPECT_EQ(ScopeStatus.TriggerSlope[1], 1);
    EXPECT_EQ(s.TriggerSourceOn[0], 1);
    SetTriggerSource(1, 1, 1);
    SetExtendedTriggerMode(1, 1);
    // Source 1 with the second argument 1 lands in ExtTriggerReg as 0x08, and extended mode 1 adds
    // 0x40. ScopeStatus.TriggerSource[1] stays 0 in that case.
    EXPECT_EQ(Slot(ExtTriggerReg), 0x08 | 0x40);
    EXPECT_EQ(ScopeStatus.TriggerSource[1], 0);
    EXPECT_FALSE(s.TimeTriggerOn);
    // Extended mode 0 switches the time trigger on and sets 0x40 in TriggerReg.
    SetExtendedTriggerMode(0, 1);
    EXPECT_TRUE(s.TimeTriggerOn);
    EXPECT_EQ(Slot(TriggerReg) & 0x40, 0x40);
}

TEST_F(OperationsTest, ExtendedAndTimeTriggerConstants) {
    SetExtendedTriggerConstant(0, 5);
    // For the two constants tested, 5 and 0x8001, each register word equals 0x7FFF minus the
    // constant's low 15 bits: 0x7FFA and 0x7FFE, stored low byte first.
    EXPECT_EQ(Slot(ConstantReg0Low), 0xFA);
    EXPECT_EQ(Slot(ConstantReg0High), 0x7F);
    EXPECT_EQ(ScopeStatus.ExtendedConstant, 5);
    // ExtendedTime is the constant times the sample period of the current timebase, 6, whose table
    // entry is 40, which gives 200.
    EXPECT_EQ(ScopeStatus.ExtendedTime, 5u * 40);
    SetExtendedTriggerConstant(1, 0x8001);
    EXPECT_EQ(Slot(ConstantReg1Low), 0xFE);
    EXPECT_EQ(Slot(ConstantReg1High), 0x7F);
    // Writing with selector 1 leaves ExtendedConstant at the value set with selector 0.
    EXPECT_EQ(s.ExtendedConstant, 5);

    SetTimeBase(8);
    SetTimeTriggerConstant(1000);
    // At timebase 8 the period is 200, so 1000 becomes 1000 / 200 = 5 samples, and ExtendedTime is
    // 5 * 200.
    EXPECT_EQ(s.TimeTriggerSamples, 5);
    EXPECT_EQ(s.TimeTriggerBase, 8);
    EXPECT_EQ(ScopeStatus.ExtendedTime, 5u * 200);
    SetTimeBase(5);
    SetTimeTriggerConstant(4000);
    // At timebase 5 the 4000 is not taken, and samples and base remain as they were set at
    // timebase 8.
    EXPECT_EQ(s.TimeTriggerSamples, 5);
    EXPECT_EQ(s.TimeTriggerBase, 8);
}

TEST_F(OperationsTest, SmallSettingsAndTheirLimits) {
    // A depth of 200 is clamped to 8.
    SetShieldingDepth(200);
    EXPECT_EQ(s.ShieldingDepth, 8);
    ShapePredictionSensitivity(0);
    EXPECT_EQ(s.SpThreshold, 25);
    EXPECT_EQ(s.SpPatience, 10);
    // Sensitivity 5 is out of range and keeps the previous threshold; 4 gives a threshold of 8 and
    // a patience of 2.
    ShapePredictionSensitivity(5);
    EXPECT_EQ(s.SpThreshold, 25);
    ShapePredictionSensitivity(4);
    EXPECT_EQ(s.SpThreshold, 8);
    EXPECT_EQ(s.SpPatience, 2);
    // Channel 3 lands on index 1, the same way SetDC treats any channel but A.
    SetShielding(3, 1);
    EXPECT_TRUE(s.Shielding[1]);
    EXPECT_TRUE(s.ShieldingRestart[1]);
    // The HT data length is taken only while the hardware mode is 1.
    SetHTModeDataLength(4096);
    EXPECT_EQ(s.HtDataLength, 0);
    SetHT(1);
    EXPECT_EQ(s.HardwareMode, 1);
    SetHTModeDataLength(4096);
    EXPECT_EQ(s.HtDataLength, 4096);
    // The compensation generator bit 0x80 is not set while HT mode is on, and is set once the mode
    // is back to 0.
    CompensationGenerator(1);
    EXPECT_EQ(Slot(TriggerReg) & 0x80, 0);
    SetHT(0);
    CompensationGenerator(1);
    EXPECT_EQ(Slot(TriggerReg) & 0x80, 0x80);
    AutoCenter();
    EXPECT_EQ(ScopeStatus.AutoCenterRunning, 1);
    EXPECT_TRUE(s.AutoCenterRequest);
}

TEST_F(OperationsTest, RollModeManualAndSingleTriggers) {
    ASSERT_EQ(SetHardwareMode(2), kResultOk);
    // Trigger mode 3 in roll mode marks the data invalid.
    SetTriggerMode(3);
    EXPECT_TRUE(s.DataInvalid);
    port.ClearLogs();
    StartManualTrigger();
    EXPECT_TRUE(s.RollStarted);
    EXPECT_TRUE(s.ManualPending);
    // A manual trigger in roll mode writes four data bytes, 0x00, 0x20, the timebase slot and
    // 0xA0, and leaves the roll started.
    EXPECT_THAT(port.DataWrites(), ElementsAre(0x00, 0x20, Slot(TimebaseReg), 0xA0));
    SetTriggerMode(2);
    port.ClearLogs();
    StartSingleTrigger();
    // A single trigger also writes four bytes but leaves RollStarted false and SingleArmed set.
    EXPECT_FALSE(s.RollStarted);
    EXPECT_TRUE(s.SingleArmed);
    EXPECT_EQ(port.DataWrites().size(), 4u);
    SetHardwareMode(0);
    port.ClearLogs();
    StartSingleTrigger();
    // In mode 0 a single trigger causes no port requests.
    EXPECT_TRUE(port.requests.empty());
    SetTriggerMode(5);
    // Mode 5 is refused, and the mode stays 2.
    EXPECT_EQ(s.TriggerMode, 2);
}

TEST_F(OperationsTest, GuardsKeepOperationsOff) {
    s.HardwareInitialised = false;
    SetRange(0, 3);
    SetTimeBase(10);
    SetTrigger(0, 10);
    SetShieldingDepth(3);
    // With the layer not initialised, each value keeps its default: range 8, timebase 6, depth 0.
    EXPECT_EQ(s.Range[0], 8);
    EXPECT_EQ(s.TimeBase, 6);
    EXPECT_EQ(s.ShieldingDepth, 0);
    s.HardwareInitialised = true;
    s.PortLent = true;
    SetShieldingDepth(3); // guard 2 only asks for initialisation
    EXPECT_EQ(s.ShieldingDepth, 3);
    SetVert1(0, 1);
    // SetVert1 is refused while the port is lent, so fine stays 0x7F, and none of these calls
    // reaches the port.
    EXPECT_EQ(s.Position[0].Fine, 0x7F);
    EXPECT_TRUE(port.requests.empty());
}

// Every Send and Request is recorded. Request fills the reply with 0xE8, 0x03 (1000 little-endian)
// and then each byte's own index, and returns 1000, which is what the cases with a result expect.
class RecordingLink : public RemoteLink {
public:
    struct Sent {
        RemoteCommand command;
        std::vector<uint8_t> payload;
        bool operator==(const Sent&) const = default;
    };
    void Send(RemoteCommand command, std::span<const uint8_t> payload) override {
        sent.push_back({command, {payload.begin(), payload.end()}});
    }
    uint32_t Request(RemoteCommand command, std::span<const uint8_t> payload,
                     std::span<uint8_t> reply) override {
        sent.push_back({command, {payload.begin(), payload.end()}});
        for (size_t i = 0; i < reply.size(); ++i)
            reply[i] = static_cast<uint8_t>(i == 0 ? 0xE8 : i == 1 ? 0x03 : i);
        return 1000;
    }
    bool Connected() const override { return true; }
    std::vector<Sent> sent;
};

TEST_F(OperationsTest, EveryOperationOfARemoteDeviceGoesToTheLinkAndNotToThePort) {
    using C = RemoteCommand;
    struct Case {
        std::function<void()> call;
        RecordingLink::Sent sent;
    };
    DeviceWords list{};
    // Multi-byte arguments travel least significant byte first: 0x278 is sent as 0x78, 0x02 and
    // 0x01020304 as 4, 3, 2, 1.
    const Case cases[] = {
        {[] { Set110(0, 1); }, {C::Set110, {0, 1}}},
        {[] { SetShapePrediction(1); }, {C::SetShapePrediction, {1}}},
        {[] { SetEPPBase(0x278); }, {C::SetEPPBase, {0x78, 0x02}}},
        {[] { ShapePredictionSensitivity(2); }, {C::ShapePredictionSensitivity, {2}}},
        {[] { SetHT(1); }, {C::SetHT, {1}}},
        {[] { SetTriggerMode(3); }, {C::SetTriggerMode, {3}}},
        {[] { StartManualTrigger(); }, {C::StartManualTrigger, {}}},
        {[] { StartSingleTrigger(); }, {C::StartSingleTrigger, {}}},
        {[] { SetRollModeTimeLength(0x0102); }, {C::SetRollModeTimeLength, {2, 1}}},
        {[] { SetHTModeDataLength(0x0304); }, {C::SetHTModeDataLength, {4, 3}}},
        {[] { CompensationGenerator(1); }, {C::CompensationGenerator, {1}}},
        {[] { SetGround(1, 1); }, {C::SetGround, {1, 1}}},
        {[] { AutoCenter(); }, {C::AutoCenter, {}}},
        {[] { SetTF(0, 1); }, {C::SetTF, {0, 1}}},
        {[] { SetTimeBase(9); }, {C::SetTimeBase, {9}}},
        {[] { SetVert1(1, 0x33); }, {C::SetVert1, {1, 0x33}}},
        {[] { SetVert2(0, 0x44); }, {C::SetVert2, {0, 0x44}}},
        {[] { SetTrigger(1, 0x55); }, {C::SetTrigger, {1, 0x55}}},
        {[] { SetRange(1, 3); }, {C::SetRange, {1, 3}}},
        {[] { SetDC(1, 1); }, {C::SetDC, {1, 1}}},
        {[] { SetShielding(0, 1); }, {C::SetShielding, {0, 1}}},
        {[] { SetShieldingDepth(4); }, {C::SetShieldingDepth, {4}}},
        {[] { SetTriggerSource(4, 1, 1); }, {C::SetTriggerSource, {4, 1, 1}}},
        {[] { SetTriggerLogic(4, 1, 0); }, {C::SetTriggerLogic, {4, 1, 0}}},
        {[] { SetExtendedTriggerMode(1, 1); }, {C::SetExtendedTriggerMode, {1, 1}}},
        // The selector travels last.
        {[] { SetExtendedTriggerConstant(1, 0x1234); },
         {C::SetExtendedTriggerConstant, {0x34, 0x12, 1}}},
        {[] { SetTimeTriggerConstant(0x01020304); }, {C::SetTimeTriggerConstant, {4, 3, 2, 1}}},
        {[] { EXPECT_EQ(SetHardwareMode(1), 1000); }, {C::SetHardwareMode, {1}}},
        {[] { EXPECT_EQ(InitHardware(5, 1), 1000); }, {C::InitHardware, {5, 1}}},
        {[&list] { EXPECT_EQ(GetAllDevices(list), 1000); }, {C::GetAllDevices, {}}},
        {[] { GetScopeStatus(); }, {C::GetScopeStatus, {}}},
        {[] { DeInitHardware(); }, {C::DeInitHardware, {}}},
    };
    RecordingLink link;
    InstallRemoteLink(&link);
    s.Remote = true;
    // The shadow is copied first, to show later that the remote calls change no local register.
    const std::vector<uint8_t> shadow(s.RegisterShadow, s.RegisterShadow + kRegisterSlots);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.sent.command));
        // The guard is set again before each call, so every case runs with the layer counting as
        // initialised.
        s.HardwareInitialised = true;
        link.sent.clear();
        c.call();
        EXPECT_THAT(link.sent, ElementsAre(c.sent));
    }
    EXPECT_TRUE(port.requests.empty());
    EXPECT_EQ(std::vector<uint8_t>(s.RegisterShadow, s.RegisterShadow + kRegisterSlots), shadow);
    // GetAllDevices' first word, 0x0302, is built from reply bytes 2 and 3.
    EXPECT_EQ(list[0], 0x0302);
    EXPECT_EQ(IsScopeCommunicationOK(), 0);

    // SetEPPBase and AutoCenter go out even before initialisation; guarded ones do not.
    link.sent.clear();
    s.HardwareInitialised = false;
    SetEPPBase(0x278);
    AutoCenter();
    SetRange(0, 1);
    SetShieldingDepth(1);
    EXPECT_THAT(link.sent, ElementsAre(RecordingLink::Sent{C::SetEPPBase, {0x78, 0x02}},
                                       RecordingLink::Sent{C::AutoCenter, {}}));
    // Sending the base over the link leaves the local PortBase at 0x378.
    EXPECT_EQ(PortBase, 0x378);
    s.Remote = false;
    InstallRemoteLink(nullptr);
}

// The centring of a remote device is booked locally as well before it is sent.
TEST_F(OperationsTest, RemoteAutoCenterDoesItsLocalBookkeeping) {
    RecordingLink link;
    InstallRemoteLink(&link);
    s.Remote = true;
    AutoCenter();
    EXPECT_THAT(link.sent, ElementsAre(RecordingLink::Sent{RemoteCommand::AutoCenter, {}}));
    EXPECT_EQ(ScopeStatus.AutoCenterRunning, 1);
    EXPECT_TRUE(s.AutoCenterRequest);
    s.Remote = false;
    InstallRemoteLink(nullptr);
}

} // namespace
} // namespace k740::test
