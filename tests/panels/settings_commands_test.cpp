// The settings commands over the vertical panel and the channel switches: save and load round
// trip, the default file, a foreign file resetting every control, a file that cannot be written.
#include <sys/stat.h>

#include <fstream>

#include "panel_fixture.h"
#include "panels/channel_switches.h"
#include "panels/settings_commands.h"
#include "panels/vertical_panel.h"
#include "support/fake_display_host.h"

namespace k740 {
namespace {

// Builds a vertical panel and channel switches over the base fixture's ops, readout and broadcast.
// The SettingsCommands member gets that same broadcast, so its Save and Load act on both panels
// through it.
class SettingsCommandsTest : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        vertical = std::make_unique<VerticalPanel>(ops, readout, broadcast);
        // The two callables do nothing here: one ignores the byte it is given, and the other
        // always answers false.
        channels = std::make_unique<ChannelSwitches>(
            ChannelSwitches::Links{display, readout, [](std::uint8_t) {}, [] { return false; }},
            broadcast);
    }
    void TearDown() override {
        // The panels are destroyed in reverse order of creation and before the base fixture's
        // tear-down, so neither outlives the ops, readout and broadcast it was built over.
        channels.reset();
        vertical.reset();
        PanelTest::TearDown();
    }
    // A set-up far from the defaults.
    void Change() {
        vertical->Controls(0).probe->SetPosition(2);
        vertical->Controls(1).acdc->SetState(1);
        // Two presses of channel 0's plus control take its range from 0 to 2. ExpectChanged reads
        // this back through Range(0), and a save writes it as Range_A=2.
        vertical->Controls(0).plus->Toggle();
        vertical->Controls(0).plus->Toggle();
        vertical->Controls(1).coarse->SetValue(33);
        vertical->Controls(1).shield->SetState(1);
        // Channel 0's auto switch also shows up as the auto flag of its coarse control, which
        // ExpectChanged checks.
        vertical->Controls(0).autoVertical->SetState(1);
        vertical->Controls(1).autoVertical->SetState(1);
        channels->Channel(1).SetState(1);
        channels->LineMode().SetState(1);
    }
    void ExpectChanged() {
        EXPECT_EQ(vertical->Probe(0), 2);
        EXPECT_EQ(vertical->Controls(1).acdc->State(), 1);
        EXPECT_EQ(vertical->Range(0), 2);
        EXPECT_EQ(vertical->Controls(1).coarse->Value(), 33);
        EXPECT_EQ(vertical->Controls(1).shield->State(), 1);
        EXPECT_EQ(vertical->Controls(0).autoVertical->State(), 1);
        EXPECT_TRUE(vertical->Controls(0).coarse->AutoFlag());
        EXPECT_EQ(channels->Channel(1).State(), 1);
        EXPECT_EQ(channels->LineMode().State(), 1);
    }
    // Every switch and position is expected at 0 and the coarse value at 127.
    void ExpectDefaults() {
        EXPECT_EQ(vertical->Probe(0), 0);
        EXPECT_EQ(vertical->Controls(1).acdc->State(), 0);
        EXPECT_EQ(vertical->Range(0), 0);
        EXPECT_EQ(vertical->Controls(1).coarse->Value(), 127);
        EXPECT_EQ(vertical->Controls(1).shield->State(), 0);
        EXPECT_EQ(vertical->Controls(0).autoVertical->State(), 0);
        EXPECT_EQ(channels->Channel(1).State(), 0);
        EXPECT_EQ(channels->LineMode().State(), 0);
    }

    // host and colours must be declared before display, whose initializer uses both. repaints
    // likewise comes before commands, whose callback counts into it.
    test::FakeDisplayHost host;
    DisplayColours colours{};
    TDisplay display{host.Links(), colours, DisplayPositions{}};
    std::unique_ptr<VerticalPanel> vertical;
    std::unique_ptr<ChannelSwitches> channels;
    int repaints = 0;
    SettingsCommands commands{broadcast, [this] { ++repaints; }};
};

