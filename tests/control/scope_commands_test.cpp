// The scope's command groups on real panel models with a recording instrument: a command does
// what the matching click does, a query gives the value in force, and a refused command leaves
// every setting and the instrument alone.
#include "control/control_session.h"
#include "control/scope_command_groups.h"
#include "control/scope_commands.h"
#include "display/sample_scale.h"
#include "files/data_directory.h"
#include "panels/channel_switches.h"
#include "panels/settings_commands.h"
#include "panels/vertical_panel.h"

#include "../panels/panel_fixture.h"
#include "../panels/time_trigger_fixture.h"

#include <cmath>
#include <fstream>
#include <sys/stat.h>

namespace k740 {
namespace {

// Window that logs each action it is asked for as a text line in calls, and serves records, record
// and roll exactly as a test sets them, so a test can check both what a command read and what it
// did.
class FakeWindow final : public ScopeWindow {
public:
    explicit FakeWindow(std::function<TimeBaseBar&()> bar) : bar_(std::move(bar)) {}
    uint64_t records = 0;
    std::vector<uint8_t> record[2];
    bool roll = false;
    std::vector<std::string> calls;

    InstrumentIdentity Identity() const override { return {"k740", "scope", "0", "1"}; }
    uint64_t RecordsTaken() const override { return records; }
    // An empty vector gives a null data pointer and size 0, so a channel counts as having no
    // record until a test fills it; the first measure query relies on this to get 9.9E37.
    RecordView Record(int channel) const override {
        const auto& r = record[channel];
        return {r.empty() ? nullptr : r.data(), static_cast<int>(r.size())};
    }
    // Both channels use 128 as the zero level, so every volt value in these tests counts levels
    // from 128. For example, a flat 150 on B at 3.125 mV a level reads 22 × 3.125 mV = 0.06875 V.
    double ZeroLevel(int) const override { return 128; }
    // Each call is logged and also moves the fixture's real bar, so the bar position and the
    // window's call log always agree.
    void MoveTimeBar(int position) override {
        calls.push_back("MoveTimeBar(" + std::to_string(position) + ")");
        bar_().MoveTo(position);
    }
    bool RollModeActive() const override { return roll; }
    // Only a change of mode is logged, so asking for the mode already in force leaves calls as it
    // was.
    void SetRollMode(bool on) override {
        if (on != roll)
            calls.push_back(on ? "RollOn" : "RollOff");
        roll = on;
    }
    std::string SaveImage(const std::string& path) override {
        calls.push_back("SaveImage(" + path + ")");
        return "";
    }
    void Reset() override { calls.push_back("Reset"); }
    void ShowPanels() override {}

private:
    std::function<TimeBaseBar&()> bar_;
};

class ScopeCommandsTest : public TimeTriggerTest {
protected:
    // The panels built below dereference trigger_, display_, bar_ and sweep_, so they are made
    // only after the base SetUp and Build.
    void SetUp() override {
        TimeTriggerTest::SetUp();
        Build();
        vertical_ = std::make_unique<VerticalPanel>(ops_, readout_, broadcast_);
        vertical_->SetTriggerSources(*trigger_);
        channels_ = std::make_unique<ChannelSwitches>(
            ChannelSwitches::Links{*display_, readout_, [](std::uint8_t) {}, [] { return false; }},
            broadcast_);
        settings_ = std::make_unique<SettingsCommands>(broadcast_, [] {});
        broadcast_.Add(*bar_);
        broadcast_.Add(*sweep_);
        broadcast_.Add(*trigger_);
        models_ = std::make_unique<ScopeModels>(ScopeModels{
            *vertical_, *channels_, *bar_, *sweep_, *trigger_, *display_, nullptr, *settings_});
        // session_ holds a reference to table_, so the commands added here are what the session
        // dispatches to.
        AddScopeCommands(table_, *models_, window_);
        InitDataDirectory();
        // Whatever the setup itself caused is dropped, so each test starts with empty call logs.
        Quiet();
    }
    // Forgets the calls so far: what follows is the command's own.
    void Quiet() {
        log_.Clear();
        ops_.calls.clear();
        window_.calls.clear();
    }
    std::string Send(const std::string& line) {
        // The line is sent with its newline so the session runs it at once; the reply is empty
        // when no unit of the line answers.
        session_.Receive(line + "\n", ControlSession::Clock::now());
        return session_.TakeOutput();
    }
    // Each call pops one entry of the error queue; once the queue is empty the reply is 0,"No
    // error".
    std::string NextError() { return Send(":SYST:ERR?"); }

