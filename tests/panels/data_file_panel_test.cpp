// The data file panel: number buttons, browse results, saving with the next number, loading
// into the display, and the automatic save's conditions.
#include "../settings/settings_fixture.h"
#include "files/data_directory.h"
#include "files/waveform_file.h"
#include "panels/data_file_panel.h"
#include "platform/message_hook.h"

#include <filesystem>
#include <vector>

namespace k740 {
namespace {

// The host answers with fixed values (B sweep 0, step 2, two blocks to read) and records each
// apply, show, hide and repaint call as a string in order, so a test can compare the whole load
// sequence.
struct FakeHost : DataFilePanelHost {
    bool ChannelShown(int channel) const override { return shown[channel]; }
    int Range(int channel) const override { return range[channel]; }
    int TimeBasePosition() const override { return timeBase; }
    int BSweepState() const override { return 0; }
    int SweepStep() const override { return 2; }
    const uint8_t* LastData(int channel) const override { return data[channel].data(); }
    int BlocksToRead() override { return 2; }
    bool RollModeActive() const override { return roll; }
    int TriggerMode() const override { return triggerMode; }
    void ApplyTimeBase(int position) override {
        calls.push_back("timebase " + std::to_string(position));
    }
    void ApplyBSweep(int state, int step) override {
        calls.push_back("sweep " + std::to_string(state) + " " + std::to_string(step));
    }
    void ApplyRange(int channel, int r) override {
        calls.push_back("range " + std::to_string(channel) + " " + std::to_string(r));
    }
    void ShowLoadedTrace(int channel, const uint8_t* samples) override {
        calls.push_back("show " + std::to_string(channel));
        // Keeping sample 5 of the shown trace tells which channel's data arrived, since each
        // channel's buffer is filled with its own byte.
        shownSample[channel] = samples[5];
    }
    void HideLoadedTrace(int channel) override {
        calls.push_back("hide " + std::to_string(channel));
    }
    void Repaint() override { calls.push_back("repaint"); }

    bool shown[2] = {true, true};
    int range[2] = {2, 7};
    int timeBase = 12;
    bool roll = false;
    int triggerMode = 0;
    // 32768 bytes per channel filled with 0x11 for A and 0x22 for B.
    std::vector<uint8_t> data[2] = {std::vector<uint8_t>(32768, 0x11),
                                    std::vector<uint8_t>(32768, 0x22)};
    std::vector<std::string> calls;
    int shownSample[2] = {-1, -1};
};

class DataFilePanelTest : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        SettingsDirectory();
        InitDataDirectory();
        // The hook records only the icon of each message, so the tests count and classify reports
        // without any dialog.
        SetMessageHook([this](const std::string&, const std::string&, MessageIcon icon) {
            icons_.push_back(icon);
        });
    }
    void TearDown() override {
        // The hook is cleared before the base teardown removes the settings.
        SetMessageHook({});
        SettingsTest::TearDown();
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(PathOf(name)); }

    FakeHost host_;
    DataFilePanel panel_{host_};
    std::vector<MessageIcon> icons_;
};

// Numbers are three digits, zero-padded. 999 plus 1 wraps to 000 but 000 minus 1 stays at 000;
// text with no leading digits counts as 0, so "abc" gives 001 or 000; "12x" reads as 12 and gives
// 013; "1234" gives 124, so only its first three characters count; and "-5" plus 1 gives 000.
TEST(FileNumber, StepsWrapAndCountFromZeroOnText) {
    const struct {
        const char* text;
        int delta;
        const char* result;
    } cases[] = {
        {"001", 1, "002"},  {"998", 1, "999"},  {"999", 1, "000"},  {"000", -1, "000"},
        {"010", -1, "009"}, {"7", 1, "008"},    {"abc", -1, "000"}, {"abc", 1, "001"},
        {"", 1, "001"},     {"1234", 1, "124"}, {"-5", 1, "000"},   {"12x", 1, "013"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StepFileNumber(c.text, c.delta), c.result) << c.text << " " << c.delta;
    }
}

