// The function host: binding the plug-in by name, and the switch row's assignment rules and
// special functions over a real display, read-out model and function library.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <set>
#include <string>
#include <vector>

#include "analysis/function_switches.h"
#include "support/fake_display_host.h"

namespace k740 {
namespace {

constexpr int kInvA = 1, kInvB = 2, kSum = 3;

// The plug-in is opened once, on the first call, and the static handle is reused by every test and
// never closed. RTLD_NOW resolves all its symbols at load, so a broken plug-in fails here as a
// null handle, whose reason dlerror() gives in the first test.
void* OpenPlugin() {
    static void* handle = dlopen(K740FNC_PATH, RTLD_NOW | RTLD_LOCAL);
    return handle;
}

// Collects each (caption, text) pair the library reports through its stop-message hook, in order,
// so tests can count and check them.
struct Messages {
    std::vector<std::pair<std::string, std::string>> shown;
    FunctionLibrary::StopMessage Hook() {
        // The hook captures this, so a Messages object must outlive any library holding the hook;
        // each test declares it before the library for that reason.
        return [this](const std::string& caption, const std::string& text) {
            shown.push_back({caption, text});
        };
    }
};

TEST(FunctionLibrary, BindsEveryExportOfThePlugin) {
    ASSERT_NE(OpenPlugin(), nullptr) << dlerror();
    Messages m;
    FunctionLibrary library;
    library.BindLibrary(OpenPlugin(), m.Hook());
    EXPECT_TRUE(m.shown.empty());
    // Function n is bound from the export "function<n>"; 0 and 15 lie outside the numbers Bind
    // asks for, function1 to function14.
    for (int n = 1; n <= kFunctionCount; ++n) {
        EXPECT_TRUE(library.Bound(n)) << n;
    }
    EXPECT_FALSE(library.Bound(0));
    EXPECT_FALSE(library.Bound(15));
}

TEST(FunctionLibrary, AMissingExportIsReportedOnceAndLeftUnbound) {
    const std::set<std::string> missing = {"function3", "function12", "dlg4"};
    std::vector<std::string> asked;
    Messages m;
    FunctionLibrary library;
    // Bind takes a resolver called once per export name. This one withholds the three names in
    // missing and otherwise looks the name up in the real plug-in.
    library.Bind(
        [&](const char* name) -> void* {
            asked.push_back(name);
            return missing.count(name) ? nullptr : dlsym(OpenPlugin(), name);
        },
        m.Hook());
    // A missing dlg export gives no message and leaves its function bound (function 4 below); only
    // missing function exports are reported and unbound.
    ASSERT_EQ(m.shown.size(), 2u) << "one message per missing function, none for dlg";
    EXPECT_EQ(m.shown[0].first, "Error");
    EXPECT_EQ(m.shown[0].second, "Library libk740fnc.so locked !");
    EXPECT_FALSE(library.Bound(3));
    EXPECT_FALSE(library.Bound(12));
    EXPECT_TRUE(library.Bound(4));
    // Every name is asked once even after a failure: first function1 to function14, so index 13 is
    // function14, then the dlg names ending with dlg14.
    ASSERT_EQ(asked.size(), 28u);
    EXPECT_EQ(asked.front(), "function1");
    EXPECT_EQ(asked[13], "function14");
    EXPECT_EQ(asked.back(), "dlg14");

    // Only out[0] is 7, the rest zero, so a write by an unbound function would show at out[0].
    uint8_t out[500] = {7};
    const uint8_t row[500] = {};
    const uint8_t* rows[4] = {row, row, row, row};
    // An unbound function reports false and leaves the output untouched.
    EXPECT_FALSE(library.ApplyFunction(3, out, rows, 0, 0));
    EXPECT_EQ(out[0], 7);

    FunctionLibrary none;
    // A null handle binds nothing and adds no message.
    none.BindLibrary(nullptr, m.Hook());
    EXPECT_EQ(m.shown.size(), 2u) << "a missing library is reported elsewhere";
    EXPECT_FALSE(none.Bound(1));
}

// Records what FunctionSwitches asks of the panels, and copies the channel and line switches'
// effects on the display and the switch row, so both see what the real switches would do.
struct Panels : FunctionPanels {
    // Both pointers are null until the Fixture constructor sets them; SwitchChannel and
    // SetLineSwitch dereference them.
    TDisplay* display = nullptr;
    FunctionSwitches* switches = nullptr;
    bool line = true, cursorV = false;
    int fftStarts = 0, fftStops = 0, voltmeterChannel = -1, voltmeterCloses = 0;
    // Every SwitchChannel call in order, refused ones included, since the call is recorded before
    // the check.
    std::vector<std::pair<int, bool>> channelSwitches;

