// Equivalent-time sampling through Data on a scripted instrument: phases from the phase register,
// the fill percentage, reconstruction of the full record, and shape prediction restarting the
// accumulation when the signal changes.
#include "acquisition_test_fixture.h"
#include "ets_reference.h"
#include "instrument/instrument_operations.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace k740::test {
namespace {

constexpr uint8_t kFactors[6] = {100, 50, 20, 10, 5, 2};

class DataEts : public AcquisitionTest {
protected:
    void SetUp() override {
        AcquisitionTest::SetUp();
        // A phase window wide enough for the finest interleave, as calibration would give it.
        InstrumentState.EtsWindowLow = 0;
        InstrumentState.EtsWindowHigh = 200;
        device.sample = [this](int ch, int i) { return Ideal(ch, i); };
        Complete();
    }

    uint8_t Ideal(int ch, int i) const {
        const double t = 2 * std::numbers::pi * i / 400.0;
        return static_cast<uint8_t>(
            std::lround(offset + 60 * (ch == 0 ? std::sin(t) : std::cos(t))));
    }

    // A fully sampled record of 512 positions as the reconstruction leaves it: each position
    // holds the sample of the next one, the last its own.
    uint8_t FullRecord(int ch, int i) const { return Ideal(ch, std::min(i + 1, 511)); }

    // Positions where the trace differs from the fully sampled record of both channels.
    int Differences() const {
        int count = 0;
        for (int i = 0; i < 512; ++i) {
            count += TraceBufferA[i] != FullRecord(0, i);
            count += TraceBufferB[i] != FullRecord(1, i);
        }
        return count;
    }

    // One record whose phase register says phase p of factor n.
    uint16_t RecordAtPhase(int p, int n) {
        device.read_value[PhaseReg] = static_cast<uint8_t>((p * 200 + n - 1) / n);
        return Step(0);
    }

    int offset = 128;
};

TEST_F(DataEts, EveryEquivalentTimeBaseFillsToOneHundredPercentAndRebuildsTheSignal) {
    std::mt19937 random(5);
    for (int index = 0; index <= 5; ++index) {
        SCOPED_TRACE(::testing::Message() << "time base " << index);
        SetTimeBase(index);
        const int n = kFactors[index];
        ASSERT_EQ(InstrumentState.EtsFactor, n);
        std::vector<int> phases(n);
        std::iota(phases.begin(), phases.end(), 0);
        std::shuffle(phases.begin(), phases.end(), random);
        for (int k = 0; k < n; ++k) {
            device.record_requests.clear();
            ASSERT_EQ(RecordAtPhase(phases[k], n), kDataReady) << "phase " << phases[k];
            EXPECT_EQ(out.Phase, phases[k]);
            EXPECT_EQ(out.InterleaveFactor, n);
            ASSERT_EQ(device.record_requests.size(), 1u);
            EXPECT_EQ(device.record_requests[0].first, phases[k]);
            EXPECT_EQ(device.record_requests[0].step, n);
            EXPECT_EQ(ScopeStatus.EtsFill[0], (k + 1) * 100 / n);
            EXPECT_EQ(ScopeStatus.EtsFill[1], (k + 1) * 100 / n);
        }
        EXPECT_EQ(ScopeStatus.EtsFill[0], 100);
        EXPECT_EQ(Differences(), 0);
    }
}

TEST_F(DataEts, PartlyFilledRecordIsInterpolatedBetweenTheSampledPhases) {
    SetTimeBase(3); // factor 10
    ASSERT_EQ(RecordAtPhase(3, 10), kDataReady);
    EXPECT_EQ(ScopeStatus.EtsFill[0], 10);
    ASSERT_EQ(RecordAtPhase(8, 10), kDataReady);
    EXPECT_EQ(ScopeStatus.EtsFill[0], 20);
    // Samples every five positions of a slow sine, interpolated in 8.8 fixed point.
    std::vector<uint8_t> accumulator(512, 0);
    for (int i = 3; i < 512; i += 5) {
        accumulator[i] = Ideal(0, i);
    }
    const std::vector<uint8_t> expected = ReferenceEtsTrace(accumulator);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), TraceBufferA));
    EXPECT_EQ(TraceBufferA[0], Ideal(0, 3));
}

TEST_F(DataEts, PhaseOutsideTheWindowDropsTheRecordUnlessForced) {
    SetTimeBase(3);
    InstrumentState.EtsWindowLow = 50;
    InstrumentState.EtsWindowHigh = 120;
    device.read_value[PhaseReg] = 20;
    ASSERT_EQ(Step(0), kDataNoData);
    EXPECT_TRUE(device.record_requests.empty());
    EXPECT_EQ(ScopeStatus.EtsFill[0], 0);

    SetTriggerMode(4); // forced records take a random phase instead
    ASSERT_EQ(Step(0), kDataNoData);
    ASSERT_EQ(Step(0), kDataReady);
    EXPECT_LT(out.Phase, 10);
    EXPECT_EQ(ScopeStatus.EtsFill[0], 10);
}

TEST_F(DataEts, RecordAtPhaseZeroIsDelivered) {
    SetTimeBase(5); // factor 2
    ASSERT_EQ(RecordAtPhase(0, 2), kDataReady);
    EXPECT_EQ(out.Phase, 0);
    EXPECT_EQ(ScopeStatus.EtsFill[0], 50);
}

TEST_F(DataEts, ShapePredictionRestartsAccumulationWhenTheSignalChanges) {
    SetTimeBase(3);
    SetShapePrediction(1);
    for (int p = 0; p < 10; ++p) {
        ASSERT_EQ(RecordAtPhase(p, 10), kDataReady);
    }
    ASSERT_EQ(ScopeStatus.EtsFill[0], 100);
    // The same signal again changes nothing.
    for (int p = 0; p < 10; ++p) {
        ASSERT_EQ(RecordAtPhase(p, 10), kDataReady);
        ASSERT_EQ(ScopeStatus.EtsFill[0], 100);
    }
    offset = 68; // the signal drops by 60 counts
    int records_until_restart = 0;
    while (ScopeStatus.EtsFill[0] == 100 && records_until_restart < 20) {
        ASSERT_EQ(RecordAtPhase(records_until_restart % 10, 10), kDataReady);
        ++records_until_restart;
    }
    // Patience 3: the fifth changed record asks for the restart, the sixth starts over.
    EXPECT_EQ(records_until_restart, 6);
    EXPECT_EQ(ScopeStatus.EtsFill[0], 10);
    for (int p = 0; p < 10; ++p) {
        RecordAtPhase(p, 10);
    }
    EXPECT_EQ(ScopeStatus.EtsFill[0], 100);
    EXPECT_EQ(Differences(), 0);
}

TEST_F(DataEts, WithoutShapePredictionAChangedSignalKeepsAccumulating) {
    SetTimeBase(3);
    for (int p = 0; p < 10; ++p) {
        ASSERT_EQ(RecordAtPhase(p, 10), kDataReady);
    }
    offset = 68;
    for (int p = 0; p < 10; ++p) {
        ASSERT_EQ(RecordAtPhase(p, 10), kDataReady);
        EXPECT_EQ(ScopeStatus.EtsFill[0], 100);
    }
    EXPECT_EQ(Differences(), 0);
}

} // namespace
} // namespace k740::test
