// The Data state machine on a scripted instrument: dispatch, re-arm, the trigger-mode latches,
// the auto-trigger time-out, post-processing of real-time records and HT records.
#include "acquisition_test_fixture.h"
#include "instrument/instrument_operations.h"

#include <algorithm>
#include <numeric>

namespace k740::test {
namespace {

using DataModes = AcquisitionTest;

// A force shows as slot 13 gaining its 0x80 bit (re-arm clears it, the stop sequence of a
// complete record sets it too).
bool Forced(const AcquisitionFakeDevice& device) {
    const std::vector<uint8_t> length = device.WritesTo(LengthReg);
    for (size_t i = 1; i < length.size(); ++i) {
        // Only a rise between two consecutive writes counts. A first write that already carries
        // 0x80 has nothing before it, and a bit that stays set counts once, where it rose.
        if (!(length[i - 1] & 0x80) && (length[i] & 0x80)) {
            return true;
        }
    }
    return false;
}

// The last value written to slot 13 says whether the running record was forced.
bool ForceBitSet(const AcquisitionFakeDevice& device) {
    const std::vector<uint8_t> length = device.WritesTo(LengthReg);
    // An empty log means nothing was written to slot 13 since the last clear, which reads as not
    // forced.
    return !length.empty() && (length.back() & 0x80);
}

TEST_F(DataModes, DispatchChecksComeFirstAndTouchNoRegister) {
    InstrumentState.EtsFactor = 20;
    InstrumentState.HardwareInitialised = false;
    // Even when it refuses to run, Data still reports the interleave factor, here 20, in out.
    EXPECT_EQ(Step(0), kDataNotInitialised);
    EXPECT_EQ(out.InterleaveFactor, 20);
    InstrumentState.HardwareInitialised = true;
    InstrumentState.PortLent = true;
    EXPECT_EQ(Step(0), kDataPortLent);
    InstrumentState.PortLent = false;
    InstrumentState.DataInvalid = true;
    InstrumentState.RollRunning = true;
    // With DataInvalid and RollRunning both set, one step reports no data, clears both flags and
    // writes no register.
    EXPECT_EQ(Step(0), kDataNoData);
    EXPECT_FALSE(InstrumentState.DataInvalid);
    EXPECT_FALSE(InstrumentState.RollRunning);
    EXPECT_TRUE(device.writes.empty());
    // The flag costs exactly one step.
    EXPECT_EQ(Step(0), kDataWaiting);
}

TEST_F(DataModes, StartOfARecordReArmsWithTheLengthCode) {
    InstrumentState.RegisterShadow[TimebaseReg] = 7;
    InstrumentState.RegisterShadow[LengthReg] = 0x81; // force bit left over from a record
    ASSERT_EQ(Step(0, 5), kDataWaiting);
    std::vector<RegisterWrite> sequence;
    for (const RegisterWrite& w : device.writes) {
        if (w.slot == AcqControlReg || w.slot == TimebaseReg || w.slot == LengthReg) {
            sequence.push_back(w);
        }
    }
    // Length code 5 reaches slot 13 with 0x40 added: first with the leftover 0x80 bit (0xC5), then
    // with it cleared (0x45). The control register is written 0x20 before and 0xA0 after.
    const std::vector<RegisterWrite> expected = {
        {AcqControlReg, 0x20}, {TimebaseReg, 7},      {LengthReg, 0xC5},
        {LengthReg, 0x45},     {AcqControlReg, 0xA0},
    };
    EXPECT_EQ(sequence, expected);
    // Re-arming also clears the forced latch, so the leftover 0x80 bit starts no forced record.
    EXPECT_FALSE(InstrumentState.TriggerForced);
}

TEST_F(DataModes, StatusRegisterTellsWaitingTriggeredAndComplete) {
    EXPECT_EQ(Step(0), kDataWaiting);
    Running(true);
    EXPECT_EQ(Step(3), kDataInProgress);
    device.sample = [](int ch, int i) { return static_cast<uint8_t>(ch == 0 ? i % 7 : 200); };
    Complete();
    device.ClearLog();
    ASSERT_EQ(Step(1), kDataReady);
    ASSERT_EQ(device.record_requests.size(), 1u);
    EXPECT_EQ(device.record_requests[0].length, 512);
    EXPECT_EQ(device.record_requests[0].first, 0);
    EXPECT_EQ(device.record_requests[0].step, 1);
    // 0 never reaches a delivered record.
    for (int i = 0; i < 512; ++i) {
        // Channel A samples i % 7, so every seventh position samples 0. For i = 14 the trace holds
        // 1 instead.
        ASSERT_EQ(TraceBufferA[i], std::max(i % 7, 1)) << i;
        ASSERT_EQ(TraceBufferB[i], 200) << i;
    }
    // Stop sequence: clock stopped without losing the time-base code, then slots 12 and 13.
    EXPECT_EQ(device.WritesTo(TimebaseReg), std::vector<uint8_t>{0});
    // The register saw 0 while its shadow keeps time-base code 1 for the next re-arm.
    EXPECT_EQ(InstrumentState.RegisterShadow[TimebaseReg], 1);
    EXPECT_EQ(device.WritesTo(AcqControlReg), (std::vector<uint8_t>{0xE0, 0x60, 0xE0}));
    EXPECT_EQ(device.WritesTo(LengthReg), (std::vector<uint8_t>{0x01, 0x81}));
    EXPECT_TRUE(InstrumentState.RealTriggerSeen);
}

TEST_F(DataModes, RecordThatNeverCompletesKeepsReturningWaitingOrInProgress) {
    struct ModeCase {
        uint8_t mode;
        bool triggered;
        uint16_t expected;
    };
    // The record never completes, so the result depends only on whether the instrument reports
    // running, in every trigger mode.
    const ModeCase cases[] = {{0, false, kDataWaiting}, {0, true, kDataInProgress},
                              {1, false, kDataWaiting}, {2, true, kDataInProgress},
                              {3, false, kDataWaiting}, {4, true, kDataInProgress}};
    for (const ModeCase& c : cases) {
        SetTriggerMode(c.mode);
        StartSingleTrigger();
        StartManualTrigger();
        Running(c.triggered);
        uint16_t status = Step(0);
        EXPECT_EQ(status, kDataNoData) << "a mode change costs one step";
        status = Step(0);
        for (int call = 0; call < 2000; ++call) {
            now += 3; // a minute of polling
            // Each step gets the previous status back as its second argument, as a polling loop
            // passes it.
            status = Step(static_cast<uint8_t>(status));
            ASSERT_TRUE(status == kDataWaiting || status == kDataInProgress) << int(c.mode);
        }
        EXPECT_EQ(status, c.expected) << int(c.mode);
    }
}

TEST_F(DataModes, ChangedSettingsDuringARecordDropIt) {
    ASSERT_EQ(Step(0), kDataWaiting);
    // Changing a vertical setting while a record waits makes the next step drop it with no data.
    SetVert1(0, 0x40);
    EXPECT_EQ(Step(3), kDataNoData);
    ASSERT_EQ(Step(0), kDataWaiting);
    EXPECT_EQ(Step(3, 2), kDataNoData) << "a new length code is a changed setting";
    EXPECT_EQ(Step(0, 2), kDataWaiting);
    Complete();
    EXPECT_EQ(Step(3, 2), kDataReady);
}

TEST_F(DataModes, SingleModeDeliversOneRecordPerStart) {
    SetTriggerMode(2);
    ASSERT_EQ(Step(0), kDataNoData);
    // In single mode a complete record is not delivered until StartSingleTrigger asks for it.
    Complete(); // the instrument would have a record, but nobody asked for one
    for (int call = 0; call < 5; ++call) {
        EXPECT_EQ(Step(call == 0 ? 0 : 3), kDataWaiting);
    }
    StartSingleTrigger();
    // One start delivers exactly one record; the following steps wait again until the next start.
    EXPECT_EQ(Step(3), kDataReady);
    for (int call = 0; call < 5; ++call) {
        EXPECT_EQ(Step(call == 0 ? 0 : 3), kDataWaiting);
    }
    StartSingleTrigger();
    EXPECT_EQ(Step(0), kDataReady);
}

TEST_F(DataModes, ManualModeForcesOneRecordPerStart) {
    SetTriggerMode(3);
    ASSERT_EQ(Step(0), kDataNoData);
    EXPECT_EQ(Step(0), kDataWaiting);
    EXPECT_FALSE(Forced(device));
    StartManualTrigger();
    device.ClearLog();
    EXPECT_EQ(Step(3), kDataWaiting) << "the forcing step itself reports waiting";
    EXPECT_TRUE(ForceBitSet(device));
    Complete();
    EXPECT_EQ(Step(3), kDataReady);
    EXPECT_FALSE(InstrumentState.RealTriggerSeen) << "a forced record is no real trigger";
    device.ClearLog();
    for (int call = 0; call < 5; ++call) {
        EXPECT_EQ(Step(call == 0 ? 0 : 3), kDataWaiting);
    }
    // After the one forced record no further record is read, because the manual start was used up.
    EXPECT_TRUE(device.record_requests.empty());
}

TEST_F(DataModes, ForcedModeForcesEveryRecordAndNormalModeNever) {
    SetTriggerMode(4);
    ASSERT_EQ(Step(0), kDataNoData);
    for (int record = 0; record < 3; ++record) {
        Running(false);
        device.ClearLog();
        EXPECT_EQ(Step(0), kDataWaiting);
        // In mode 4 each re-armed record carries the force bit from its first step, without any
        // time-out.
        EXPECT_TRUE(ForceBitSet(device)) << record;
        Complete();
        EXPECT_EQ(Step(3), kDataReady);
    }
    EXPECT_FALSE(InstrumentState.RealTriggerSeen);

    SetTriggerMode(1);
    ASSERT_EQ(Step(0), kDataNoData);
    Running(false);
    device.ClearLog();
    uint16_t status = Step(0);
    // 500 calls of 10 ticks each, 5000 in all, pass without a trigger, and normal mode still never
    // forces.
    for (int call = 0; call < 500; ++call) {
        now += 10;
        status = Step(static_cast<uint8_t>(status));
    }
    EXPECT_EQ(status, kDataWaiting);
    EXPECT_FALSE(Forced(device));
}

TEST_F(DataModes, AutoModeForcesAfterTheTimeOutAndWaitsASecondAfterRealTriggers) {
    SetTimeBase(12); // time-out 12 cs, halved in hardware mode 0
    ASSERT_EQ(AutoTriggerTimeout, 6);
    ASSERT_EQ(Step(0), kDataWaiting);
    device.ClearLog();
    now += 6;
    // The time-out is strict: after exactly 6 ticks nothing is forced.
    EXPECT_EQ(Step(3), kDataWaiting);
    EXPECT_FALSE(Forced(device));
    now += 1;
    // At 7 ticks, one more than the time-out, the force bit is written.
    Step(3);
    EXPECT_TRUE(ForceBitSet(device)) << "more than 6 cs without a trigger";
    device.ClearLog();
    // Another 50 ticks on the same record add no second rise of the force bit.
    now += 50;
    Step(3);
    EXPECT_FALSE(Forced(device)) << "forced once per record";

    Complete();
    ASSERT_EQ(Step(3), kDataReady);
    EXPECT_FALSE(InstrumentState.RealTriggerSeen);

    // A real trigger: from now on auto mode waits a full second at this time base.
    Running(true);
    ASSERT_EQ(Step(0), kDataInProgress);
    Complete();
    ASSERT_EQ(Step(1), kDataReady);
    ASSERT_TRUE(InstrumentState.RealTriggerSeen);
    Running(false);
    ASSERT_EQ(Step(0), kDataWaiting);
    device.ClearLog();
    // After a real trigger, 100 ticks pass without forcing and the 101st forces. That force also
    // clears RealTriggerSeen, so the short time-out applies again.
    now += 100;
    Step(3);
    EXPECT_FALSE(Forced(device));
    now += 1;
    Step(3);
    EXPECT_TRUE(ForceBitSet(device));
    EXPECT_FALSE(InstrumentState.RealTriggerSeen);
}

TEST_F(DataModes, GroundedChannelShowsTheMeanOfItsRecord) {
    // Only channel B is grounded; A keeps its alternating 50 and 100.
    SetGround(1, 1);
    device.sample = [](int, int i) { return static_cast<uint8_t>(i % 2 ? 100 : 50); };
    Complete();
    ASSERT_EQ(RunUntilReady(4), kDataReady);
    EXPECT_EQ(TraceBufferA[0], 50);
    EXPECT_EQ(TraceBufferA[1], 100);
    // The alternating samples 50 and 100 average to 75, written to all 512 positions of B.
    EXPECT_EQ(std::count(TraceBufferB, TraceBufferB + 512, 75), 512);
}

TEST_F(DataModes, ShieldingAveragesRecordsAndRestartsOnAJump) {
    // Depth 3 gives the eight-record weighting of the expected values, seven parts old and one
    // part new.
    SetShieldingDepth(3);
    SetShielding(0, 1);
    uint8_t level = 80;
    device.sample = [&level](int ch, int) { return ch == 0 ? level : 33; };
    Complete();
    ASSERT_EQ(RunUntilReady(4), kDataReady);
    EXPECT_EQ(TraceBufferA[10], 80);
    level = 88;
    ASSERT_EQ(Step(0), kDataReady);
    EXPECT_EQ(TraceBufferA[10], 81); // (7 * 80 + 88) / 8
    EXPECT_EQ(TraceBufferB[10], 33) << "channel B is not shielded";
    level = 200; // a jump of far more than ten counts per sample
    ASSERT_EQ(Step(0), kDataReady);
    EXPECT_EQ(TraceBufferA[10], 95); // (648 - 81 + 200) / 8
    // The jump both enters the average and sets ShieldingRestart for channel A, so the next record
    // replaces the average outright.
    EXPECT_TRUE(InstrumentState.ShieldingRestart[0]);
    ASSERT_EQ(Step(0), kDataReady);
    EXPECT_EQ(TraceBufferA[10], 200) << "the restart copies the new record";
}

TEST_F(DataModes, HtModeCopiesThePreTriggerRecordWhole) {
    InstrumentState.HardwareMode = 1;
    InstrumentState.HtDataLength = 32256;
    device.sample = [](int ch, int i) { return static_cast<uint8_t>((i + ch) & 0xFF); };
    ASSERT_EQ(Step(0), kDataWaiting);
    // In HT mode re-arming writes length code 63, the whole memory, into the low six bits of slot
    // 13.
    EXPECT_EQ(InstrumentState.RegisterShadow[LengthReg] & 0x3F, 63);
    Complete();
    device.ClearLog();
    ASSERT_EQ(Step(3), kDataReady);
    // The whole record comes from one HT read and no record request.
    EXPECT_EQ(device.ht_reads, 1);
    EXPECT_TRUE(device.record_requests.empty());
    // Channel A holds i & 0xFF and B holds (i + 1) & 0xFF, so position 32767 gives 0xFF on A and
    // 0x00 on B.
    EXPECT_EQ(TraceBufferA[32767], 0xFF);
    EXPECT_EQ(TraceBufferB[32767], 0x00);
    EXPECT_EQ(TraceBufferA[1000], 1000 & 0xFF);
    // The trigger register's 0x80 bit brackets the read.
    const std::vector<uint8_t> trigger = device.WritesTo(TriggerReg);
    ASSERT_EQ(trigger.size(), 2u);
    EXPECT_TRUE(trigger[0] & 0x80);
    EXPECT_FALSE(trigger[1] & 0x80);
    // A delivered HT record leaves ResultByte at 0.
    EXPECT_EQ(out.ResultByte, 0);
}

TEST_F(DataModes, LengthCodesOutsideOneToSixtyThreeNeverReachTheInstrument) {
    // Codes 0, 64 and above are refused before any register write, including 0xFFFF, which would
    // not fit the six-bit field.
    for (const uint16_t code : std::initializer_list<uint16_t>{0, 64, 0x7F, 0xFFFF}) {
        EXPECT_EQ(Step(0, code), kDataNoData) << code;
    }
    EXPECT_TRUE(device.writes.empty());
    Complete();
    ASSERT_EQ(Step(0, 63), kDataReady);
    ASSERT_EQ(device.record_requests.size(), 1u);
    // Code 63 asks for 63 blocks of 512, 32256 samples.
    EXPECT_EQ(device.record_requests[0].length, 63 * 512);
}

} // namespace
} // namespace k740::test