    // As the channel switches do: C and D turn on only with a function on them; off, the
    // channel is hidden and its function taken away.
    void SwitchChannel(int channel, bool on) override {
        channelSwitches.push_back({channel, on});
        // A refused switch-on returns before the display is touched, so C or D stays hidden.
        if (on && channel >= 2 && !switches->FunctionOn(channel)) {
            return;
        }
        display->ShowChannel(channel, on);
        if (!on) {
            display->SetXorDraw(channel);
            // Releasing the channel's function here is what turns its switch off and sets its
            // Channel to -1 when the operator switches a channel off.
            switches->ReleaseChannel(channel);
            display->SetFunction(0, channel);
        }
    }
    bool LineSwitchOn() const override { return line; }
    // As the line switch does: its own state and the display's line mode.
    void SetLineSwitch(bool on) override {
        line = on;
        display->SetLineMode(on);
    }
    bool VerticalCursorSwitchOn() const override { return cursorV; }
    void SetVerticalCursorSwitch(bool on) override { cursorV = on; }
    void StartFft() override { ++fftStarts; }
    void StopFft() override { ++fftStops; }
    void OpenVoltmeter(int channel) override { voltmeterChannel = channel; }
    void CloseVoltmeter() override { ++voltmeterCloses; }
};

// A fresh instrument per test. Members are built in declaration order, so the library exists
// before host.Links takes it and the display exists before switches, which holds references to
// display, readout, panels and library.
struct Fixture {
    FunctionLibrary library;
    // The display asks the library, with the coarse offset of a slider.
    test::FakeDisplayHost host;
    DisplayColours colours{};
    TDisplay display{host.Links(library), colours, DisplayPositions{}};
    ReadoutModel readout;
    Panels panels;
    FunctionSwitches switches{display, readout, panels, library};
    // One full buffer per channel: A at level 200 and B at 100.
    std::vector<uint8_t> a = std::vector<uint8_t>(kBufferBytes, 200);
    std::vector<uint8_t> b = std::vector<uint8_t>(kBufferBytes, 100);

