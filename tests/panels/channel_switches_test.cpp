// The channel and display-mode switches: channels C and D need a function, turning a channel off
// releases its function, roll mode freezes line mode and converter limits, and their keys.
#include "ids/control_ids.h"
#include "panel_fixture.h"
#include "panels/channel_switches.h"
#include "support/fake_display_host.h"

namespace k740 {
namespace {

// Function switches seen from the channels: which channel has a function, which were released.
class FakeFunctions final : public ChannelFunctions {
public:
    // Indexed by channel, 0 to 3; releasing a channel also clears its flag, so a later FunctionOn
    // for it answers false.
    bool on[4] = {};
    std::vector<int> released;
    bool FunctionOn(int channel) const override { return on[channel]; }
    void ReleaseChannel(int channel) override {
        released.push_back(channel);
        on[channel] = false;
    }
};

class ChannelSwitchesTest : public PanelTest {
protected:
    std::unique_ptr<ChannelSwitches> Make() {
        // The shape-prediction link records every line-mode value the panel sends, and the roll
        // link reads host.roll on each call, so a test can switch roll mode between steps.
        auto panel = std::make_unique<ChannelSwitches>(
            ChannelSwitches::Links{display, readout,
                                   [this](std::uint8_t on) { shapePrediction.push_back(on); },
                                   [this] { return host.roll; }},
            broadcast);
        // The channel functions are set after construction, while keys stored before Make are
        // already read by then; channels C and D therefore come up off in the test with a stored
        // C.
        panel->SetChannelFunctions(functions);
        return panel;
    }
    // Paints pending show and hide requests, so ChannelShown follows.
    void Paint() {
        // Background is erased before painting so that hidden channels are taken off the picture
        // as well as shown ones drawn.
        display.EraseBackground();
        display.Paint();
    }

    test::FakeDisplayHost host;
    DisplayColours colours{};
    TDisplay display{host.Links(), colours, DisplayPositions{}};
    FakeFunctions functions;
    std::vector<int> shapePrediction;
};

// Nothing shown and no line mode sent when no keys are stored; the broadcast holds six entries
// after this construction.
TEST_F(ChannelSwitchesTest, AFreshStartShowsNothingAndSendsNoShapePrediction) {
    auto panel = Make();
    for (int ch = 0; ch < 4; ++ch) {
        EXPECT_EQ(panel->Channel(ch).State(), 0) << ch;
    }
    EXPECT_EQ(panel->LineMode().State(), 0);
    EXPECT_TRUE(shapePrediction.empty()) << "an unchanged line mode is not sent";
    EXPECT_EQ(broadcast.Size(), 6u);
}

// Stored keys decide the start state: A shows, B with no key stays hidden, C stays off for want of
// a function, line mode On sends one shape prediction of 1, and the lower-case "on" still switches
// converter limits on.
TEST_F(ChannelSwitchesTest, StoredChannelsShowAndCOrDWithoutAFunctionStayOff) {
    Key("Cursor", "Channel_A", "On");
    Key("Cursor", "Channel_C", "On");
    Key("Mode", "Line_Mode", "On");
    Key("Mode", "Bn_Mode", "on");
    auto panel = Make();
    Paint();
    EXPECT_EQ(panel->Channel(0).State(), 1);
    EXPECT_TRUE(display.ChannelShown(0));
    EXPECT_FALSE(display.ChannelShown(1));
    EXPECT_EQ(panel->Channel(2).State(), 0) << "nothing writes into C";
    EXPECT_EQ(shapePrediction, std::vector<int>{1});
    EXPECT_TRUE(display.LineMode());
    EXPECT_EQ(panel->ConverterLimits().State(), 1);
}

// Neither Toggle nor SetState turns C on while FunctionOn(2) is false; once a function is on C,
// Toggle succeeds and painting shows it.
TEST_F(ChannelSwitchesTest, ChannelCTurnsOnOnlyWithAFunctionOnIt) {
    auto panel = Make();
    panel->Channel(2).Toggle();
    EXPECT_EQ(panel->Channel(2).State(), 0);
    panel->Channel(2).SetState(1);
    EXPECT_EQ(panel->Channel(2).State(), 0);
    functions.on[2] = true;
    panel->Channel(2).Toggle();
    EXPECT_EQ(panel->Channel(2).State(), 1);
    Paint();
    EXPECT_TRUE(display.ChannelShown(2));
}

// Turning B off calls ReleaseChannel(1) once, clears the display's function on B, hides B after
// the next paint and hides its volts-per-division read-out.
TEST_F(ChannelSwitchesTest, TurningBOffReleasesItsFunction) {
    auto panel = Make();
    panel->Channel(1).SetState(1);
    display.SetFunction(5, 1);
    functions.on[1] = true;
    Paint();
    ASSERT_TRUE(display.ChannelShown(1));
    panel->Channel(1).Toggle();
    EXPECT_EQ(functions.released, std::vector<int>{1});
    EXPECT_EQ(display.ChannelFunction(1), 0);
    Paint();
    EXPECT_FALSE(display.ChannelShown(1));
    EXPECT_FALSE(readout.Control(kControlChannelTexts[1] + kVoltsPerDiv)->visible)
        << "B's read-outs are hidden";
}

// In roll mode Toggle and SetState are both ignored for line mode and converter limits and nothing
// is sent; the first toggle after roll mode ends sends 1.
TEST_F(ChannelSwitchesTest, RollModeFreezesLineModeAndConverterLimits) {
    auto panel = Make();
    host.roll = true;
    panel->LineMode().Toggle();
    panel->ConverterLimits().Toggle();
    panel->LineMode().SetState(1);
    EXPECT_EQ(panel->LineMode().State(), 0);
    EXPECT_EQ(panel->ConverterLimits().State(), 0);
    EXPECT_TRUE(shapePrediction.empty());
    host.roll = false;
    panel->LineMode().Toggle();
    EXPECT_EQ(shapePrediction, std::vector<int>{1});
}

// The panel lives in this block so the stored keys are read only after it has gone. Loading On
// while line mode is already on sends nothing, so the record stays {1}; loading Off sends 0.
TEST_F(ChannelSwitchesTest, LoadingAnEqualLineModeSendsNothingAndEveryKeyIsSaved) {
    {
        auto panel = Make();
        panel->LineMode().Toggle();
        Key("Mode", "Line_Mode", "On");
        broadcast.Load();
        EXPECT_EQ(shapePrediction, std::vector<int>{1});
        Key("Mode", "Line_Mode", "Off");
        broadcast.Load();
        EXPECT_EQ(shapePrediction, (std::vector<int>{1, 0}));
        panel->Channel(0).Toggle();
        panel->ConverterLimits().Toggle();
        panel->LineMode().Toggle();
    }
    // Channels never switched on are still written, as Off, so every key has a value.
    EXPECT_EQ(StoredKey("Cursor", "Channel_A"), "On");
    EXPECT_EQ(StoredKey("Cursor", "Channel_B"), "Off");
    EXPECT_EQ(StoredKey("Cursor", "Channel_D"), "Off");
    EXPECT_EQ(StoredKey("Mode", "Line_Mode"), "On");
    EXPECT_EQ(StoredKey("Mode", "Bn_Mode"), "On");
}

} // namespace
} // namespace k740
