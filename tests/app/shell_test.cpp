// The shell's decisions without a screen: the reporting of InitHardware, the one option, and the
// acquisition step's use of Data, the display and the FFT library, and the rests between steps.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "app/cycle/acquisition_cycle.h"
#include "app/cycle/cycle_flags.h"
#include "app/startup/command_line.h"
#include "app/startup/hardware_report.h"
#include "app/startup/layout_scale.h"
#include "app/startup/shell_flags.h"
#include "instrument/instrument_state.h"
#include "support/fake_cycle_links.h"
#include "support/fake_display_host.h"

namespace k740 {
namespace {

// The display place's measured size, set against the template's 500 x 256, gives the factors that
// ScaleRect applies to each edge of an item, so the size of this one place decides where every
// other item of the window goes.
TEST(LayoutScale, TheDisplayPlaceSetsTheFactorsOfEveryOtherItem) {
    const LayoutRect item{581, 40, 613, 63};
    EXPECT_EQ(ScaleRect(item, MeasureDisplayPlace(500, 256)), item)
        << "a place of exactly 500 x 256 leaves every item where the template put it";
    // A larger dialog font made the place 625 x 320: everything shrinks by 0.8.
    EXPECT_EQ(ScaleRect(item, MeasureDisplayPlace(625, 320)), (LayoutRect{464, 32, 490, 50}));
    // Each edge is scaled, then truncated. At 625 x 320 the factor is 0.8, and 581 x 0.8 = 464.8
    // becomes 464. At 1000 x 512 the factor is 0.5, so 1 becomes 0 and 3 x 0.5 = 1.5 becomes 1.
    EXPECT_EQ(ScaleRect({1, 1, 3, 3}, MeasureDisplayPlace(1000, 512)), (LayoutRect{0, 0, 1, 1}))
        << "truncated";
    // A zero width leaves no factor to compute, so the item comes back unchanged rather than
    // collapsing.
    EXPECT_EQ(ScaleRect(item, MeasureDisplayPlace(0, 256)), item) << "no place: no scaling";
}

// Each code is mapped to its expected text id and demo flag. The caption is 1010 whenever there is
// a text, and 0 for 1000, which has none. The text ids do not follow the code order: 1007 gives
// 1027 and 1008 gives 1026.
TEST(HardwareReport, EachCodeHasItsTextCaptionAndDemoFlag) {
    struct {
        int code;
        int textId;
        bool demo;
    } cases[] = {{1000, 0, false},   {1001, 1020, false}, {1002, 1021, false},
                 {1003, 1022, true}, {1004, 1023, true},  {1005, 1024, true},
                 {1006, 1025, true}, {1007, 1027, true},  {1008, 1026, true}};
    for (auto c : cases) {
        const InitHardwareVerdict v = JudgeInitHardware(c.code, 0);
        EXPECT_EQ(v.textId, c.textId) << c.code;
        EXPECT_EQ(v.demo, c.demo) << c.code;
        EXPECT_EQ(v.captionId, c.textId ? 1010 : 0) << c.code;
        EXPECT_FALSE(v.internalError);
        EXPECT_FALSE(v.retryWithForce);
    }
    // A code outside the table is an internal error. It also switches to demo mode and gets a
    // caption id of its own, not 1010.
    const InitHardwareVerdict other = JudgeInitHardware(1011, 0);
    EXPECT_TRUE(other.internalError);
    EXPECT_TRUE(other.demo);
    EXPECT_EQ(other.captionId, 1025);
}

// ReportInitHardware gets the address, a force flag, an init callback and a show callback, and
// sets demo by reference. The fake init checks the address, logs each force flag it gets and
// answers from results in order.
TEST(HardwareReport, DeviceInUseIsTakenOverOnceAndReportedWhenStillInUse) {
    std::vector<int> forces;
    std::vector<std::string> shown;
    auto show = [&](const std::string&, const std::string& text) { shown.push_back(text); };
    bool demo = true;
    // In use, then the forced attempt finds an uncalibrated instrument.
    std::deque<int> results = {1014, 1002};
    auto init = [&](int address, uint8_t force) {
        EXPECT_EQ(address, 7);
        forces.push_back(force);
        const int r = results.front();
        results.pop_front();
        return r;
    };
    // 1014 with force 0 leads to exactly one retry with force 1. That attempt answers 1002, which
    // is returned and is the only result shown. The instrument is then real, so demo is cleared.
    EXPECT_EQ(ReportInitHardware(7, 0, init, show, demo), 1002);
    EXPECT_EQ(forces, (std::vector<int>{0, 1}));
    EXPECT_EQ(shown.size(), 1u) << "only the result of the second attempt is reported";
    EXPECT_FALSE(demo) << "1002: real, uncalibrated data";

    // Still in use with force: another program runs on it, and the user is told so.
    for (const uint8_t force : {uint8_t{0}, uint8_t{1}}) {
        // Without force, two attempts happen (the plain one and the take-over), both answering
        // 1014. With force already set, only one attempt is made. Either way the last attempt was
        // forced, one message is shown and demo is set.
        results = force ? std::deque<int>{1014} : std::deque<int>{1014, 1014};
        forces.clear();
        shown.clear();
        demo = false;
        EXPECT_EQ(ReportInitHardware(7, force, init, show, demo), 1014);
        EXPECT_EQ(forces.back(), 1) << "no second take-over";
        EXPECT_EQ(shown.size(), 1u);
        EXPECT_TRUE(demo);
    }
    // The verdict for 1014 with force set asks for no further retry. This is what keeps
    // ReportInitHardware from taking over a second time.
    const InitHardwareVerdict inUse = JudgeInitHardware(1014, 1);
    EXPECT_EQ(inUse.textId, 7080);
    EXPECT_EQ(inUse.captionId, 1010);
    EXPECT_FALSE(inUse.retryWithForce);

    // 4711 is in no table. The shown text is "Internal error ! (" followed by the code and a
    // closing parenthesis, and demo is set as for 1011.
    results = {4711};
    EXPECT_EQ(ReportInitHardware(7, 0, init, show, demo), 4711);
    EXPECT_EQ(shown.back(), "Internal error ! (4711)");
    EXPECT_TRUE(demo);
}

// Only exactly two arguments, with the second equal to /qvmx in any letter case, set the mode. An
// extra argument, a shorter word or a dash in place of the slash all fail.
TEST(ShellFlags, OnlyASingleQvmxArgumentSetsInternalMode) {
    struct {
        std::vector<const char*> argv;
        bool expected;
    } cases[] = {
        {{"scope", "/qvmx"}, true}, {{"scope", "/QVMX"}, true}, {{"scope", "/qvmx", "x"}, false},
        {{"scope"}, false},         {{"scope", "/qvm"}, false}, {{"scope", "-qvmx"}, false},
    };
    for (auto& c : cases) {
        EXPECT_EQ(IsInternalModeOption(static_cast<int>(c.argv.size()), c.argv.data()), c.expected)
            << c.argv.size();
    }
}

// ---- the acquisition step ----

class CycleTest : public ::testing::Test {
protected:
    // HoldActive, FftBusy and RollModeActive are shared flags that some tests set, so each test
    // starts with all three false. Every sample of A is 100 and every sample of B is 150. The
    // global trace pointers are aimed at these vectors so that the cycle and the display read
    // them.
    void SetUp() override {
        HoldActive = false;
        FftBusy = false;
        RollModeActive = false;
        a.assign(kTraceCapacity, 100);
        b.assign(kTraceCapacity, 150);
        TraceBufferA = a.data();
        TraceBufferB = b.data();
        display.ShowChannel(0, true);
        cycle.SetAcquisitionEnabled(true);
    }
    // The global pointers are cleared because the vectors die with the fixture. A later reader
    // would otherwise follow freed memory.
    void TearDown() override {
        TraceBufferA = nullptr;
        TraceBufferB = nullptr;
    }

