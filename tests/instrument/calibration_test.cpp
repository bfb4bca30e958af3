// Calibration memory check and the tables interpolated from it.
#include "instrument_fixture.h"

#include "instrument/calibration.h"
#include "instrument/instrument_state.h"

namespace k740::test {
namespace {

TEST(CalibrationChecksum, SixteenBitSumZeroAndThirtyTwoBitSumNonZero) {
    CalibrationWords words{};
    EXPECT_FALSE(CalibrationChecksumOk(words));
    words[0] = 0x8000;
    words[1] = 0x8000;
    EXPECT_TRUE(CalibrationChecksumOk(words)); // sum 0x10000
    words[2] = 1;
    EXPECT_FALSE(CalibrationChecksumOk(words));
    EXPECT_TRUE(CalibrationChecksumOk(GoodCalibration()));
}

// A memory whose gain DAC values sit on the two calibration points: 176 for range 0 of A (probe
// 1:1) and 255 for range 0 of B.
CalibrationWords PointMemory() {
    CalibrationWords w = GoodCalibration();
    w[10 + 8] = (176 << 8) | 255;
    w[42] = (200 << 8) | 20; // A at 176: full scale 200, offset 20
    w[43] = (240 << 8) | 40; // A at 255
    w[44] = (210 << 8) | 10; // B at 176
    w[45] = (250 << 8) | 30; // B at 255
    w[28] = (90 << 8) | 100; // A step 0 zero point at 176: fine 90, coarse 100
    w[46] = (130 << 8) | 120;
    w[31] = (70 << 8) | 60; // B step 0
    w[49] = (80 << 8) | 66;
    w[36] = 30000;
    w[52] = 50000;
    w[39] = 20000;
    w[55] = 60000;
    w[34] = 510;
    w[35] = 255;
    return w;
}

TEST(CalibrationTables, InterpolationHitsTheCalibrationPoints) {
    ResetInstrumentState();
    ApplyCalibration(PointMemory());
    const InstrumentStateRecord& s = InstrumentState;
    EXPECT_TRUE(s.CalibrationValid);
    EXPECT_EQ(s.GainDac[0][0][0], 176);
    EXPECT_EQ(s.GainDac[1][0][0], 255);
    EXPECT_EQ(s.TriggerOffset[0][0][0], 20);
    EXPECT_EQ(s.TriggerScale[0][0][0], 200 - 20);
    EXPECT_EQ(s.TriggerOffset[1][0][0], 30);
    EXPECT_EQ(s.TriggerScale[1][0][0], 250 - 30);
    EXPECT_DOUBLE_EQ(s.CoarseRatio[0], 2.0);
    EXPECT_DOUBLE_EQ(s.CoarseRatio[1], 1.0);
    // Probe 1:1 is overwritten by the 1:10 pass only for the range gain; zero points keep both.
    EXPECT_EQ(s.ZeroPoint[0][0][0], 100 * 2 + 90);
    EXPECT_EQ(s.ZeroPoint[1][0][0], 66 * 1 + 80);
    EXPECT_EQ(s.EtsWindowLow, 60);
    EXPECT_EQ(s.EtsWindowHigh, 110);
}

TEST(CalibrationTables, InterpolationBetweenThePointsTruncates) {
    CalibrationWords w = PointMemory();
    w[10 + 8] = (200 << 8) | 200;
    w[19 + 8] = (200 << 8) | 200;
    ResetInstrumentState();
    ApplyCalibration(w);
    const InstrumentStateRecord& s = InstrumentState;
    // Offset of A: 20 + 24 * 20 / 79 = 26.07 -> 26; full scale 200 + 24 * 40 / 79 = 212.15.
    EXPECT_EQ(s.TriggerOffset[0][0][0], 26);
    EXPECT_EQ(s.TriggerScale[0][0][0], 212 - 26);
    // Range gain of A, step 0: 30000 + 24 * 20000 / 79 = 36075.9 -> 36075.
    EXPECT_DOUBLE_EQ(s.RangeGain[0][0], 36075 / 65535.0);
    // Zero point: coarse 100 + 24 * 20 / 79 = 106, fine 90 + 24 * 40 / 79 = 102.
    EXPECT_EQ(s.ZeroPoint[0][0][0], 106 * 2 + 102);
}

TEST(CalibrationTables, RangeMapPicksTheWordOfEachRange) {
    CalibrationWords w = GoodCalibration();
    const int map[9] = {8, 7, 3, 0, 1, 2, 4, 5, 6};
    for (int r = 0; r < 9; ++r)
        w[19 + map[r]] = static_cast<uint16_t>(((200 + r) << 8) | (210 + r));
    ResetInstrumentState();
    ApplyCalibration(w);
    for (int r = 0; r < 9; ++r) {
        EXPECT_EQ(InstrumentState.GainDac[0][1][r], 200 + r);
        EXPECT_EQ(InstrumentState.GainDac[1][1][r], 210 + r);
    }
}

class ReadCalibrationTest : public InstrumentTest {};

TEST_F(ReadCalibrationTest, RejectedMemoryChangesNothing) {
    AddInstrument(0).eeprom = {};
    InstrumentState.GainDac[0][0][0] = 77;
    EXPECT_FALSE(ReadCalibration());
    EXPECT_FALSE(InstrumentState.CalibrationValid);
    EXPECT_EQ(InstrumentState.GainDac[0][0][0], 77);
    port.At(0).eeprom = GoodCalibration();
    EXPECT_TRUE(ReadCalibration());
    EXPECT_EQ(InstrumentState.GainDac[0][0][0], GoodCalibration()[18] >> 8);
}

} // namespace
} // namespace k740::test
