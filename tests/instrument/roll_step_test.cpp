// Roll-mode recording steps on a scripted instrument: decimation, software trigger with the
// hand-over of the samples after it, the sample budget, overrun and stopping.
#include "acquisition_test_fixture.h"
#include "instrument/acquisition_trigger.h"
#include "instrument/instrument_operations.h"
#include "instrument/roll_step.h"

#include <numeric>

namespace k740::test {
namespace {

// Every test runs with HardwareMode 2, the roll mode.
class RollStepTest : public AcquisitionTest {
protected:
    void SetUp() override {
        AcquisitionTest::SetUp();
        InstrumentState.HardwareMode = 2;
    }

    // Adds a scripted block for the device. Channel B defaults to as many 128s as A has, and
    // overrun marks the block as read with the overrun flag.
    void Queue(std::vector<uint8_t> a, std::vector<uint8_t> b = {}, bool overrun = false) {
        if (b.empty()) {
            b.assign(a.size(), 128);
        }
        device.roll_blocks.push_back({std::move(a), std::move(b), overrun});
    }

    // A trace starts with its length word, and the samples follow from offset 2.
    std::vector<uint8_t> Delivered(const uint8_t* trace) const {
        const uint16_t n = ReadTraceLengthWord(trace);
        return {trace + 2, trace + 2 + n};
    }