// The file is written under the number in the field, 999, before the field wraps to 000. The
// load's found value is 3 with both channels shown here, and 2 with only B in the test below; each
// channel holds 2 blocks of 512 samples, 1024 in all.
TEST_F(DataFilePanelTest, SaveAt999StoresThatNumberAndWrapsTheField) {
    panel_.Fields().saveName = "run";
    panel_.Fields().saveNumber = "999";
    ASSERT_TRUE(panel_.Save());
    EXPECT_TRUE(Exists("run.999"));
    EXPECT_EQ(panel_.Fields().saveNumber, "000");
    const WaveformLoad load = LoadWaveformFile(PathOf("run.999"));
    EXPECT_EQ(load.found, 3);
    EXPECT_EQ(load.length[0], 1024) << "BlocksToRead x 512";
    EXPECT_EQ(load.samples[1][1023], 0x22);
    EXPECT_EQ(load.timeBase, 12);
}

TEST_F(DataFilePanelTest, ANewSessionSavesAfterTheFilesOfAnEarlierOne) {
    // Existing files of the save name, and the number the session starts saving at.
    const struct {
        std::vector<const char*> files;
        const char* number;
    } cases[] = {
        {{}, "001"},           {{"data.001", "data.002"}, "003"},
        {{"data.000"}, "001"}, {{"data.003", "data.017", "other.400"}, "018"},
        {{"data.999"}, "001"},
    };
    for (const auto& c : cases) {
        // Removes the files of both prefixes left by earlier cases, so each case sees only its
        // own.
        for (const auto& entry : std::filesystem::directory_iterator(DataDirectory())) {
            if (entry.path().filename().string().rfind("data.", 0) == 0 ||
                entry.path().filename().string().rfind("other.", 0) == 0) {
                std::filesystem::remove(entry.path());
            }
        }
        for (const char* file : c.files) {
            Store(file, "x");
        }
        // A fresh panel stands for a new session; ContinueAfterSavedFiles sets its save number
        // from the files already in the directory.
        DataFilePanel panel{host_};
        panel.ContinueAfterSavedFiles();
        EXPECT_EQ(panel.Fields().saveNumber, c.number) << c.files.size();
        ASSERT_TRUE(panel.Save());
        // Saving at the chosen number must not touch any file already present.
        for (const char* file : c.files) {
            EXPECT_EQ(Load(file), "x") << file << " was overwritten";
        }
    }
}

// B's range is changed to 0 before loading so the "range 1 7" call shows the file's range being
// applied. The order is time base, sweep, then each of the four channels in turn (A hidden, B
// given its range and shown, C and D hidden) and a single repaint at the end.
TEST_F(DataFilePanelTest, FileWithOnlyChannelBLoadsBAndHidesA) {
    host_.shown[0] = false;
    panel_.Fields().saveName = panel_.Fields().loadName = "b";
    panel_.Fields().loadNumber = "001";
    ASSERT_TRUE(panel_.Save());
    host_.range[1] = 0;
    EXPECT_EQ(panel_.Load(), 2);
    const std::vector<std::string> expected = {"timebase 12", "sweep 0 2", "hide 0", "range 1 7",
                                               "show 1",      "hide 2",    "hide 3", "repaint"};
    EXPECT_EQ(host_.calls, expected);
    EXPECT_EQ(host_.shownSample[1], 0x22);
    EXPECT_TRUE(icons_.empty());
}

TEST_F(DataFilePanelTest, NothingFoundIsReportedAndChangesNothing) {
    // A file whose only channel has a negative length and a file that does not exist both load as
    // 0, each gives one error message, and the host receives no call.
    Store("junk.004", "[Channel_A]\nLenght=-1\n\n--- begin ---\n");
    panel_.Fields().loadName = "junk";
    panel_.Fields().loadNumber = "004";
    EXPECT_EQ(panel_.Load(), 0);
    panel_.Fields().loadName = "missing";
    EXPECT_EQ(panel_.Load(), 0);
    EXPECT_TRUE(host_.calls.empty());
    EXPECT_EQ(icons_, (std::vector<MessageIcon>{MessageIcon::Error, MessageIcon::Error}));
}

