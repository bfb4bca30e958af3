// The cursor, mode and grid switches over a real display and read-out model.
#include <gtest/gtest.h>

#include <map>

#include "ids/control_ids.h"
#include "panels/cursor_switches.h"
#include "support/fake_display_host.h"

namespace k740 {
namespace {

// The display hands the cursor positions to the read-out model, as the main window wires it.
struct Host : test::FakeDisplayHost {
    explicit Host(ReadoutModel& r) : readout(&r) {}
    ReadoutModel* readout;
    void StoreCursor(int slot, int value) override { readout->StoreCursor(slot, value); }
};

// Members are built in declaration order: the read-out model before the host that points at it,
// the host before the display that takes its links, and the store map before the switches whose
// store lambdas read and write it.
struct Fixture {
    ReadoutModel readout;
    Host host{readout};
    DisplayColours colours{};
    TDisplay display{host.Links(), colours, DisplayPositions{}};
    SettingsBroadcast broadcast;
    std::map<CursorSwitch, int> stored;
    std::unique_ptr<CursorSwitches> switches;

    // Grid colour, range and time base are set before the switches exist so the later pixel and
    // reading checks have known values. The store lambda reads through std::map's operator[], so a
    // switch with no entry reads as 0 and gains an entry of 0.
    explicit Fixture(std::map<CursorSwitch, int> keys = {}) : stored(std::move(keys)) {
        colours[ColourGrid] = 0x808080;
        colours[ColourCursorH1] = 0xFF0000;
        readout.SetRange(0, 6, 0);
        readout.SetTimeBase(5, 1, false);
        switches = std::make_unique<CursorSwitches>(
            display, readout, broadcast,
            CursorSwitchStore{[this](CursorSwitch w) { return stored[w]; },
                              [this](CursorSwitch w, int s) { stored[w] = s; }});
        display.Refresh();
    }
};

// Cross mode turns both cursor pairs on and links them; turning either pair off ends cross mode
// but leaves the other pair on, and turning cross mode off leaves both pairs on.
TEST(CursorSwitches, CrossModeSwitchesBothPairsOnAndLeavesWithEitherPair) {
    Fixture f;
    auto& s = *f.switches;
    s.CursorX().Toggle();
    EXPECT_TRUE(f.display.LinkCursors());
    EXPECT_EQ(s.CursorH().State(), 1);
    EXPECT_EQ(s.CursorV().State(), 1);
    EXPECT_TRUE(f.display.CursorEnabled(CursorH2));
    EXPECT_TRUE(f.display.CursorEnabled(CursorV2));

    s.CursorH().Toggle();
    EXPECT_EQ(s.CursorX().State(), 0);
    EXPECT_FALSE(f.display.LinkCursors());
    EXPECT_EQ(s.CursorV().State(), 1) << "only cross mode goes with H";
    s.CursorX().Toggle();
    // Cross mode is on here, so switching V off drops cross mode too while H stays on.
    s.CursorV().Toggle();
    EXPECT_EQ(s.CursorX().State(), 0);
    EXPECT_EQ(s.CursorH().State(), 1);
    s.CursorX().Toggle();
    s.CursorX().Toggle();
    EXPECT_EQ(s.CursorH().State(), 1) << "cross mode off leaves the pairs on";
    EXPECT_EQ(s.CursorV().State(), 1);
}

TEST(CursorSwitches, PairsTakeTheirReadingsWithThem) {
    Fixture f;
    auto& s = *f.switches;
    s.CursorH().Toggle();
    s.CursorV().Toggle();
    f.display.Refresh();
    // H1 20, H2 235: 215 levels of 31.25 mV.
    EXPECT_EQ(f.readout.Control(kControlChannelTexts[0] + kDifference)->text, " 6.718 V");
    EXPECT_FALSE(f.readout.Control(kControlTimeTexts + kFrequency)->text.empty());
    s.CursorH().Toggle();
    s.CursorV().Toggle();
    f.display.Refresh();
    // With both pairs off every reading they fed is cleared to an empty string.
    EXPECT_EQ(f.readout.Control(kControlChannelTexts[0] + kDifference)->text, "");
    EXPECT_EQ(f.readout.Control(kControlChannelTexts[0] + kReference)->text, "");
    EXPECT_EQ(f.readout.Control(kControlTimeTexts + kFrequency)->text, "");
    EXPECT_EQ(f.readout.Control(kControlTimeTexts + kV1Time)->text, "");
}

TEST(CursorSwitches, GridReferenceAndTrackingReachTheDisplay) {
    Fixture f;
    auto& s = *f.switches;
    s.Grid().Toggle();
    f.display.Refresh();
    // Pixel (50, 0) holds the grid colour set in the fixture while the grid is on and 0 once it is
    // off.
    EXPECT_EQ(f.display.Picture().PixelAt(50, 0), 0x808080u);
    s.Grid().Toggle();
    f.display.Refresh();
    EXPECT_EQ(f.display.Picture().PixelAt(50, 0), 0u);
    s.CursorRef().Toggle();
    EXPECT_TRUE(f.display.CursorEnabled(CursorRef));
    s.CursorTrc().Toggle();
    EXPECT_TRUE(f.display.TrackCursors());
}

TEST(CursorSwitches, StatesComeFromTheStoreAndGoBackToIt) {
    // Stored cross mode forces H on even though H has no entry, and the tracking flag reaches the
    // display at construction.
    Fixture f({{CursorSwitch::X, 1}, {CursorSwitch::Trc, 1}, {CursorSwitch::V, 1}});
    auto& s = *f.switches;
    EXPECT_EQ(s.CursorH().State(), 1) << "stored cross mode switches H on";
    EXPECT_TRUE(f.display.LinkCursors());
    EXPECT_TRUE(f.display.TrackCursors());
    EXPECT_EQ(f.broadcast.Size(), 6u);
    s.Grid().Toggle();
    // Save writes every switch back to the store, including H, which was never stored but was
    // switched on by cross mode.
    f.broadcast.Save();
    EXPECT_EQ(f.stored[CursorSwitch::Grid], 1);
    EXPECT_EQ(f.stored[CursorSwitch::H], 1);
    f.stored[CursorSwitch::H] = 0;
    f.stored[CursorSwitch::X] = 0;
    // With both X and H set to 0 in the store, Load turns H off and the display drops cursor H1.
    f.broadcast.Load();
    EXPECT_EQ(s.CursorH().State(), 0);
    EXPECT_FALSE(f.display.CursorEnabled(CursorH1));
}

} // namespace
} // namespace k740