TEST_F(SettingsCommandsTest, SaveAndLoadRestoreEveryControlAndKeepTheCurrentFile) {
    Change();
    const std::string file = PathOf("bench.ini");
    // An empty string from Save means success. A failure returns a message, as the last test
    // shows.
    EXPECT_EQ(commands.Save(file), "");
    EXPECT_EQ(ProfileFileName(), "SCOPE.INI") << "the name is swapped back";
    // empty.ini is never stored, so the load finds no keys and each control takes its default.
    commands.Load(PathOf("empty.ini"));
    ExpectDefaults();
    commands.Load(file);
    ExpectChanged();
    // One repaint comes from the save and one from each of the two loads.
    EXPECT_EQ(repaints, 3);
    EXPECT_EQ(ProfileFileName(), "SCOPE.INI");
}

TEST_F(SettingsCommandsTest, LoadDefaultReadsScopeIni) {
    Key("Vertical", "Range_A", "4");
    Key("Cursor", "Channel_B", "On");
    // Key writes into the default file, and LoadDefault reads it without being given a path.
    // Range_A 4 sets channel 0's range, and Channel_B On sets the second channel switch.
    commands.LoadDefault();
    EXPECT_EQ(vertical->Range(0), 4);
    EXPECT_EQ(channels->Channel(1).State(), 1);
}

TEST_F(SettingsCommandsTest, AFileThatIsNoSettingsFileResetsEveryControl) {
    Change();
    const std::string foreign = PathOf("picture.png");
    // The file is a picture header, then 5000 bytes of (i * 7919) % 256, then lines that only look
    // like settings: an unclosed section header, a key with no value, a value with no key and a
    // lone bracket.
    std::string bytes = "\x89PNG\r\n\x1a\n";
    for (int i = 0; i < 5000; ++i) {
        bytes += static_cast<char>((i * 7919) % 256);
    }
    bytes += "\n[Vertical\nRange_A=\n=On\n[";
    Store("picture.png", bytes);
    commands.Load(foreign);
    // Nothing in the file is taken as a setting, so every control goes back to its default rather
    // than keeping what Change set.
    ExpectDefaults();
    EXPECT_EQ(Load("picture.png"), bytes) << "a load writes nothing";
}

TEST_F(SettingsCommandsTest, AFileThatCannotBeWrittenIsReportedAndLeftWhole) {
    Change();
    const std::string file = PathOf("kept.ini");
    Store("kept.ini", "[Vertical]\nRange_A=7\n");
    if (geteuid() != 0) {
        // Root may write into a read-only directory.
        const std::string locked = PathOf("locked");
        // Mode 0500 lets the owner read and enter the directory but not create files in it.
        ASSERT_EQ(mkdir(locked.c_str(), 0500), 0);
        const std::string failure = commands.Save(locked + "/new.ini");
        EXPECT_NE(failure.find("Permission denied"), std::string::npos) << failure;
    }
    // The message carries both the system's error text and the path that failed.
    const std::string missing = commands.Save(PathOf("no-such-dir/x.ini"));
    EXPECT_NE(missing.find("No such file or directory"), std::string::npos) << missing;
    EXPECT_NE(missing.find("no-such-dir/x.ini"), std::string::npos) << "names the file";
    // Neither failed save touched the existing file.
    EXPECT_EQ(Load("kept.ini"), "[Vertical]\nRange_A=7\n");
    EXPECT_EQ(commands.Save(file), "");
    EXPECT_NE(Load("kept.ini").find("Range_A=2"), std::string::npos);
    // A successful save must leave no file with the .saving suffix beside its target.
    std::ifstream leftover(file + ".saving");
    EXPECT_FALSE(leftover.good()) << "no copy is left behind";
}

} // namespace
} // namespace k740