TEST_F(DataFilePanelTest, FailedSaveIsReported) {
    // The browsed path lies in a directory that does not exist, so the save fails with one
    // message, yet the save number still moves on from 005 to 006.
    panel_.BrowsedForSave(root_ + "/gone/x.005");
    EXPECT_FALSE(panel_.Save());
    ASSERT_EQ(icons_.size(), 1u);
    EXPECT_EQ(panel_.Fields().saveNumber, "006");
}

TEST_F(DataFilePanelTest, BrowsingSplitsThePathIntoDirectoryNameAndNumber) {
    // The path is split at its last slash into the data directory, kept with its trailing slash,
    // and at the last dot into name and number; the non-ASCII bytes of the name pass through
    // unchanged.
    panel_.BrowsedForLoad("/some/where/my w\xC3\xA4ve.017");
    EXPECT_EQ(DataDirectory(), "/some/where/");
    EXPECT_EQ(panel_.Fields().loadName, "my w\xC3\xA4ve");
    EXPECT_EQ(panel_.Fields().loadNumber, "017");
    // A name without a dot leaves the number empty, and the save file name still ends in a dot.
    panel_.BrowsedForSave("/other/plain");
    EXPECT_EQ(DataDirectory(), "/other/");
    EXPECT_EQ(panel_.Fields().saveName, "plain");
    EXPECT_EQ(panel_.Fields().saveNumber, "");
    EXPECT_EQ(panel_.SaveFileName(), "/other/plain.");
}

// Tick by tick: with the box unticked nothing is saved, trigger mode 1 saves nothing, roll mode
// saves nothing; then each of the two ticks in mode 0 outside roll mode saves one file, 001 then
// 002, and leaves the field at 003.
TEST_F(DataFilePanelTest, AutoSaveOnlyWhenTickedOutsideRollModeInTriggerMode0) {
    panel_.Fields().saveName = "auto";
    panel_.Fields().saveNumber = "001";
    panel_.TimerTick();
    panel_.Fields().autoSave = true;
    host_.triggerMode = 1;
    panel_.TimerTick();
    host_.triggerMode = 0;
    host_.roll = true;
    panel_.TimerTick();
    EXPECT_FALSE(Exists("auto.001"));
    host_.roll = false;
    panel_.TimerTick();
    panel_.TimerTick();
    EXPECT_TRUE(Exists("auto.001"));
    EXPECT_TRUE(Exists("auto.002"));
    EXPECT_EQ(panel_.Fields().saveNumber, "003");
}

// Each new record is saved with the box ticked outside roll mode in single (2) and manual (3)
// trigger mode; auto mode (0) saves by the timer, normal mode (1) not at all.
TEST_F(DataFilePanelTest, EachRecordIsSavedOnlyInSingleAndManualTriggerMode) {
    // The cases cross each condition in turn: the saving modes 2 and 3, the non-saving modes 0 and
    // 1, the box unticked, and roll mode in each saving mode.
    const struct {
        bool autoSave;
        bool roll;
        int mode;
        bool saves;
    } cases[] = {{true, false, 2, true},   {true, false, 3, true},  {true, false, 0, false},
                 {true, false, 1, false},  {false, false, 2, false}, {true, true, 2, false},
                 {true, true, 3, false}};
    for (const auto& c : cases) {
        panel_.Fields().autoSave = c.autoSave;
        host_.roll = c.roll;
        host_.triggerMode = c.mode;
        EXPECT_EQ(panel_.SavesEachRecord(), c.saves)
            << "auto " << c.autoSave << " roll " << c.roll << " mode " << c.mode;
    }
}

} // namespace
} // namespace k740