    Fixture() {
        // Bound with an empty hook, as no export should be missing here.
        library.BindLibrary(OpenPlugin(), {});
        panels.display = &display;
        panels.switches = &switches;
        // Only A and B are shown at the start; C and D stay hidden until a function is put on
        // them.
        display.ShowChannel(0, true);
        display.ShowChannel(1, true);
        Record();
    }
    // Hands the buffers to the display and refreshes, so CurrentTrace reflects the functions now
    // on; tests call it again after changing them.
    void Record() {
        display.SetData(a.data(), b.data(), 0, 0, 0, false);
        display.Refresh();
    }
};

TEST(FunctionSwitches, AssignmentRules) {
    // The cases say: Average only on A, not on C or D; MultiWave not on D; Inv A on D; no channel
    // below 0 or above 3; Sum refused on C while Inv B is there, accepted on D; Voltmeter refused
    // on C and D, accepted on B.
    const struct {
        int first, firstChannel; // a function put on a channel before, 0 = none
        int n, channel;
        bool accepted;
    } cases[] = {
        {0, 0, fn::kAverage, 2, false}, {0, 0, fn::kAverage, 3, false},
        {0, 0, fn::kAverage, 0, true},  {0, 0, fn::kMultiWave, 3, false},
        {0, 0, kInvA, 3, true},         {0, 0, kInvA, -1, false},
        {0, 0, kInvA, 4, false},        {kInvB, 2, kSum, 2, false},
        {kInvB, 2, kSum, 3, true},      {0, 0, fn::kVoltmeter, 2, false},
        {0, 0, fn::kVoltmeter, 3, false}, {0, 0, fn::kVoltmeter, 1, true},
    };
    for (const auto& c : cases) {
        // A new fixture per case, so no function or channel state carries over.
        Fixture f;
        if (c.first != 0) {
            f.switches.Released(c.first, c.firstChannel);
            ASSERT_TRUE(f.switches.On(c.first));
        }
        f.switches.Released(c.n, c.channel);
        EXPECT_EQ(f.switches.On(c.n), c.accepted) << c.n << " on " << c.channel;
        EXPECT_EQ(f.switches.Channel(c.n), c.accepted ? c.channel : -1);
        // Channels -1 and 4 have no display state to check.
        if (c.channel >= 0 && c.channel < kChannels) {
            EXPECT_EQ(f.display.ChannelFunction(c.channel), c.accepted ? c.n : c.first);
            EXPECT_FALSE(f.display.CopyDraw(c.channel)) << "a refused MultiWave draws as before";
        }
        if (c.first != 0) {
            EXPECT_TRUE(f.switches.On(c.first)) << "the first function stays";
        }
        if (c.n == fn::kVoltmeter) {
            EXPECT_EQ(f.panels.voltmeterChannel, c.accepted ? c.channel : -1)
                << "no voltmeter window without a reading to show";
        }
    }
}

TEST(FunctionSwitches, AHiddenChannelIsSwitchedOnAndOffWithItsFunction) {
    Fixture f;
    f.switches.Released(kInvA, 2);
    ASSERT_EQ(f.panels.channelSwitches, (std::vector<std::pair<int, bool>>{{2, true}}));
    f.Record();
    EXPECT_TRUE(f.display.ChannelShown(2));
    EXPECT_EQ(f.display.CurrentTrace(2)[0], 255 - 55) << "Inv A of sample 200, offset 0";

    // Releasing a switch that is on turns it off whatever channel it is released over. C goes off
    // through the panels, and the release done inside SwitchChannel makes no second channel switch
    // call.
    f.switches.Released(kInvA, 1); // released again: off
    EXPECT_FALSE(f.switches.On(kInvA));
    EXPECT_EQ(f.display.ChannelFunction(2), 0);
    EXPECT_EQ(f.panels.channelSwitches.back(), (std::pair<int, bool>{2, false}));
    EXPECT_EQ(f.panels.channelSwitches.size(), 2u) << "switching C off does not come back";

    f.switches.Released(kInvB, 3);
    EXPECT_TRUE(f.switches.FunctionOn(3));
    f.Record();
    // This goes through the panels' own path: hiding D releases its function, which turns the Inv
    // B switch off.
    f.panels.SwitchChannel(3, false); // the operator switches D off
    EXPECT_FALSE(f.switches.FunctionOn(3));
    EXPECT_FALSE(f.switches.On(kInvB));
    EXPECT_EQ(f.switches.Channel(kInvB), -1);
    EXPECT_EQ(f.display.ChannelFunction(3), 0);
}

TEST(FunctionSwitches, AFunctionOnAOrBTakesTheReadoutRowAndGivesItBack) {
    Fixture f;
    f.readout.ShowChannel(0, true);
    f.switches.Released(kInvB, 0);
    // Inv B on A hides read-outs 5070 and 5072 and keeps 5069; removing it shows them again.
    EXPECT_TRUE(f.readout.Control(5069)->visible);
    EXPECT_FALSE(f.readout.Control(5070)->visible);
    EXPECT_FALSE(f.readout.Control(5072)->visible);
    EXPECT_TRUE(f.panels.channelSwitches.empty()) << "A was shown already";
    f.switches.Released(kInvB, 0);
    EXPECT_TRUE(f.readout.Control(5070)->visible);
    EXPECT_TRUE(f.readout.Control(5072)->visible);
}

TEST(FunctionSwitches, OffsetOfInvAComesFromTheSliderOnlyOnAAndB) {
    const struct {
        int channel, slider, expected; // A samples are 200: display value 55
    } cases[] = {{0, 128, 200}, {0, 178, 255}, {0, 28, 0}, {0, 100, 144}, {2, 28, 200}};
    for (const auto& c : cases) {
        Fixture f;
        f.host.coarse = c.slider;
        f.switches.Released(kInvA, c.channel);
        f.Record();
        EXPECT_EQ(f.display.CurrentTrace(c.channel)[0], c.expected)
            << "channel " << c.channel << " slider " << c.slider;
    }
}

TEST(FunctionSwitches, SwitchNineShrinksThePairOnEveryRelease) {
    Fixture f;
    // The numbers fit each release moving both horizontal cursors in by a tenth of their gap,
    // truncated: 20 and 220 become 40 and 200, then 56 and 184, then 68 and 171.
    f.display.LoadPositions({{20, 220, 20, 380, 127}, {127, 127, 127, 127}});
    // Released over no channel, it still shrinks the pair but does not turn the switch on; over a
    // channel each release toggles it.
    f.switches.Released(fn::kShrinkCursors, -1);
    EXPECT_FALSE(f.switches.On(fn::kShrinkCursors)) << "released over no channel";
    EXPECT_EQ(f.display.CursorPos(CursorH1), 40);
    f.switches.Released(fn::kShrinkCursors, 3);
    EXPECT_TRUE(f.switches.On(fn::kShrinkCursors));
    EXPECT_EQ(f.display.CursorPos(CursorH1), 56);
    f.switches.Released(fn::kShrinkCursors, 3);
    EXPECT_FALSE(f.switches.On(fn::kShrinkCursors));
    EXPECT_EQ(f.display.CursorPos(CursorH1), 68);
    EXPECT_EQ(f.display.CursorPos(CursorH2), 171);
}

TEST(FunctionSwitches, FftSwitchesLineAndCursorsOnAndRunsUntilItIsRemoved) {
    Fixture f;
    // Line mode starts off so that FFT's switching it on shows.
    f.panels.line = false;
    f.switches.Released(fn::kFft, 2);
    EXPECT_TRUE(f.panels.line);
    EXPECT_TRUE(f.panels.cursorV);
    EXPECT_EQ(f.panels.fftStarts, 1);
    f.Record();
    EXPECT_EQ(f.display.CurrentTrace(2)[0], 0) << "FFT shows C's own (empty) input";

    // Inv A is put on D and taken off again.
    f.switches.Released(kInvA, 3);
    f.switches.Released(kInvA, 3);
    EXPECT_EQ(f.panels.fftStops, 0) << "removing another function leaves the FFT running";
    f.switches.Released(fn::kFft, 2);
    EXPECT_EQ(f.panels.fftStops, 1);
}

TEST(FunctionSwitches, XYSwitchesLinesOffAndMultiWaveDrawsByCopy) {
    Fixture f;
    f.switches.Released(fn::kXY, 3);
    EXPECT_FALSE(f.panels.line);

    // The line switch is put back on, so that MultiWave's turning it off can be seen.
    f.panels.SetLineSwitch(true);
    f.switches.Released(fn::kMultiWave, 1);
    EXPECT_TRUE(f.display.CopyDraw(1));
    EXPECT_FALSE(f.display.LineMode());
    EXPECT_FALSE(f.panels.line) << "the line switch itself goes off";
    f.switches.Released(fn::kMultiWave, 1);
    EXPECT_FALSE(f.display.CopyDraw(1));
}

TEST(FunctionSwitches, VoltmeterWindowOpensAndClosesWithTheFunction) {
    Fixture f;
    f.switches.Released(fn::kVoltmeter, 1);
    EXPECT_EQ(f.panels.voltmeterChannel, 1);
    f.switches.Released(fn::kVoltmeter, 1);
    EXPECT_EQ(f.panels.voltmeterCloses, 1);

    // Closing the window turns the switch off and leaves the function on its channel.
    f.switches.Released(fn::kVoltmeter, 0);
    // Closing the window turns only the switch off; the function stays on A until it is released
    // or moved.
    f.switches.VoltmeterClosed();
    EXPECT_FALSE(f.switches.On(fn::kVoltmeter));
    EXPECT_EQ(f.display.ChannelFunction(0), fn::kVoltmeter);
    EXPECT_TRUE(f.switches.FunctionOn(0));
    // Put on B again, it leaves A.
    f.switches.Released(fn::kVoltmeter, 1);
    EXPECT_TRUE(f.switches.On(fn::kVoltmeter));
    EXPECT_EQ(f.display.ChannelFunction(0), 0);
    EXPECT_EQ(f.display.ChannelFunction(1), fn::kVoltmeter);
    EXPECT_EQ(f.panels.voltmeterChannel, 1);
}

TEST(FunctionSwitches, ChannelSwitchOffOfAReleasesTheFunctionAndItsWindow) {
    Fixture f;
    f.readout.ShowChannel(0, true);
    f.switches.Released(fn::kVoltmeter, 0);
    // The read-outs are hidden before the channel switch, as the real switch does; releasing the
    // voltmeter then must not show them again.
    f.readout.ShowChannel(0, false); // the channel switch hides A's read-outs first
    f.panels.SwitchChannel(0, false);
    EXPECT_FALSE(f.switches.On(fn::kVoltmeter));
    EXPECT_EQ(f.panels.voltmeterCloses, 1);
    EXPECT_EQ(f.display.ChannelFunction(0), 0);
    EXPECT_FALSE(f.readout.Control(5070)->visible) << "a hidden channel keeps its read-outs hidden";
    f.switches.Released(fn::kFft, 1);
    f.panels.SwitchChannel(1, false);
    EXPECT_EQ(f.panels.fftStops, 1);
}

TEST(FunctionSwitches, TheDialogAssignsOnlyToASwitchThatIsOff) {
    Fixture f;
    // The dialog assigns only while the switch is off. The second call, to C, leaves Sum on D;
    // Average on C is refused as on release.
    f.switches.AssignByDialog(kSum, 3);
    EXPECT_TRUE(f.switches.On(kSum));
    EXPECT_EQ(f.display.ChannelFunction(3), kSum);
    f.switches.AssignByDialog(kSum, 2);
    EXPECT_EQ(f.switches.Channel(kSum), 3);
    f.switches.AssignByDialog(fn::kAverage, 2);
    EXPECT_FALSE(f.switches.On(fn::kAverage));
    f.switches.AssignByDialog(fn::kShrinkCursors, 2);
    EXPECT_EQ(f.display.CursorPos(CursorH1), 20) << "only a release shrinks the pair";
}

TEST(FunctionSwitches, AnUnboundFunctionCannotBeSwitched) {
    Fixture f;
    // Rebinding the fixture's library after the switches exist: Enabled and Released follow the
    // current binding, so function 1 can no longer be switched.
    f.library.Bind(
        [](const char* name) -> void* {
            return std::string(name) == "function1" ? nullptr : dlsym(OpenPlugin(), name);
        },
        {});
    EXPECT_FALSE(f.switches.Enabled(kInvA));
    f.switches.Released(kInvA, 0);
    EXPECT_FALSE(f.switches.On(kInvA));
    EXPECT_EQ(f.display.ChannelFunction(0), 0);
}

} // namespace
} // namespace k740
