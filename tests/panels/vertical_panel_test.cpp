// The vertical panel with a recording stand-in for the instrument: set-up order and keys, range
// steps, auto-vertical, the probe cycle, the position controls' mouse rules, loads and saves.
#include "display/format.h"
#include "panel_fixture.h"
#include "panels/vertical_panel.h"

namespace k740 {
namespace {

// Builds a VerticalPanel on the fixture's recording ops, readout and broadcast, then checks the
// call log that ops keeps as strings such as "SetRange(0,6)", using ops.Only to filter it by
// operation. Channel 0 takes the _A keys and channel 1 the _B keys. Make attaches the roll-event
// and trigger-source recorders and then empties the log, so a test sees only the calls its own
// steps cause. Tests that construct the panel directly also see the set-up calls. Keys are stored
// before construction and read back with StoredKey after Save or after the panel is destroyed.
class VerticalPanelTest : public PanelTest {
protected:
    std::unique_ptr<VerticalPanel> Make() {
        auto panel = std::make_unique<VerticalPanel>(ops, readout, broadcast);
        panel->SetRollEvents(roll);
        panel->SetTriggerSources(trigger);
        // The log is cleared after both setters run, so anything they send is also left out of the
        // test's expectations.
        ops.calls.clear();
        return panel;
    }
};

TEST_F(VerticalPanelTest, AFreshStartSendsEveryDefaultInTheOrderOfSetUp) {
    VerticalPanel panel(ops, readout, broadcast);
    // Probe and range go out per channel first, then coupling, then every position (each sent
    // twice at 127), then shielding and ground.
    const std::vector<std::string> expected = {
        "Set110(0,0)",     "SetRange(0,0)",   "Set110(1,0)",       "SetRange(1,0)",
        "SetDC(0,0)",      "SetDC(1,0)",      "SetVert1(0,127)",   "SetVert1(0,127)",
        "SetVert2(0,127)", "SetVert2(0,127)", "SetVert1(1,127)",   "SetVert1(1,127)",
        "SetVert2(1,127)", "SetVert2(1,127)", "SetShielding(0,0)", "SetShielding(1,0)",
        "SetGround(0,0)",  "SetGround(1,0)"};
    EXPECT_EQ(ops.calls, expected);
    EXPECT_EQ(broadcast.Size(), 18u) << "every control answers the settings messages";
    EXPECT_EQ(readout.String(0, kVoltsPerDiv), VoltsPerDivTable[0][0].text);
    EXPECT_EQ(readout.String(1, kCoupling), "  AC 1:1");
}

TEST_F(VerticalPanelTest, StoredKeysAreAppliedAndGarbageFallsBack) {
    Key("Vertical", "Switch_1_10_A", "1:10");
    // A stored "1:5" is not a known probe text and reads as probe 2.
    Key("Vertical", "Switch_1_10_B", "1:5");
    Key("Vertical", "ACDC_A", "on");
    Key("Vertical", "Range_A", "6");
    Key("Vertical", "Range_B", "9");
    // 300 is above the top of 255 and falls back to the default of 127.
    Key("Vertical", "Vertical_A_1", "300");
    Key("Vertical", "Vertical_A_2", "40");
    Key("Vertical", "Vertical_B_1", "garbage");
    // "on", "On" and "ON" all count as on.
    Key("Vertical", "Shield_B", "On");
    Key("Vertical", "AutoVertical", "ON");
    VerticalPanel panel(ops, readout, broadcast);
    EXPECT_EQ(panel.Probe(0), 1);
    EXPECT_EQ(panel.Probe(1), 2) << "any other probe text reads as 1:100";
    EXPECT_EQ(panel.Range(0), 6);
    EXPECT_EQ(panel.Range(1), 0) << "Range_B=9 is out of range";
    EXPECT_EQ(panel.Controls(0).acdc->State(), 1);
    EXPECT_EQ(panel.Controls(0).coarse->Value(), 127) << "300 falls back";
    EXPECT_EQ(panel.Controls(0).fine->Value(), 40);
    EXPECT_EQ(panel.Controls(1).coarse->Value(), 0) << "no leading number reads 0";
    EXPECT_EQ(panel.Controls(1).shield->State(), 1);
    EXPECT_TRUE(panel.Controls(0).coarse->AutoFlag());
    EXPECT_TRUE(panel.Controls(1).coarse->AutoFlag());
    // Both channels first get range 0 from set-up, and only then is A's stored 6 sent. B's
    // out-of-range 9 keeps 0 and sends nothing more.
    const std::vector<std::string> ranges = {"SetRange(0,0)", "SetRange(1,0)", "SetRange(0,6)"};
    EXPECT_EQ(ops.Only("SetRange"), ranges);
    // Unlike the range, the stored probe is sent at once, with no default call before it.
    EXPECT_EQ(ops.Only("Set110"), (std::vector<std::string>{"Set110(0,1)", "Set110(1,2)"}));
}

TEST_F(VerticalPanelTest, RangePlusNineTimesFromZeroSendsOneToEightOnly) {
    auto panel = Make();
    // Steps from range 0 to 8. The ninth press is at the limit.
    for (int i = 0; i < 9; ++i) {
        panel->Controls(0).plus->Toggle();
    }
    EXPECT_EQ(panel->Range(0), 8);
    EXPECT_EQ(ops.Only("SetRange"),
              (std::vector<std::string>{"SetRange(0,1)", "SetRange(0,2)", "SetRange(0,3)",
                                        "SetRange(0,4)", "SetRange(0,5)", "SetRange(0,6)",
                                        "SetRange(0,7)", "SetRange(0,8)"}));
    EXPECT_EQ(trigger.reapplied, 9) << "the ninth press still sends the trigger sources";
    // Each press notes two range marks, "0:4:<range>" and "1:0:0", so nine presses give 18.
    std::vector<std::string> rangeMarks;
    for (const std::string& e : roll.events) {
        if (e.find(":4:") != std::string::npos || e.find(":0:") != std::string::npos) {
            rangeMarks.push_back(e);
        }
    }
    ASSERT_EQ(rangeMarks.size(), 18u);
    EXPECT_EQ(rangeMarks[16], "0:4:8") << "the ninth press still notes the range";
    EXPECT_EQ(rangeMarks[17], "1:0:0");
    // Only the eight real steps add the position events: 18 marks + 8 steps × 8 events = 82.
    EXPECT_EQ(roll.events.size(), 18u + 8 * 8) << "each real step notes the four positions";
    EXPECT_EQ(readout.String(0, kVoltsPerDiv), VoltsPerDivTable[0][8].text);
    panel->Controls(0).minus->Toggle();
    // The step down ends with channel B's coarse position, as in the order checked in the next
    // test.
    EXPECT_EQ(ops.calls.back().rfind("SetVert2(1,", 0), 0u);
    EXPECT_EQ(panel->Range(0), 7);
}

TEST_F(VerticalPanelTest, ARangeStepTakesThePositionsOfTheInstrumentWithoutRecentring) {
    auto panel = Make();
    panel->Controls(0).autoVertical->SetState(1);
    ops.calls.clear();
    panel->Controls(0).plus->Toggle();
    // The fixture's instrument reports 100, 110, 120 and 130. Vert1 carries the fine position and
    // Vert2 the coarse one.
    const std::vector<std::string> expected = {"SetRange(0,1)", "SetVert1(0,100)",
                                               "SetVert1(1,110)", "SetVert2(0,120)",
                                               "SetVert2(1,130)"};
    EXPECT_EQ(ops.calls, expected) << "no SetVert1(0,127) although auto-vertical is on";
    EXPECT_TRUE(panel->Controls(0).coarse->AutoFlag()) << "the flag is restored";
    EXPECT_EQ(panel->Controls(0).fine->Value(), 100);
    EXPECT_EQ(panel->Controls(1).coarse->Value(), 130);
}

TEST_F(VerticalPanelTest, AutoVerticalRecentresTheFinePositionAfterTheCoarseOffset) {
    auto panel = Make();
    PositionSlider& coarseA = *panel->Controls(0).coarse;
    // Coarse maps to SetVert2. With auto-vertical off, only that one call follows.
    coarseA.SetValue(90);
    EXPECT_EQ(ops.calls, (std::vector<std::string>{"SetVert2(0,90)"})) << "switch off";
    ops.calls.clear();
    panel->Controls(0).autoVertical->Toggle();
    coarseA.SetValue(91);
    // With auto-vertical on, the fine position is then sent back to 127.
    EXPECT_EQ(ops.calls, (std::vector<std::string>{"SetVert2(0,91)", "SetVert1(0,127)"}));
    ops.calls.clear();
    panel->Controls(1).coarse->SetValue(50);
    EXPECT_EQ(ops.calls, (std::vector<std::string>{"SetVert2(1,50)"})) << "B has its own switch";
    // The coarse change on B is noted as channel 1, kind 3, value 50.
    EXPECT_EQ(roll.events.back(), "1:3:50");
}

TEST_F(VerticalPanelTest, ProbeCyclesAndTheRangeLabelFollows) {
    Key("Vertical", "Range_A", "3");
    auto panel = Make();
    const std::string oneToOne = readout.String(0, kVoltsPerDiv);
    std::vector<std::string> labels;
    for (int i = 0; i < 3; ++i) {
        panel->Controls(0).probe->Toggle();
        labels.push_back(readout.String(0, kVoltsPerDiv));
    }
    EXPECT_EQ(ops.Only("Set110"),
              (std::vector<std::string>{"Set110(0,1)", "Set110(0,2)", "Set110(0,0)"}));
    EXPECT_EQ(ops.Only("SetRange"), std::vector<std::string>{}) << "the range stays 3";
    // The label is read from VoltsPerDivTable[probe][range]. The probe cycles 1, 2 and back to 0
    // while the range stays 3.
    EXPECT_EQ(labels, (std::vector<std::string>{VoltsPerDivTable[1][3].text,
                                                VoltsPerDivTable[2][3].text, oneToOne}));
    EXPECT_EQ(oneToOne, VoltsPerDivTable[0][3].text);
    EXPECT_EQ(readout.String(0, kCoupling), "  AC 1:1");
    EXPECT_EQ(panel->Probe(0), 0);
    EXPECT_EQ(trigger.reapplied, 3);
}

TEST_F(VerticalPanelTest, AutomaticCentringEndsWithItsRangesShownAndThePositionsItLeft) {
    auto panel = Make();
    panel->Controls(0).autoVertical->SetState(1);
    ops.calls.clear();
    // Centring reports range 3 for A and 5 for B. The positions come from the instrument, as in a
    // range step.
    panel->CentringDone(3, 5);
    EXPECT_EQ(panel->Range(0), 3);
    EXPECT_EQ(panel->Range(1), 5);
    EXPECT_EQ(readout.String(0, kVoltsPerDiv), VoltsPerDivTable[0][3].text);
    EXPECT_EQ(readout.String(1, kVoltsPerDiv), VoltsPerDivTable[0][5].text);
    EXPECT_EQ(ops.Only("SetVert1"),
              (std::vector<std::string>{"SetVert1(0,100)", "SetVert1(1,110)"}))
        << "the centred positions, no recentring although auto-vertical is on";
    EXPECT_EQ(panel->Controls(0).fine->Value(), 100);
    EXPECT_EQ(panel->Controls(1).coarse->Value(), 130);
    // The single CentringDone call reapplies the trigger sources twice.
    EXPECT_EQ(trigger.reapplied, 2);
}

TEST_F(VerticalPanelTest, LoadingAnEqualRangeSendsNoSetRange) {
    Key("Vertical", "Range_A", "4");
    auto panel = Make();
    // The stored range equals the current 4, so the load sends nothing.
    broadcast.Load();
    EXPECT_EQ(ops.Only("SetRange"), std::vector<std::string>{});
    Key("Vertical", "Range_A", "5");
    broadcast.Load();
    EXPECT_EQ(ops.Only("SetRange"), (std::vector<std::string>{"SetRange(0,5)"}));
    EXPECT_EQ(panel->Range(0), 5) << "and the minus button's load leaves the range";
}

TEST_F(VerticalPanelTest, ClicksAndDragsOfAPositionControl) {
    auto panel = Make();
    PositionSlider& s = *panel->Controls(1).fine;
    s.SetValue(127);
    struct {
        int fromThumb;
        int change;
    } clicks[] = {{-15, 1}, {-11, 1}, {15, -1}, {11, -1}, {-10, 0}, {10, 0}, {0, 0}};
    for (const auto& c : clicks) {
        const int before = s.Value();
        s.Press(s.ThumbY() + c.fromThumb);
        s.Release();
        EXPECT_EQ(s.Value(), before + c.change) << c.fromThumb;
    }
    s.SetValue(10);
    s.Press(s.ThumbY());
    // Positions map at 3.2 steps per pixel from 255 at y=0. Dragging from 10 to y=0 would be a
    // jump of 245 and is refused.
    s.Move(0, true);
    EXPECT_EQ(s.Value(), 10) << "a jump of 245 steps is refused";
    s.Move(50, true);
    EXPECT_EQ(s.Value(), 10) << "95 is 85 steps away: still too far";
    // y=55 gives 255 − 176 = 79, a jump of 69, which is accepted.
    s.Move(55, true);
    EXPECT_EQ(s.Value(), 79);
    s.Move(20, false);
    EXPECT_FALSE(s.Dragging()) << "a move without the button ends the drag";
    // The drag has ended, so this move changes nothing.
    s.Move(20, true);
    EXPECT_EQ(s.Value(), 79);
    s.SetValue(250);
    s.Press(s.ThumbY());
    // y=−30 would go past 255 and is clamped there.
    s.Move(-30, true);
    EXPECT_EQ(s.Value(), 255) << "a drag above the slider stops at the top";
    s.Press(-30);
    EXPECT_EQ(s.Value(), 255) << "a click above the top does not wrap round";
}

TEST_F(VerticalPanelTest, EveryKeyIsWrittenOnSaveAndWhenThePanelGoes) {
    {
        auto panel = Make();
        panel->Controls(0).probe->Toggle();
        // Position 2 is the 1:100 probe, as the expected keys below show.
        panel->Controls(1).probe->SetPosition(2);
        panel->Controls(1).acdc->Toggle();
        panel->Controls(0).shield->Toggle();
        panel->Controls(1).plus->Toggle();
        // Two steps take B from 0 to 2, which gives Range_B "2" on save.
        panel->Controls(1).plus->Toggle();
        panel->Controls(0).fine->SetValue(17);
        panel->Controls(1).coarse->SetValue(201);
        panel->Controls(0).autoVertical->Toggle();
        panel->Controls(0).ground->Toggle();
        broadcast.Save();
        // Save writes the values held at that moment: fine A 17 and coarse B 201.
        EXPECT_EQ(StoredKey("Vertical", "Range_B"), "2");
        EXPECT_EQ(StoredKey("Vertical", "Vertical_A_2"), "17");
        EXPECT_EQ(StoredKey("Vertical", "Vertical_B_1"), "201");
        // A range step gives the positions the instrument reports: those are kept at the end.
        panel->Controls(1).plus->Toggle();
    }
    struct {
        const char* key;
        const char* value;
    } expected[] = {{"Switch_1_10_A", "1:10"}, {"Switch_1_10_B", "1:100"}, {"ACDC_A", "Off"},
                    {"ACDC_B", "On"},          {"Shield_A", "On"},         {"Shield_B", "Off"},
                    {"Range_A", "0"},          {"Range_B", "3"},           {"Vertical_A_2", "100"},
                    {"Vertical_A_1", "120"},   {"Vertical_B_2", "110"},    {"Vertical_B_1", "130"},
                    {"AutoVertical", "On"}};
    for (const auto& e : expected) {
        EXPECT_EQ(StoredKey("Vertical", e.key), e.value) << e.key;
    }
    // The panel's destruction removed every control from the broadcast.
    EXPECT_EQ(broadcast.Size(), 0u) << "the controls left the settings messages";
}

TEST_F(VerticalPanelTest, ReapplySendsEveryStateAgain) {
    Key("Vertical", "Range_B", "2");
    auto panel = Make();
    panel->Reapply();
    // Reapply resends both ranges, including A's unchanged 0.
    EXPECT_EQ(ops.Only("SetRange"), (std::vector<std::string>{"SetRange(0,0)", "SetRange(1,2)"}));
    EXPECT_EQ(ops.Only("SetGround").size(), 2u);
    EXPECT_EQ(ops.Only("SetVert2").size(), 2u);
}

} // namespace
} // namespace k740