    // Puts the layer in a trigger mode; the mode change itself costs one status-5 step.
    void Mode(uint8_t mode) {
        SetTriggerMode(mode);
        ASSERT_EQ(Step(0), kDataNoData);
    }
};

std::vector<uint8_t> Ramp(int from, int count) {
    std::vector<uint8_t> v(count);
    std::iota(v.begin(), v.end(), static_cast<uint8_t>(from));
    return v;
}

// Decimation keeps counting across block boundaries: after keeping 11 from the first block, the
// next kept sample is 16, not 13. Channel B is cut the same way.
TEST_F(RollStepTest, DecimationKeepsEveryFifthSampleAcrossBlocks) {
    SetTimeBase(8); // roll: sample clock code 6, keep one sample in five
    ASSERT_TRUE(InstrumentState.RollDecimating);
    ASSERT_EQ(InstrumentState.RollDecimation, 5u);
    Queue(Ramp(1, 12));
    Queue(Ramp(13, 12));
    ASSERT_EQ(Step(0), kDataReady);
    EXPECT_EQ(Delivered(TraceBufferA), (std::vector<uint8_t>{1, 6, 11}));
    // Each step is passed the status the previous step returned, as the loops below do.
    ASSERT_EQ(Step(2), kDataReady);
    EXPECT_EQ(Delivered(TraceBufferA), (std::vector<uint8_t>{16, 21}));
    EXPECT_EQ(Delivered(TraceBufferB), (std::vector<uint8_t>{128, 128}));
}

// In mode 1 an empty block before the trigger is still waiting. In mode 0 the recording has
// already started, so an empty block is in progress.
TEST_F(RollStepTest, EmptyBlockWaitsBeforeTheStartAndIsInProgressAfterIt) {
    Mode(1);
    Queue({});
    EXPECT_EQ(Step(0), kDataWaiting);
    Mode(0);
    Queue({});
    EXPECT_EQ(Step(0), kDataInProgress);
}

// The trigger sample is 101, the first above 100, since only reaching the level does not count on
// a rising slope. The samples 98, 99 and 100 come before it and are delivered with the waiting
// status, while 101 to 104 are kept for the next step.
TEST_F(RollStepTest, SoftwareTriggerHandsTheSamplesAfterItToTheNextStep) {
    SetTriggerSource(0, 0, 1);
    SetTriggerLogic(0, 0, 1); // rising
    SetTrigger(0, 100);
    Mode(1);
    Queue({90, 95, 99});                      // below the level: nothing starts
    Queue({98, 99, 100, 101, 102, 103, 104}); // crosses at the fourth sample
    EXPECT_EQ(Step(0), kDataWaiting);
    EXPECT_EQ(Step(3), kDataWaiting);
    EXPECT_EQ(Delivered(TraceBufferA), (std::vector<uint8_t>{98, 99, 100}))
        << "the samples before the trigger";
    EXPECT_TRUE(InstrumentState.RollStarted);
    const int reads = device.roll_reads;
    EXPECT_EQ(Step(3), kDataReady);
    EXPECT_EQ(device.roll_reads, reads) << "the held-back samples need no new read";
    EXPECT_EQ(Delivered(TraceBufferA), (std::vector<uint8_t>{101, 102, 103, 104}));
}

// The trigger at 150 leaves 150, 151 and 152 pending. Stopping must drop them, so the next
// recording delivers only its own samples and an empty block hands nothing over.
TEST_F(RollStepTest, SamplesHeldBackAfterATriggerDoNotLeakIntoTheNextRecording) {
    SetTriggerSource(0, 0, 1);
    SetTriggerLogic(0, 0, 1);
    SetTrigger(0, 100);
    Mode(1);
    Queue({90, 95, 150, 151, 152});
    Queue({20, 20, 20});
    ASSERT_EQ(Step(0), kDataWaiting);
    ASSERT_EQ(Acquisition.RollPendingCount, 3u);
    EXPECT_EQ(Step(kDataStopRoll), kDataNoData);
    EXPECT_EQ(Step(0), kDataWaiting) << "a new recording waits for its own trigger";
    EXPECT_EQ(Delivered(TraceBufferA), (std::vector<uint8_t>{20, 20, 20}));
    Queue({});
    EXPECT_EQ(Step(3), kDataWaiting) << "nothing of the old recording is handed over";
}

// Time base 9 gives 50 samples per length unit, so length 2 allows 100. Counting only ready steps,
// the total must be exactly 100, so the last delivery holds only the samples still owed before the
// step returns no data.
TEST_F(RollStepTest, BudgetEndsARecordingInNormalModeAfterExactlyItsSamples) {
    SetTimeBase(9);           // 50 samples per unit of recording length, no decimation
    SetRollModeTimeLength(2); // a budget of 100 samples
    SetTriggerSource(0, 0, 1);
    SetTriggerLogic(0, 0, 1);
    SetTrigger(0, 100);
    Mode(1);
    Queue({50, 50, 150, 150, 150, 150, 150, 150, 150, 150}); // trigger at the third sample
    for (int i = 0; i < 4; ++i) {
        Queue(std::vector<uint8_t>(40, 150));
    }
    size_t recorded = 0;
    uint16_t status = 0;
    int steps = 0;
    // The 20-step cap keeps a budget that never ends from hanging the test. Any status other than
    // ready, waiting or in progress ends the loop.
    while (steps++ < 20) {
        status = Step(static_cast<uint8_t>(status));
        if (status == kDataReady) {
            recorded += ReadTraceLengthWord(TraceBufferA);
        } else if (status != kDataWaiting && status != kDataInProgress) {
            break;
        }
    }
    EXPECT_EQ(status, kDataNoData);
    EXPECT_EQ(recorded, 100u);
    EXPECT_FALSE(InstrumentState.RollRunning);
}

// Five blocks of 40 give 200 samples, four times what length 1 would allow, and only the stop
// request ends the recording.
TEST_F(RollStepTest, AutoModeRecordsWithoutBudgetUntilStopped) {
    SetTimeBase(9);
    SetRollModeTimeLength(1); // 50 samples, but auto mode has no budget
    for (int i = 0; i < 5; ++i) {
        Queue(std::vector<uint8_t>(40, 77));
    }
    uint16_t status = Step(0);
    size_t recorded = 0;
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(status, kDataReady) << i;
        recorded += ReadTraceLengthWord(TraceBufferA);
        status = Step(static_cast<uint8_t>(status));
    }
    EXPECT_EQ(recorded, 200u);
    EXPECT_EQ(Step(kDataStopRoll), kDataNoData);
    EXPECT_FALSE(InstrumentState.RollRunning);
}

// The block read with the overrun flag is still delivered. The following step reports no data
// without reading the third block, which the next start then delivers.
TEST_F(RollStepTest, OverrunEndsTheRecordingAtTheNextStep) {
    Queue(std::vector<uint8_t>(10, 60));
    Queue(std::vector<uint8_t>(10, 61), {}, true);
    Queue(std::vector<uint8_t>(10, 62));
    ASSERT_EQ(Step(0), kDataReady);
    ASSERT_EQ(Step(2), kDataReady) << "the samples read with the flag are still delivered";
    EXPECT_EQ(Delivered(TraceBufferA), std::vector<uint8_t>(10, 61));
    EXPECT_EQ(Step(2), kDataNoData) << "the caller learns of the gap";
    EXPECT_FALSE(InstrumentState.RollRunning);
    EXPECT_EQ(device.roll_blocks.size(), 1u) << "nothing read after the overrun";
    ASSERT_EQ(Step(0), kDataReady) << "a new recording starts";
    EXPECT_EQ(Delivered(TraceBufferA), std::vector<uint8_t>(10, 62));
}

// 40000 samples are more than the buffer holds. The length word is cut to kRollBlockCapacity,
// while the last byte of each buffer is still written.
TEST_F(RollStepTest, OversizedBlockCountIsCutToTheTraceBuffer) {
    device.roll_blocks.push_back({std::vector<uint8_t>(40000, 9), std::vector<uint8_t>(40000, 8)});
    ASSERT_EQ(Step(0), kDataReady);
    EXPECT_EQ(ReadTraceLengthWord(TraceBufferA), kRollBlockCapacity);
    EXPECT_EQ(TraceBufferA[kTraceCapacity - 1], 9);
    EXPECT_EQ(TraceBufferB[kTraceCapacity - 1], 8);
}

// In mode 2, re-arming writes only 0x20 to AcqControlReg and nothing to LengthReg.
TEST_F(RollStepTest, ReArmLeavesSingleAndManualRecordingsToTheirStartOperations) {
    Mode(2);
    device.ClearLog();
    Queue({});
    EXPECT_EQ(Step(0), kDataWaiting);
    EXPECT_EQ(device.WritesTo(AcqControlReg), std::vector<uint8_t>{0x20});
    EXPECT_TRUE(device.WritesTo(LengthReg).empty());
}

// One software-trigger check: the settings, the side each channel was on before, the new A and B
// samples, and the expected result.
struct TriggerCase {
    const char* name;
    SoftwareTriggerSettings settings;
    TriggerSides sides;
    uint8_t a, b;
    bool holds;
};

// Settings are read as levels, slopes (1 is rising) and on flags, each for A then B; sides are
// read as Below then Above. A rising slope needs a sample above the level, so 100 itself does not
// trigger. With both channels on, a crossing holds only while the other channel's recorded side is
// the one its slope starts from.
TEST(SoftwareTrigger, SlopeCrossingQualifiedByTheOtherChannelsSide) {
    const SoftwareTriggerSettings a_rising{{100, 100}, {1, 0}, {1, 0}};
    const SoftwareTriggerSettings a_falling{{100, 100}, {0, 0}, {1, 0}};
    const SoftwareTriggerSettings both{{100, 50}, {1, 1}, {1, 1}};
    const TriggerSides below_both{{true, true}, {false, false}};
    const TriggerSides above_both{{false, false}, {true, true}};
    const TriggerSides a_below_b_above{{true, false}, {false, true}};
    const TriggerCase cases[] = {
        {"rising crosses", a_rising, below_both, 101, 0, true},
        {"rising reaching the level only", a_rising, below_both, 100, 0, false},
        {"rising from above", a_rising, above_both, 150, 0, false},
        {"falling crosses", a_falling, above_both, 99, 0, true},
        {"falling from below", a_falling, below_both, 99, 0, false},
        {"B off takes no part", a_rising, a_below_b_above, 101, 0, true},
        {"A crosses with B on its starting side", both, below_both, 101, 10, true},
        {"A crosses with B on the wrong side", both, a_below_b_above, 101, 10, false},
        {"B crosses with A on its starting side", both, below_both, 10, 51, true},
        {"neither crosses", both, below_both, 10, 10, false},
    };
    for (const TriggerCase& c : cases) {
        const uint8_t sample[2] = {c.a, c.b};
        EXPECT_EQ(SoftwareTriggerHolds(c.settings, c.sides, sample), c.holds) << c.name;
    }
}

} // namespace
} // namespace k740::test