    RecordingOperations ops_;
    SettingsBroadcast broadcast_;
    std::unique_ptr<VerticalPanel> vertical_;
    std::unique_ptr<ChannelSwitches> channels_;
    std::unique_ptr<SettingsCommands> settings_;
    // The lambda dereferences bar_ only when it is called, so window_ can be built before SetUp
    // has created the bar.
    FakeWindow window_{[this]() -> TimeBaseBar& { return *bar_; }};
    std::unique_ptr<ScopeModels> models_;
    CommandTable table_;
    // Declared after table_, so the table already exists when the session takes its reference.
    ControlSession session_{table_};
};

TEST_F(ScopeCommandsTest, ScaleSnapsToARangeAndMovesTheRangeAsAStepDoes) {
    // Each case gives a scale to set, the range it must snap to, and what the query then reports.
    // For example, 0.3 snaps down to 0.2 at range 4, 0.4 snaps up to 0.5 at range 5, 0.006 becomes
    // 0.01 and 9 becomes 5. Headers are matched in any case and in short or long form.
    struct Case {
        const char* set;
        int range;
        const char* shown;
    };
    for (const Case& c : {Case{":CHAN1:SCAL 1", 6, "1"}, Case{":chan1:scale 0.3", 4, "0.2"},
                          Case{":CHANnel1:SCALe 0.4", 5, "0.5"},
                          Case{":CHAN1:SCAL 0.006", 0, "0.01"}, Case{":CHAN1:SCAL 9", 8, "5"}}) {
        Send(c.set);
        EXPECT_EQ(vertical_->Range(0), c.range) << c.set;
        EXPECT_EQ(Send(":CHAN1:SCAL?"), std::string(c.shown) + "\n") << c.set;
        EXPECT_EQ(NextError(), "0,\"No error\"\n") << c.set;
    }
    Quiet();
    Send(":CHAN2:SCAL 2");
    // Channel 2 is index 1 in the instrument calls, and 2 V/div is range 7. Exactly one SetRange
    // call is expected.
    EXPECT_EQ(ops_.Only("SetRange"), (std::vector<std::string>{"SetRange(1,7)"}));
    // The instrument's positions for the new range reach the sliders, as after a click.
    EXPECT_EQ(vertical_->Controls(1).fine->Value(), ops_.fine[1]);
    // 2 V/div spread over 32 levels a division gives 2000 / 32 = 62.5 mV a pixel, the same 32 that
    // makes 0.1 V/div equal 3.125 mV a level.
    EXPECT_DOUBLE_EQ(readout_.MillivoltsPerPixel(1), 62.5);
    // With a 1:10 probe the same range reads ten times the volts.
    Send(":CHAN2:PROB 10");
    // Probe index 1 is 1:10 and index 2 is 1:100 (see the next test). The query reports the 2 V
    // range times 10, which is 20.
    EXPECT_EQ(vertical_->Probe(1), 1);
    EXPECT_EQ(Send(":CHAN2:SCAL?;PROB?"), "20;10\n");
}

TEST_F(ScopeCommandsTest, ChannelSwitchesFollowCouplingProbeDisplayAndPosition) {
    // Five settings on both channels go in one line; each unit uses an absolute header, so no unit
    // depends on the one before it.
    Send(":CHAN1:COUP DC;:CHAN1:DISP OFF;:CHAN2:COUP GND;:CHAN1:POS 200;:CHAN2:PROB 100");
    EXPECT_EQ(NextError(), "0,\"No error\"\n");
    EXPECT_EQ(vertical_->Controls(0).acdc->State(), 1);
    EXPECT_EQ(channels_->Channel(0).State(), 0);
    EXPECT_EQ(vertical_->Controls(1).ground->State(), 1);
    EXPECT_EQ(vertical_->Controls(0).fine->Value(), 200);
    EXPECT_EQ(vertical_->Probe(1), 2);
    EXPECT_EQ(Send(":CHAN1:COUP?;DISP?;POS?;:CHAN2:COUP?;PROB?"), "DC;0;200;GND;100\n");
    // Each instrument call only has to appear somewhere in ops_.calls; their order is not checked.
    for (const char* call : {"SetDC(0,1)", "SetGround(1,1)", "SetVert1(0,200)", "Set110(1,2)"}) {
        EXPECT_NE(std::find(ops_.calls.begin(), ops_.calls.end(), call), ops_.calls.end()) << call;
    }
    Send(":CHAN2:COUP AC");
    EXPECT_EQ(Send(":CHAN2:COUP?"), "AC\n");
    // Coupling takes one of three values, so choosing AC also clears the ground switch.
    EXPECT_EQ(vertical_->Controls(1).ground->State(), 0);
}

TEST_F(ScopeCommandsTest, RefusedCommandsQueueTheirErrorAndChangeNothing) {
    // A setting away from the defaults first, so that the snapshot taken next would show any
    // change a refused command made.
    Send(":CHAN1:SCAL 0.5;:TIM:SCAL 0.0001;:TRIG:SOUR CHAN1;:TRIG:MODE NORM");
    ASSERT_EQ(NextError(), "0,\"No error\"\n");
    Quiet();
    const std::string before =
        Send(":CHAN1:SCAL?;COUP?;PROB?;POS?;DISP?;:TIM:SCAL?;POS?;:TRIG:SOUR?;SLOP?;LEV?;MODE?;"
             ":ACQ:MODE?;:WAV:SOUR?;FORM?");
    struct Case {
        const char* command;
        int error;
    };
    // Each case is refused with the SCPI code shown. The cases cover values out of range, wrong
    // types, channel suffixes outside 1 and 2, unknown mnemonics, file names that leave the data
    // directory or are hidden, a non-PNG image name, a missing file, a missing or surplus
    // parameter, and a fractional position, which counts as out of range rather than as a type
    // error.
    const Case cases[] = {
        {":CHAN1:SCAL 100", kScpiDataOutOfRange},
        {":CHAN1:SCAL 0.001", kScpiDataOutOfRange},
        {":CHAN1:SCAL -1", kScpiDataOutOfRange},
        {":CHAN1:SCAL 1e308", kScpiDataOutOfRange},
        {":CHAN1:SCAL one", kScpiDataTypeError},
        {":CHAN3:SCAL 1", kScpiUndefinedHeader},
        {":CHAN0:COUP DC", kScpiUndefinedHeader},
        {":CHAN1:COUP XY", kScpiIllegalParameterValue},
        {":CHAN1:PROB 5", kScpiIllegalParameterValue},
        {":CHAN1:POS 256", kScpiDataOutOfRange},
        {":CHAN1:POS 1.5", kScpiDataOutOfRange},
        {":CHAN1:DISP MAYBE", kScpiIllegalParameterValue},
        {":TIM:SCAL 100", kScpiDataOutOfRange},
        {":TIM:SCAL 0", kScpiDataOutOfRange},
        {":TIM:POS 32001", kScpiDataOutOfRange},
        {":TRIG:SOUR CHAN3", kScpiIllegalParameterValue},
        {":TRIG:SLOP UP", kScpiIllegalParameterValue},
        {":TRIG:LEV 1000", kScpiDataOutOfRange},
        {":TRIG:MODE FAST", kScpiIllegalParameterValue},
        {":ACQ:MODE FAST", kScpiIllegalParameterValue},
        {":ACQ:WAIT? -1", kScpiDataOutOfRange},
        {":ACQ:WAIT? 1e9", kScpiDataOutOfRange},
        {":WAV:SOUR EXT", kScpiIllegalParameterValue},
        {":WAV:FORM WORD", kScpiIllegalParameterValue},
        {":SAVE:SET \"../escape.ini\"", kScpiIllegalParameterValue},
        {":SAVE:SET \"/tmp/x.ini\"", kScpiIllegalParameterValue},
        {":SAVE:SET \".hidden\"", kScpiIllegalParameterValue},
        {":SAVE:IMAG \"shot.jpg\"", kScpiIllegalParameterValue},
        {":LOAD:SET \"missing.ini\"", kScpiExecutionError},
        {":SAVE:WAV \"data\"", kScpiExecutionError}, // no files panel in this window
        {":TRIG:LEV", kScpiMissingParameter},
        {":RUN 1", kScpiParameterNotAllowed},
    };
    for (const Case& c : cases) {
        // A refused unit gives no reply, even when it is a query such as WAIT?.
        EXPECT_EQ(Send(c.command), "") << c.command;
        const std::string error = NextError();
        // Only the number before the first comma is compared; the error text is not checked.
        EXPECT_EQ(error.substr(0, error.find(',')), std::to_string(c.error)) << c.command;
    }
    // The streamed front() is evaluated only when the check fails, that is, when the list is not
    // empty.
    EXPECT_TRUE(log_.Calls().empty()) << log_.Calls().front();
    EXPECT_TRUE(ops_.calls.empty()) << ops_.calls.front();
    EXPECT_TRUE(window_.calls.empty()) << window_.calls.front();
    EXPECT_EQ(Send(":CHAN1:SCAL?;COUP?;PROB?;POS?;DISP?;:TIM:SCAL?;POS?;:TRIG:SOUR?;SLOP?;LEV?;"
                   "MODE?;:ACQ:MODE?;:WAV:SOUR?;FORM?"),
              before);
}

TEST_F(ScopeCommandsTest, TimeBaseSnapsToTheBarAndFollowsTheZoom) {
    // bar_ position is first checked after each scale command is sent, and again after the
    // switches to step 2 and to HT mode.
    sweep_->ToggleBSweep(); // B-sweep on at step 1: one sample per pixel
    sweep_->SetStep(1);
    ASSERT_EQ(display_->Zoom(), 1);
    struct Case {
        const char* set;
        int position;
        const char* shown;
    };
    // A value is snapped to a bar position. 4e-3 becomes 0.005 at position 3, and 6e-9, which is
    // faster than any step, is still accepted and settles on 1e-08 at position 20.
    for (const Case& c :
         {Case{":TIM:SCAL 0.001", 5, "0.001"}, Case{":TIM:SCAL 4e-3", 3, "0.005"},
          Case{":TIMebase:SCALe 1.1e-6", 14, "1e-06"}, Case{":TIM:SCAL 6e-9", 20, "1e-08"}}) {
        // Quiet runs before each case, so window_.calls holds only that command's single
        // MoveTimeBar.
        Quiet();
        Send(c.set);
        EXPECT_EQ(bar_->Position(), c.position) << c.set;
        EXPECT_EQ(window_.calls,
                  (std::vector<std::string>{"MoveTimeBar(" + std::to_string(c.position) + ")"}))
            << c.set;
        EXPECT_EQ(Send(":TIM:SCAL?"), std::string(c.shown) + "\n") << c.set;
    }
    // With the B-sweep at 1:2 the screen shows twice the time per division.
    sweep_->SetStep(2);
    Send(":TIM:SCAL 0.001");
    EXPECT_EQ(Send(":TIM:SCAL?"), "0.001\n");
    // At step 2 the same 0.001 s/div needs position 6 instead of 5.
    EXPECT_EQ(bar_->Position(), 6);
    // HT mode stops the bar at its real-time end.
    Send(":ACQ:MODE HT");
    EXPECT_EQ(trigger_->HtState(), 1);
    Send(":TIM:SCAL 1e-8");
    // In HT mode a scale the bar cannot reach is refused with -222, while 2e-6 below is accepted
    // and stops at kTimeBaseHtLimit.
    EXPECT_EQ(NextError().substr(0, 4), "-222");
    Send(":TIM:SCAL 2e-6");
    EXPECT_EQ(bar_->Position(), kTimeBaseHtLimit);
    EXPECT_EQ(Send(":ACQ:MODE?"), "HT\n");
    // Leaving HT with NORM frees the bar again. At position 20 the acquisition mode then reads
    // ETS.
    Send(":ACQ:MODE NORM;:TIM:SCAL 2e-8");
    EXPECT_EQ(bar_->Position(), 20);
    EXPECT_EQ(Send(":ACQ:MODE?"), "ETS\n");
    Send(":TIM:POS 1000");
    // TIM:POS moves the sweep's scroll position, not the time-base bar.
    EXPECT_EQ(sweep_->Scroll().Position(), 1000);
    EXPECT_EQ(Send(":TIM:POS?"), "1000\n");
}

TEST_F(ScopeCommandsTest, TriggerCommandsSetTheFirstConditionAndTheLevelMark) {
    Send(":TRIG:SOUR CHAN2;SLOP NEG;:CHAN2:SCAL 1;:TRIG:LEV 0.5;MODE SING");
    ASSERT_EQ(NextError(), "0,\"No error\"\n");
    // Source states are indexed 0 for CHAN1, 1 for CHAN2 and 2 for EXT. Slope state 0 is NEG and 1
    // is POS.
    EXPECT_EQ(trigger_->SourceState(kFirstCondition, 0), 0);
    EXPECT_EQ(trigger_->SourceState(kFirstCondition, 1), 1);
    EXPECT_EQ(trigger_->SlopeState(kFirstCondition, 1), 0);
    // 0.5 V at 1 V/div is 16 levels above the zero level 128: row 255 - 144.
    EXPECT_EQ(display_->LevelMark(1), 111);
    // SING is trigger mode 2, and the log must also show the matching SetTriggerMode(2).
    EXPECT_EQ(trigger_->ModeInForce(), 2);
    EXPECT_EQ(Send(":TRIG:SOUR?;SLOP?;LEV?;MODE?"), "CHAN2;NEG;0.5;SING\n");
    EXPECT_NE(std::find(log_.Calls().begin(), log_.Calls().end(), "SetTriggerMode(2)"),
              log_.Calls().end());
    Send(":TRIG:SOUR EXT;SLOP POS");
    EXPECT_EQ(trigger_->SlopeState(kFirstCondition, 2), 1);
    EXPECT_EQ(Send(":TRIG:SOUR?;SLOP?"), "EXT;POS\n");
    // With EXT as the source, a level is refused with -221 and gives no reply.
    EXPECT_EQ(Send(":TRIG:LEV 0"), "");
    EXPECT_EQ(NextError().substr(0, 4), "-221");
    // In the equivalent-time range single and manual do not exist: refused, mode kept.
    Send(":TRIG:MODE NORM");
    // The bar is moved directly rather than through a command, and the log is cleared afterwards,
    // so the only call left to check is the MAN attempt.
    bar_->MoveTo(18);
    Quiet();
    Send(":TRIG:MODE MAN");
    EXPECT_EQ(NextError().substr(0, 4), "-221");
    // Mode 1 (NORM) stays in force, and the empty log shows that nothing reached the instrument.
    EXPECT_EQ(trigger_->ModeInForce(), 1);
    EXPECT_TRUE(log_.Calls().empty());
}

TEST_F(ScopeCommandsTest, WaveformGivesTheRecordAsABlockOrVoltsWithItsScale) {
    // The bytes include 10 and ';' to show that the binary block carries raw bytes through
    // unchanged.
    window_.record[1] = {0, 128, 255, 10, '\n', ';'};
    sweep_->ToggleBSweep();
    sweep_->SetStep(1);
    Send(":CHAN2:SCAL 0.1;:TIM:SCAL 1e-3;:WAV:SOUR CHAN2");
    // The preamble starts with the record length 6 and includes the 0.003125 V per level (0.1
    // V/div over 32 levels) and the zero level 128.
    EXPECT_EQ(Send(":WAV:PRE?"), "6,2e-05,0,0.003125,0,128\n");
    // The definite-length block is "#1", then the count 6, then the six raw bytes and the line's
    // newline: 3 + 6 + 1 = 10 bytes.
    EXPECT_EQ(Send(":WAV:DATA?"), std::string("#16\0\x80\xff\x0a\x0a;\n", 10));
    Send(":WAV:FORM ASC");
    // Each ASCII value is (sample − 128) × 0.003125. For example, 255 gives 0.396875, both bytes
    // of value 10 give −0.36875, and ';' (59) gives −69 × 0.003125 = −0.215625.
    EXPECT_EQ(Send(":WAV:FORM?;DATA?"), "ASC;-0.4,0,0.396875,-0.36875,-0.36875,-0.215625\n");
    window_.record[0].assign(512, 7);
    Send(":WAV:SOUR CHAN1;FORM BYTE");
    const std::string block = Send(":WAV:DATA?");
    // A count of 512 has three digits, so the header is "#3" followed by 512.
    EXPECT_EQ(block.substr(0, 5), "#3512");
    // The block is 5 header bytes, then 512 data bytes, then the newline.
    EXPECT_EQ(block.size(), 5u + 512u + 1u);
    window_.roll = true;
    // In roll mode there is no record to send, so the query is refused with -221.
    EXPECT_EQ(Send(":WAV:DATA?"), "");
    EXPECT_EQ(NextError().substr(0, 4), "-221");
}

TEST_F(ScopeCommandsTest, WaitAnswersOneForANewRecordAndZeroAtItsTimeOut) {
    window_.records = 5;
    // The wait holds the whole line, including the COUN? after it, until a record beyond the 5
    // counted at the start arrives.
    EXPECT_EQ(Send(":ACQ:WAIT? 10;:ACQ:COUN?"), "");
    EXPECT_TRUE(session_.Waiting());
    // A Resume with no new record produces nothing. After the count reaches 6, both units answer
    // together as "1;6".
    session_.Resume(ControlSession::Clock::now());
    EXPECT_EQ(session_.TakeOutput(), "");
    window_.records = 6;
    session_.Resume(ControlSession::Clock::now());
    EXPECT_EQ(session_.TakeOutput(), "1;6\n");
    // A timeout of 0 is already expired, so the answer 0 comes at once.
    EXPECT_EQ(Send(":ACQ:WAIT? 0"), "0\n");
}

TEST_F(ScopeCommandsTest, RunStopAndSingleWorkTheHoldAndStartSwitches) {
    Send(":STOP");
    EXPECT_EQ(trigger_->HoldState(), 1);
    // STOP turns the hold switch on and reaches the trigger hooks, and the status then reads STOP.
    // RUN turns the hold off again.
    EXPECT_TRUE(hooks_.holdActive);
    EXPECT_EQ(Send(":TRIG:STAT?"), "STOP\n");
    Send(":RUN");
    EXPECT_EQ(trigger_->HoldState(), 0);
    EXPECT_EQ(Send(":TRIG:STAT?"), "RUN\n");
    Quiet();
    Send(":SINGle");
    EXPECT_EQ(trigger_->ModeInForce(), 2);
    // SINGle sets mode 2 and starts the single trigger exactly once; the status then reads WAIT.
    EXPECT_EQ(log_.Only("StartSingleTrigger"), (std::vector<std::string>{"StartSingleTrigger()"}));
    EXPECT_EQ(Send(":TRIG:STAT?"), "WAIT\n");
}

TEST_F(ScopeCommandsTest, SetupsAreSavedAndLoadedInTheDataDirectoryOnly) {
    // The setup is saved at 2 V/div and then changed to 0.01, so the load below can show that it
    // restores range 7.
    Send(":CHAN1:SCAL 2;:SAVE:SET \"bench.ini\";:CHAN1:SCAL 0.01");
    ASSERT_EQ(NextError(), "0,\"No error\"\n");
    struct stat info {};
    // A bare name is stored inside the data directory.
    ASSERT_EQ(stat((DataDirectory() + "/bench.ini").c_str(), &info), 0) << DataDirectory();
    Send(":LOAD:SET \"bench.ini\"");
    EXPECT_EQ(vertical_->Range(0), 7);
    // An upper-case .PNG extension is accepted (shot.jpg was refused before). *RST reaches the
    // window after the image is saved, so Reset is the last call and SaveImage the one before it.
    Send(":SAVE:IMAG \"shot.PNG\";*RST");
    EXPECT_EQ(window_.calls.back(), "Reset");
    const std::string saved = window_.calls[window_.calls.size() - 2];
    EXPECT_EQ(saved.find("SaveImage(" + DataDirectory()), 0u) << saved;
    // The last 10 characters cover "/shot.PNG)", showing the name is joined to the data directory
    // with a slash.
    EXPECT_EQ(saved.substr(saved.size() - 10), "/shot.PNG)") << saved;
}

// The automatic measurements of the last record: 9.9E37 for what the record does not allow,
// channel 1 when none is named, errors for a wrong channel.
TEST_F(ScopeCommandsTest, MeasureQueriesGiveTheRecordsValues) {
    EXPECT_EQ(Send(":MEAS:VPP?"), "9.9E37\n") << "no record yet";
    // 100 mV/div (3.125 mV a level) and a sine of 200 levels peak to peak, 200 samples a
    // period, on A; a flat line on B.
    Send(":CHAN1:SCAL 0.1;:CHAN2:SCAL 0.1");
    // The samples run from 28 to 228: 200 levels, which at 3.125 mV a level is 0.625 V peak to
    // peak and ±0.3125 V around 128.
    window_.record[0].resize(32000);
    for (size_t i = 0; i < window_.record[0].size(); ++i) {
        window_.record[0][i] = static_cast<uint8_t>(
            std::lround(128 + 100 * std::sin(2 * 3.14159265358979 * double(i) / 200)));
    }
    window_.record[1].assign(32000, 150);
    // One period is 200 samples times the seconds a sample at the bar's current position.
    const double period = 200 * ScaleOf(0, 0, bar_->Position()).secondsPerSample;
    const auto number = [this](const std::string& query) {
        return std::strtod(Send(query).c_str(), nullptr);
    };
    EXPECT_EQ(Send(":MEAS:VPP?"), "0.625\n");
    EXPECT_EQ(Send(":MEASure:VPP? CHANnel1"), "0.625\n");
    EXPECT_EQ(Send(":MEAS:VMAX? CHAN1;VMIN? CHAN1"), "0.3125;-0.3125\n");
    EXPECT_NEAR(number(":MEAS:VAV?"), 0, 1e-4);
    // A sine of amplitude 0.3125 V has an RMS of 0.3125 / √2 V.
    EXPECT_NEAR(number(":MEAS:VRMS?"), 0.625 / 2 / std::sqrt(2), 2e-4);
    EXPECT_NEAR(number(":MEAS:PER?"), period, period * 1e-4);
    EXPECT_NEAR(number(":MEAS:FREQ? CHAN1"), 1 / period, 1e-4 / period);
    EXPECT_NEAR(number(":MEAS:DUTY?"), 50, 0.1);
    EXPECT_NEAR(number(":MEAS:PWID?"), period / 2, period / 200);
    EXPECT_NEAR(number(":MEAS:NWID?"), period / 2, period / 200);
    // 0.2952 periods is asin(0.8)/π, the time a sine takes to go from −0.8 to +0.8 of its
    // amplitude.
    EXPECT_NEAR(number(":MEAS:RIS?"), 0.2952 * period, period / 200);
    EXPECT_NEAR(number(":MEAS:FALL?"), 0.2952 * period, period / 200);
    // 150 − 128 = 22 levels at 3.125 mV a level gives 0.06875 V.
    EXPECT_EQ(Send(":MEAS:VAV? CHAN2"), "0.06875\n");
    // A flat line has no period and no edges, so each of these reports 9.9E37 without queueing an
    // error.
    EXPECT_EQ(Send(":MEAS:FREQ? CHAN2;DUTY? CHAN2;RIS? CHAN2"), "9.9E37;9.9E37;9.9E37\n");
    EXPECT_EQ(NextError(), "0,\"No error\"\n");
    Send(":MEAS:VPP? CHAN3");
    // A channel outside 1 and 2 gives -224. Naming two channels gives -108.
    EXPECT_EQ(NextError().substr(0, 5), "-224,");
    Send(":MEAS:VPP? CHAN1,CHAN2");
    EXPECT_EQ(NextError().substr(0, 5), "-108,");
    // Roll mode streams samples to the recordings: there is no record to measure.
    window_.roll = true;
    EXPECT_EQ(Send(":MEAS:VPP?"), "");
    EXPECT_EQ(NextError().substr(0, 5), "-221,");
}

} // namespace
} // namespace k740