    std::vector<uint8_t> a, b;
    test::FakeDisplayHost host;
    DisplayColours colours{};
    // Members are built in declaration order. The display needs host and colours already built,
    // and the cycle needs the display and panels, so this order must be kept.
    TDisplay display{host.Links(), colours, DisplayPositions{}};
    test::FakeCycleLinks panels;
    AcquisitionCycle cycle{display, panels.Links()};
};

// Each Data call is logged as a pair: the length code (1 at the default zoom), then the state
// passed in. State 0 gets 3, so 3 is passed next. That call gets 1, so 1 is passed next. It then
// gets 2, which is consumed, so 0 is passed. It then gets 5, also consumed, so 0 is passed. It
// then gets 7, so the sixth call passes 7. One LED code is set per step.
TEST_F(CycleTest, StatusesDriveTheLedAndTheNextCycleState) {
    panels.statuses = {3, 1, 2, 5, 7};
    for (int i = 0; i < 6; ++i) {
        cycle.Step();
    }
    // 3 and 1 are passed back; 2 and 5 are consumed (next state 0); 7 is passed back.
    const std::vector<std::pair<int, int>> expected = {{1, 0}, {1, 3}, {1, 1},
                                                       {1, 0}, {1, 0}, {1, 7}};
    EXPECT_EQ(panels.dataCalls, expected);
    EXPECT_EQ(panels.leds, (std::vector<int>{8, 9, 6, 8, 6, 8}));
}

// Status 2 is a complete record. The display holds the address of buffer A itself, and its trace
// is the sample flipped as 255 minus the value. The FFT library gets one call with 512 samples,
// the V1 cursor and the sample copy. a[600] started at 100, so a 0 there shows the cycle cleared
// it.
TEST_F(CycleTest, NewRecordReachesTheDisplayAndTheFftLibrary) {
    panels.statuses = {2};
    a[0] = 7;
    cycle.Step();
    display.Refresh();
    EXPECT_EQ(display.LastDataA(), a.data());
    EXPECT_EQ(display.CurrentTrace(0)[0], 255 - 7);
    EXPECT_EQ(panels.fftCalls, 1);
    EXPECT_EQ(panels.fftLength, 512);
    EXPECT_EQ(panels.fftV1, display.CursorPos(CursorV1));
    EXPECT_EQ(panels.fftSampleCopy, SampleCopy());
    EXPECT_EQ(a[600], 0) << "the memory beyond the record is cleared";
}

// Step(true) is a redraw without a new record. Only a complete record (status 2) makes the trace
// measurable. Its minimum is 255 - 100 = 155, because every sample of A is 100 and the trace is
// flipped.
TEST_F(CycleTest, OnlyAnAcquiredRecordMakesTheTraceMeasurable) {
    // A redraw of the display before any record shows the start's empty buffers.
    cycle.Step(true);
    display.Refresh();
    EXPECT_FALSE(display.GetTraceStats(0).Shown);
    panels.statuses = {3, 2};
    cycle.Step();
    display.Refresh();
    EXPECT_FALSE(display.GetTraceStats(0).Shown) << "status 3: the record is not complete";
    cycle.Step();
    display.Refresh();
    const TraceStats stats = display.GetTraceStats(0);
    EXPECT_TRUE(stats.Shown);
    EXPECT_EQ(stats.Minimum, 255 - 100);
}

// The fake reports busy for its first two answers. While FftBusy is set, steps make no Data call
// and only repeat the FFT. Data is called again on the step after the flag clears.
TEST_F(CycleTest, ABusyFftLibraryHoldsBackNewRecords) {
    panels.fftBusyAnswers = 2;
    panels.statuses = {2, 2};
    cycle.Step(); // record, FFT busy
    EXPECT_TRUE(FftBusy);
    cycle.Step(); // no Data call; the redraw is repeated
    EXPECT_EQ(panels.dataCalls.size(), 1u);
    EXPECT_EQ(panels.fftCalls, 2);
    cycle.Step(); // no Data call; the library is done now
    EXPECT_FALSE(FftBusy);
    EXPECT_EQ(panels.dataCalls.size(), 1u);
    cycle.Step();
    EXPECT_EQ(panels.dataCalls.size(), 2u);
}

// Under Hold, steps make neither Data calls nor LED updates. The display keeps pointing at the
// record it had.
TEST_F(CycleTest, HoldStopsDataAndKeepsTheLed) {
    panels.statuses = {2};
    cycle.Step();
    const size_t leds = panels.leds.size();
    HoldActive = true;
    for (int i = 0; i < 3; ++i) {
        cycle.Step();
    }
    EXPECT_EQ(panels.dataCalls.size(), 1u);
    EXPECT_EQ(panels.leds.size(), leds);
    EXPECT_EQ(display.LastDataA(), a.data()) << "the display keeps the last record";
}

// Disabling resets the last status to 0. The first enabled step then asks for state 0 instead of
// resuming from the waiting state 3.
TEST_F(CycleTest, DisabledAcquisitionCallsNoDataAndEnablingStartsAfresh) {
    panels.statuses = {3};
    cycle.Step();
    EXPECT_EQ(cycle.LastStatus(), 3);
    cycle.SetAcquisitionEnabled(false);
    EXPECT_EQ(cycle.LastStatus(), 0);
    cycle.Step();
    EXPECT_EQ(panels.dataCalls.size(), 1u);
    cycle.SetAcquisitionEnabled(true);
    cycle.Step();
    EXPECT_EQ(panels.dataCalls.back(), (std::pair<int, int>{1, 0}));
}

// The length code passed to Data comes from the display. At zoom 64 it is 63.
TEST_F(CycleTest, LengthCodeFollowsTheDisplay) {
    display.SetZoom(64);
    cycle.Step();
    EXPECT_EQ(panels.dataCalls.back().first, 63);
}

// ResetLastStatus makes each mode start from state 0. After a waiting step (3) and a triggered
// step (1), only mode 2 sets the start button back to 1.
TEST_F(CycleTest, ASingleRecordPutsTheStartButtonBack) {
    // Mode in force, and the start button after a waiting step and a triggered one. In mode 0
    // the button stays down until the automatic centring is done.
    const struct {
        int mode;
        int afterTrigger;
    } cases[] = {{2, 1}, {0, 0}, {1, 0}};
    for (const auto& c : cases) {
        cycle.ResetLastStatus();
        panels.triggerMode = c.mode;
        panels.startButton = 0;
        panels.statuses = {3, 1};
        cycle.Step(); // waiting: stays 0
        EXPECT_EQ(panels.startButton, 0) << c.mode;
        cycle.Step(); // triggered after state 3
        EXPECT_EQ(panels.startButton, c.afterTrigger) << c.mode;
    }
}

// Three new records with automatic setup on give two setup runs, so exactly one of the three modes
// runs none.
TEST_F(CycleTest, AutomaticSetupRunsForNewRecordsOutsideNormalTriggerMode) {
    panels.autoSetup = true;
    for (int mode : {0, 1, 2}) {
        panels.triggerMode = mode;
        panels.statuses = {2};
        cycle.Step();
    }
    EXPECT_EQ(panels.setupRuns, 2);
}

// Step returns whether it brought something: statuses 1, 3, 6 and 7 do not, while 2, 5, 9, 10 and
// 11 do. Each status is tried from a reset state so that no answer depends on the status before
// it.
TEST_F(CycleTest, OnlyStepsThatBringSomethingCountAsFresh) {
    const std::pair<uint16_t, bool> cases[] = {{1, false}, {3, false}, {6, false},
                                               {7, false}, {2, true},  {5, true},
                                               {9, true},  {10, true}, {11, true}};
    for (const auto& [status, fresh] : cases) {
        cycle.ResetLastStatus();
        panels.statuses = {status};
        EXPECT_EQ(cycle.Step(), fresh) << status;
    }
    HoldActive = true;
    EXPECT_FALSE(cycle.Step()) << "no Data call under Hold";
}

// After one record, steps that find statuses 3, 1 and 3 neither repaint nor call the FFT.
TEST_F(CycleTest, StepsThatFindNothingNewRedrawNothing) {
    panels.statuses = {2, 3, 1, 3};
    cycle.Step();
    EXPECT_GT(host.repaints, 0);
    EXPECT_EQ(panels.fftCalls, 1);
    host.repaints = 0;
    for (int i = 0; i < 3; ++i) {
        cycle.Step();
    }
    EXPECT_EQ(host.repaints, 0);
    EXPECT_EQ(panels.fftCalls, 1);

    // A display change (a zoom, a cursor) while waiting: the last record is drawn again.
    a[0] = 9;
    // The redraw reads buffer A as it is now. The new a[0] of 9 therefore shows as 255 - 9 = 246,
    // not as the earlier 7.
    cycle.Step(true);
    display.Refresh();
    EXPECT_GT(host.repaints, 0);
    EXPECT_EQ(display.CurrentTrace(0)[0], 255 - 9);
}

// Under Hold, a plain step does nothing. Step(true) repaints and calls the FFT again, but still
// makes no Data call.
TEST_F(CycleTest, UnderHoldOnlyADisplayChangeRedrawsTheRecordAndTheFft) {
    panels.statuses = {2};
    cycle.Step();
    HoldActive = true;
    host.repaints = 0;
    cycle.Step();
    EXPECT_EQ(host.repaints, 0);
    EXPECT_EQ(panels.fftCalls, 1);
    cycle.Step(true);
    EXPECT_GT(host.repaints, 0);
    EXPECT_EQ(panels.fftCalls, 2);
    EXPECT_EQ(panels.dataCalls.size(), 1u);
}

// "scope" is put in front of each case's arguments. The result must match, and the error must
// begin with the expected text. /qvmx and -platform offscreen are let through. Ports 0 and 65536
// are refused, as are trailing letters and misspelled or valueless options.
TEST(ScopeOptions, ReadsTheControlPortOptionsAndRefusesBadValues) {
    struct Case {
        std::vector<const char*> args;
        bool ok;
        const char* error; // the start of the error text
    };
    const Case cases[] = {
        {{}, true, ""},
        {{"/qvmx"}, true, ""},
        {{"-platform", "offscreen"}, true, ""},
        {{"--control-port", "5025", "--headless", "--allow", "10.0.0.0/8"}, true, ""},
        {{"--control-port", "0"}, false, "not a port number: 0"},
        {{"--control-port", "65536"}, false, "not a port number: 65536"},
        {{"--control-port", "50x"}, false, "not a port number: 50x"},
        {{"--control-port"}, false, "unknown option or missing value: --control-port"},
        {{"--control-listen", "localhost"}, false, "not an IPv4 address: localhost"},
        {{"--allow", "10.0.0.0/33"}, false, "not an address or network: 10.0.0.0/33"},
        {{"--contol-port", "5025"}, false, "unknown option or missing value: --contol-port"},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv = {"scope"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        ScopeOptions options;
        std::string error;
        EXPECT_EQ(ParseScopeOptions(static_cast<int>(argv.size()), argv.data(), options, error),
                  c.ok)
            << error;
        // rfind(prefix, 0) == 0 tests for a prefix. An empty expected text matches any error, so
        // the cases that succeed check only the result.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
    const char* argv[] = {"scope",   "--headless", "--control-port", "35025", "--control-listen",
                          "0.0.0.0", "--allow",    "127.0.0.1/32"};
    ScopeOptions options;
    std::string error;
    ASSERT_TRUE(ParseScopeOptions(8, argv, options, error)) << error;
    EXPECT_TRUE(options.headless);
    EXPECT_EQ(options.controlPort, 35025);
    EXPECT_EQ(options.controlListen, "0.0.0.0");
    EXPECT_FALSE(options.allow.Empty());
    EXPECT_FALSE(options.allow.Allows(0x7F000002));
}

} // namespace
} // namespace k740
