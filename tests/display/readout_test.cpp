// The read-out model: coupling and range texts, cursor readings, time readings and protocol lines.
#include "display/readout.h"

#include "texts/texts.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <map>

namespace k740 {
namespace {

class ReadoutTest : public ::testing::Test {
protected:
    // The model reads each channel's function through this lambda, so a change to functions_ takes
    // effect at the model's next recompute. The listener keeps the latest text sent for each
    // control id.
    ReadoutTest() : model_([this](int channel) { return functions_[channel]; }) {
        model_.SetControlListener(
            [this](const ReadoutControl& control) { notified_[control.id] = control.text; });
    }

    // Channel A at 100 mV/d (3.125 mV a pixel), all readings shown, 50 ms/d.
    void StandardSetUp() {
        model_.SetRange(0, 3, 0);
        model_.SetReadingFlags(0, true, true);
        model_.SetReadingFlags(1, true, true);
        model_.SetTimeFlags(true, true, true);
        model_.SetTimeBase(0, 1, false);
    }

    const ReadoutControl& Control(int id) const {
        const ReadoutControl* control = model_.Control(id);
        EXPECT_NE(control, nullptr) << id;
        return *control;
    }

    int functions_[4] = {0, 0, 0, 0};
    std::map<int, std::string> notified_;
    ReadoutModel model_;
};

// Range 6 of series 0 is 1 V/d, so 1000 / 32 = 31.25 mV per pixel. Channel 2, range 9, series 3
// and range -1 are each ignored, leaving channel A's range as it was. 5077 is not a control.
TEST_F(ReadoutTest, RangeSetsTextAndScaleAndIgnoresBadArguments) {
    model_.SetRange(0, 6, 0);
    EXPECT_EQ(model_.String(0, kVoltsPerDiv), "  1  V/d");
    EXPECT_EQ(Control(5070).text, "  1  V/d");
    EXPECT_DOUBLE_EQ(model_.MillivoltsPerPixel(0), 31.25);
    model_.SetRange(1, 6, 1);
    EXPECT_EQ(Control(5074).text, " 10 V/d");
    EXPECT_EQ(notified_[5074], " 10 V/d");

    model_.SetRange(2, 0, 0);
    model_.SetRange(0, 9, 0);
    model_.SetRange(0, 0, 3);
    model_.SetRange(0, -1, 0);
    EXPECT_EQ(model_.String(0, kVoltsPerDiv), "  1  V/d");
    EXPECT_DOUBLE_EQ(model_.MillivoltsPerPixel(0), 31.25);
    EXPECT_EQ(model_.Control(5077), nullptr);
}

TEST_F(ReadoutTest, CouplingTextCombinesCouplingAndProbe) {
    const struct {
        bool dc;
        int probe;
        const char* expected;
    } cases[] = {
        {true, 1, "  DC 1:10"},
        {false, 0, "  AC 1:1"},
        {false, 2, "  AC 1:100"},
        {true, 7, "  DC 1:100"},
    };
    for (const auto& c : cases) {
        model_.SetDC(1, c.dc);
        model_.SetProbe(1, c.probe);
        EXPECT_EQ(model_.String(1, kCoupling), c.expected);
        EXPECT_EQ(Control(5073).text, c.expected);
    }
}

// A and B both read 100 mV/d, which is 3.125 mV per pixel. H1 - H2 = 100 - 68 = 32 pixels gives
// 100 mV. H1 - Ref = 100 - 132 = -32 gives -100 mV. With Ref at 36 the distance is +64, which
// gives 200 mV. The voltmeter text copies the difference.
TEST_F(ReadoutTest, LevelReadingsFollowTheCursors) {
    StandardSetUp();
    model_.SetRange(1, 0, 1); // B: 100 mV/d as well, through the 1:10 series
    model_.StoreCursor(kCursorRef, 132);
    model_.StoreCursor(kCursorH2, 68);
    model_.StoreCursor(kCursorH1, 100);
    // 32 pixels of 3.125 mV; H1 lies below the reference.
    for (int channel : {0, 1}) {
        EXPECT_EQ(model_.String(channel, kDifference), "  100 mV") << channel;
        EXPECT_EQ(model_.String(channel, kReference), " -100 mV") << channel;
        EXPECT_EQ(model_.VoltmeterText(channel), "  100 mV") << channel;
    }
    EXPECT_EQ(Control(5072).text, "  100 mV");
    EXPECT_EQ(Control(5071).text, " -100 mV");
    EXPECT_EQ(Control(5075).text, " -100 mV");

    model_.StoreCursor(kCursorRef, 36); // H1 above the reference now
    EXPECT_EQ(model_.String(0, kReference), "  200 mV");

    // A cursor distance of 256 pixels or more keeps the previous reading.
    model_.StoreCursor(kCursorH1, 400);
    // 400 - 68 = 332 and 400 - 36 = 364 pixels, so both readings keep their values.
    EXPECT_EQ(model_.String(0, kDifference), "  100 mV");
    EXPECT_EQ(model_.String(0, kReference), "  200 mV");
}

// With both readings off, the texts and controls are empty, but the voltmeter copy is still
// computed: 32 pixels × 3.125 mV.
TEST_F(ReadoutTest, ReadingSwitchedOffEmptiesTextButKeepsVoltmeterCopy) {
    StandardSetUp();
    model_.SetReadingFlags(0, false, false);
    model_.StoreCursor(kCursorH2, 68);
    model_.StoreCursor(kCursorH1, 100);
    EXPECT_EQ(model_.String(0, kDifference), "");
    EXPECT_EQ(model_.String(0, kReference), "");
    EXPECT_EQ(Control(5072).text, "");
    EXPECT_EQ(Control(5071).text, "");
    EXPECT_EQ(model_.VoltmeterText(0), "  100 mV");
}

// 50 ms/d here works out to 1 ms per pixel. V1 at 100 reads 100 ms, V2 - V1 = 50 pixels reads 50
// ms, and 1 / 50 ms = 20 Hz.
TEST_F(ReadoutTest, TimeReadingsFromTheVerticalCursors) {
    StandardSetUp();
    EXPECT_EQ(Control(5085).text, " 50 ms/d");
    EXPECT_DOUBLE_EQ(model_.TimeFactor(), 1.0);
    EXPECT_DOUBLE_EQ(model_.TimeExponent(), 6);
    model_.StoreCursor(kCursorV1, 100);
    model_.StoreCursor(kCursorV2, 150);
    EXPECT_EQ(Control(5086).text, "100.0 ms");
    EXPECT_EQ(Control(5087).text, "50.00 ms");
    EXPECT_EQ(Control(5088).text, "20.00 Hz");
    EXPECT_EQ(notified_[5088], "20.00 Hz");

    // Cursors the other way round give the same magnitudes.
    model_.StoreCursor(kCursorV2, 50);
    EXPECT_EQ(Control(5087).text, "50.00 ms");
    EXPECT_EQ(Control(5088).text, "20.00 Hz");

    // The scrolled view moves the V1 time only.
    model_.SetViewOffset(400);
    // With an offset of 400, V1 reads (400 + 100) × 1 ms. The difference ignores the offset.
    model_.StoreCursor(kCursorV1, 100);
    EXPECT_EQ(Control(5086).text, "500.0 ms");
    EXPECT_EQ(Control(5087).text, "50.00 ms");

    // A zoomed time base doubles the times.
    model_.SetViewOffset(0);
    // SetTimeBase recomputes without a new cursor. Zoom 2 gives 2 ms per pixel, so V1 reads 200
    // ms, and V1 to V2 (100 to 50) is 100 ms, giving 10 Hz.
    model_.SetTimeBase(0, 2, false);
    EXPECT_EQ(Control(5085).text, "100 ms/d");
    EXPECT_EQ(Control(5086).text, "200.0 ms");
    EXPECT_EQ(Control(5088).text, "10.00 Hz");
}

// Equal cursors give 0.000 ms and no frequency. Moving V2 to 170 then gives 50 ms with V1 at 120
// ms. Moving V1 to -340, 510 pixels away, leaves both readings as they were and the frequency N/A.
TEST_F(ReadoutTest, FrequencyNotAvailableForEqualOrFarCursors) {
    StandardSetUp();
    model_.StoreCursor(kCursorV1, 120);
    model_.StoreCursor(kCursorV2, 120);
    EXPECT_EQ(Control(5088).text, " N/A ");
    EXPECT_EQ(Control(5087).text, "0.000 ms");

    model_.StoreCursor(kCursorV2, 170);
    model_.StoreCursor(kCursorV1, -340); // 510 pixels apart, and V1 off the screen
    EXPECT_EQ(Control(5088).text, " N/A ");
    EXPECT_EQ(Control(5087).text, "50.00 ms"); // kept from before
    EXPECT_EQ(Control(5086).text, "120.0 ms"); // kept from before
}

// functions_ marks XY on channel C, and storing V2 again makes the model recompute and read it.
// The V1 time and the frequency then empty, and the difference turns into a voltage.
TEST_F(ReadoutTest, XYFunctionTurnsTimeDifferenceIntoVoltage) {
    StandardSetUp();
    model_.StoreCursor(kCursorV1, 100);
    model_.StoreCursor(kCursorV2, 150);
    functions_[2] = kFunctionXY;
    model_.StoreCursor(kCursorV2, 150);
    EXPECT_EQ(Control(5086).text, "");
    EXPECT_EQ(Control(5088).text, "");
    EXPECT_EQ(model_.String(kTimeGroup, kV1Time), "");
    EXPECT_EQ(model_.String(kTimeGroup, kFrequency), "");
    // 50 pixels x 0.64 level x 3.125 mV.
    EXPECT_EQ(Control(5087).text, "  100 mV");
}

TEST_F(ReadoutTest, TimeFlagsOffEmptyTheTimeReadings) {
    StandardSetUp();
    model_.SetTimeFlags(false, false, false);
    model_.StoreCursor(kCursorV1, 100);
    model_.StoreCursor(kCursorV2, 150);
    for (int id : {5086, 5087, 5088})
        EXPECT_EQ(Control(id).text, "") << id;
    // TimeLine still lists the time base and each label, each with an empty value.
    EXPECT_EQ(model_.TimeLine(true), " 50 ms/d , -|  , |-|  , 1/|-| ");
}

// In roll mode the time base control shows the rate of index 12, 50 S/s, and the V1 control shows
// the time per division, 1 / (1 × 10^0) s. At index 0, with four samples per pixel still set, 4 /
// (0.1 × 10^-3) = 40000 s gives 40.00 ks/d.
TEST_F(ReadoutTest, RollModeShowsRateAndTimePerDivision) {
    StandardSetUp();
    model_.StoreCursor(kCursorV1, 100);
    model_.StoreCursor(kCursorV2, 150);
    model_.SetTimeBase(12, 1, true);
    EXPECT_EQ(Control(5085).text, " 50 S/s");
    EXPECT_EQ(Control(5086).text, "1.000 s/d");
    EXPECT_EQ(Control(5087).text, "");
    EXPECT_EQ(Control(5088).text, "");
    model_.SetRollSamplesPerPixel(4);
    EXPECT_EQ(Control(5086).text, "4.000 s/d");
    model_.StoreCursor(kCursorV2, 200); // cursors do not bring back normal readings
    EXPECT_EQ(Control(5086).text, "4.000 s/d");
    EXPECT_EQ(Control(5087).text, "");

    // Any zoom is accepted in roll mode; an index past the table is not.
    model_.SetTimeBase(0, 3, true);
    EXPECT_EQ(Control(5085).text, "1/200 S/s");
    EXPECT_EQ(Control(5086).text, "40.00 ks/d");
    model_.SetTimeBase(22, 1, true);
    // Outside roll mode zoom 3 is rejected too, so the rate text stays.
    model_.SetTimeBase(0, 3, false);
    EXPECT_EQ(Control(5085).text, "1/200 S/s");
}

// The roll speed always recomputes the V1 reading in roll form and empties the time difference,
// whatever the mode of the read-out; the frequency is left as it was.
TEST_F(ReadoutTest, RollSpeedRecomputesV1AndEmptiesTheTimeDifferenceInAnyMode) {
    // The four samples per pixel are taken over the time base's own factor and exponent: 4 / (1 ×
    // 10^3) s = 4 ms/d.
    StandardSetUp();
    model_.SetTimeBase(9, 1, false); // " 50 us/d": factor 1, e = 3
    model_.StoreCursor(kCursorV1, 100);
    model_.StoreCursor(kCursorV2, 150);
    ASSERT_NE(Control(5087).text, "");
    const std::string frequency = Control(5088).text;
    model_.SetRollSamplesPerPixel(4);
    EXPECT_EQ(Control(5086).text, "4.000 ms/d");
    EXPECT_EQ(model_.String(kTimeGroup, kV1Time), "4.000 ms/d");
    EXPECT_EQ(Control(5087).text, "");
    EXPECT_EQ(model_.String(kTimeGroup, kTimeDifference), "");
    EXPECT_EQ(Control(5088).text, frequency);
}

// Hiding channel A empties and hides its four controls. H2 moved to 36 while hidden gives 100 - 36
// = 64 pixels, which is 200 mV. This reading appears when A is shown again, along with the
// coupling and range texts.
TEST_F(ReadoutTest, ShowChannelHidesAndRestoresTheFourTexts) {
    StandardSetUp();
    model_.SetDC(0, true);
    model_.StoreCursor(kCursorH2, 68);
    model_.StoreCursor(kCursorH1, 100);
    model_.ShowChannel(0, false);
    for (int id = 5069; id <= 5072; ++id) {
        EXPECT_FALSE(Control(id).visible) << id;
        EXPECT_EQ(Control(id).text, "") << id;
    }
    // Readings still change while hidden, without showing the controls.
    model_.StoreCursor(kCursorH2, 36);
    EXPECT_FALSE(Control(5072).visible);
    model_.ShowChannel(0, true);
    EXPECT_TRUE(Control(5072).visible);
    EXPECT_EQ(Control(5069).text, "  DC 1:1");
    EXPECT_EQ(Control(5070).text, "100 mV/d");
    EXPECT_EQ(Control(5072).text, "  200 mV");
    EXPECT_TRUE(Control(5073).visible); // channel B untouched
}

// The function name takes over B's coupling control, and the other three controls are hidden and
// emptied. ShowChannel restores them. kKeepReadoutsTextId then writes the no-function text without
// touching them, and B's range 0 of series 0 reads 10 mV/d.
TEST_F(ReadoutTest, FunctionNameReplacesTheChannelTexts) {
    void* library = OpenCompanionLibrary("libk740fnc.so");
    ASSERT_NE(library, nullptr) << dlerror();
    BindFunctionLibrary(library);
    StandardSetUp();
    model_.SetDC(1, true);
    model_.SetRange(1, 0, 0);

    model_.ShowFunctionName(1, 5903);
    EXPECT_EQ(Control(5073).text, "F(x) = A + B");
    EXPECT_TRUE(Control(5073).visible);
    for (int id = 5074; id <= 5076; ++id) {
        EXPECT_FALSE(Control(id).visible) << id;
        EXPECT_EQ(Control(id).text, "") << id;
    }

    model_.ShowChannel(1, true);
    model_.ShowFunctionName(1, kKeepReadoutsTextId); // the others stay as they are
    EXPECT_EQ(Control(5073).text, "No function");
    EXPECT_EQ(Control(5074).text, " 10 mV/d");
    EXPECT_TRUE(Control(5074).visible);

    BindFunctionLibrary(nullptr);
    dlclose(library);
}

// SetProbe changes only the coupling text; the range stays 100 mV/d from series 0. The flags
// select the difference part '=' and the reference part 'T', each appended after ' , '.
TEST_F(ReadoutTest, ProtocolLines) {
    StandardSetUp();
    model_.SetDC(0, true);
    model_.SetProbe(0, 1);
    model_.StoreCursor(kCursorRef, 132);
    model_.StoreCursor(kCursorH2, 68);
    model_.StoreCursor(kCursorH1, 100);
    model_.StoreCursor(kCursorV1, 100);
    model_.StoreCursor(kCursorV2, 150);
    EXPECT_EQ(model_.TimeLine(false), " 50 ms/d");
    EXPECT_EQ(model_.TimeLine(true), " 50 ms/d , -| 100.0 ms , |-| 50.00 ms , 1/|-| 20.00 Hz");
    EXPECT_EQ(model_.ChannelLine(0, false, false), "  DC 1:10  100 mV/d");
    EXPECT_EQ(model_.ChannelLine(0, true, true), "  DC 1:10  100 mV/d , =   100 mV , T  -100 mV");
    EXPECT_EQ(model_.ChannelLine(0, false, true), "  DC 1:10  100 mV/d , T  -100 mV");
    // Channels C and D carry no readings of their own.
    EXPECT_EQ(model_.ChannelLine(3, true, false), "   , = ");
    EXPECT_EQ(model_.ChannelLine(4, true, true), "");
}

} // namespace
} // namespace k740
