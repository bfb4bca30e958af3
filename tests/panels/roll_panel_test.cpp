// The roll controls over the panels: the mode switch entering and leaving roll mode, the chart
// drawn into the display's picture as the display is set up, and a recording fed by blocks and by
// the panels' event records read back through the viewer's data source.
#include "display/tdisplay.h"
#include "files/roll_format.h"
#include "panels/roll_panel.h"
#include "platform/message_hook.h"
#include "recording_contents.h"
#include "settings/colour_table.h"
#include "support/fake_display_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace k740 {
namespace {

namespace fs = std::filesystem;

// The display's colours are the colour table's, as in the main window.
DisplayColours TableColours() {
    DisplayColours colours{};
    std::copy(ColourTable().begin(), ColourTable().end(), colours.begin());
    return colours;
}

class RollPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* base = std::getenv("K740_TEST_TMP");
        dir_ = fs::path(base ? base : fs::temp_directory_path().string()) /
               ("roll-panel-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        directory_ = dir_.string() + "/";
        SetMessageHook(
            [this](const std::string&, const std::string&, MessageIcon) { ++messages_; });
    }
    void TearDown() override {
        SetMessageHook({});
        fs::remove_all(dir_);
    }

    RollPanelLinks Links() {
        RollPanelLinks links;
        links.timeBase = [this] { return timeBase_; };
        links.moveTimeBase = [this](int p) {
            timeBase_ = p;
            calls_.push_back("move " + std::to_string(p));
        };
        links.setTimeBaseRollRange = [this](bool roll) {
            calls_.push_back(roll ? "bar roll" : "bar normal");
        };
        links.reapplyTimeBase = [this] { calls_.push_back("reapply"); };
        links.range = [this](int channel) { return range_[channel]; };
        links.channelOn = [this](int channel) { return channelOn_[channel]; };
        links.htOn = [this] { return ht_; };
        links.switchHtOff = [this] {
            ht_ = false;
            calls_.push_back("ht off");
        };
        links.switchHoldOff = [this] { calls_.push_back("hold off"); };
        links.setHardwareMode = [this](int m) { calls_.push_back("mode " + std::to_string(m)); };
        links.showRollRate = [this](int spp) { rate_ = spp; };
        links.showRollControls = [this](bool roll) {
            calls_.push_back(roll ? "controls roll" : "controls normal");
        };
        links.setRollModeActive = [this](bool on) { active_ = on; };
        links.enableViewRecording = [this](bool on) {
            calls_.push_back(on ? "136 on" : "136 off");
        };
        return links;
    }

    Rgb Colour(ColourSlot slot) const { return ColourTable()[Index(slot)]; }

    fs::path dir_;
    std::string directory_;
    test::FakeDisplayHost displayHost_;
    // The display keeps a reference to its colours.
    DisplayColours colours_ = TableColours();
    TDisplay display_{displayHost_.Links(), colours_, DisplayPositions{}};
    std::vector<std::string> calls_;
    int timeBase_ = 12;
    int range_[2] = {3, 5};
    bool channelOn_[2] = {true, true};
    bool ht_ = false;
    bool active_ = false;
    int rate_ = 0;
    int messages_ = 0;
    RollPanel panel_{display_, Links(), directory_};
};

TEST_F(RollPanelTest, ModeSwitchEntersAndLeavesRollMode) {
    ht_ = true;
    panel_.ModeSwitch().Toggle();
    EXPECT_EQ(panel_.ModeSwitch().State(), 1);
    EXPECT_TRUE(active_);
    EXPECT_TRUE(panel_.Mode().Active());
    EXPECT_EQ(panel_.ModeCaption(), " R");
    const std::vector<std::string> entering = {"ht off",        "mode 2", "bar roll", "hold off",
                                               "controls roll", "136 on", "reapply"};
    EXPECT_EQ(calls_, entering);

    calls_.clear();
    // The HT switch turned on in roll mode brings the switch to 0 as a click would.
    ht_ = true;
    panel_.ModeSwitch().SetState(0);
    EXPECT_FALSE(active_);
    EXPECT_EQ(panel_.ModeCaption(), " N");
    const std::vector<std::string> leaving = {"mode 1", "bar normal", "controls normal", "136 off",
                                              "reapply"};
    EXPECT_EQ(calls_, leaving);
}

TEST_F(RollPanelTest, SpeedFollowsTheTimeBase) {
    timeBase_ = 10;
    panel_.SpeedMoved(0);
    EXPECT_EQ(rate_, 2000);
    timeBase_ = 11; // (21 - 11) mod 3 = 1: the 1, 2, 5, 10, 25 series, entry 12
    panel_.FollowTimeBase();
    EXPECT_EQ(rate_, 5000);
    panel_.SpeedMoved(14);
    EXPECT_EQ(timeBase_, 14) << "a speed above the time base moves the bar";
    EXPECT_EQ(rate_, 1);
}

TEST_F(RollPanelTest, TimeBaseBelowTheSpeedBringsTheSpeedDown) {
    timeBase_ = 14;
    panel_.SpeedMoved(14);
    calls_.clear();
    // The user moved the bar down to 9: the speed follows and the bar stays where it was put.
    timeBase_ = 9;
    panel_.FollowTimeBase();
    EXPECT_EQ(panel_.Speed(), 9);
    EXPECT_EQ(timeBase_, 9);
    EXPECT_TRUE(calls_.empty()) << calls_.front();
    EXPECT_EQ(rate_, 1);
    // Up again: the speed stays, the rate grows with the time base ((21 - 11) mod 3 = 1: entry 3
    // of the 1, 2, 5 series).
    timeBase_ = 11;
    panel_.FollowTimeBase();
    EXPECT_EQ(panel_.Speed(), 9);
    EXPECT_EQ(rate_, 5);
}

TEST_F(RollPanelTest, ChartIsDrawnAsTheDisplayIsSetUp) {
    panel_.SpeedMoved(12); // one sample per column
    panel_.ModeSwitch().Toggle();
    channelOn_[1] = false;
    display_.ShowLevelMark(0, true);
    display_.MoveLevelMark(0, 100);
    const std::vector<uint8_t> a(10, 200), b(10, 40);
    panel_.Sink(a.data(), b.data(), 10, false);
    const Raster& picture = display_.Picture();
    EXPECT_EQ(picture.PixelAt(499, 255 - 200), Colour(ColourSlot::TraceA));
    EXPECT_EQ(picture.PixelAt(490, 255 - 200), Colour(ColourSlot::TraceA));
    EXPECT_NE(picture.PixelAt(499, 255 - 40), Colour(ColourSlot::TraceB)) << "B is switched off";
    // The marker stays a plain bar at the left edge while the chart scrolls under it.
    panel_.Sink(a.data(), b.data(), 10, false);
    for (int x = 0; x <= 6; ++x) {
        EXPECT_EQ(picture.PixelAt(x, 100), Colour(ColourSlot::TraceA)) << x;
    }
    panel_.Sink(a.data(), b.data(), 10, true);
    EXPECT_NE(picture.PixelAt(499, 10), picture.PixelAt(498, 10))
        << "a lost block draws a gap line";
}

TEST_F(RollPanelTest, ColumnSpanningBlocksKeepsTheirPeak) {
    timeBase_ = 12;
    panel_.SpeedMoved(10); // five samples per column
    panel_.ModeSwitch().Toggle();
    channelOn_[1] = false;
    const Rgb traceA = Colour(ColourSlot::TraceA);
    const struct {
        int peakMode;
        std::vector<uint8_t> first, second; // one column: 3 samples, then 2
        int value, lastBlockValue;
    } cases[] = {
        {0, {10, 250, 10}, {10, 10}, 250, 10},
        {2, {200, 5, 200}, {200, 200}, 5, 200},
        {1, {0, 0, 250}, {0, 0}, 50, 0},
    };
    for (const auto& c : cases) {
        display_.SetPeakMode(c.peakMode);
        // The step hands the blocks over one by one; the panel looks at the peak mode each time.
        panel_.Sink(c.first.data(), c.first.data(), 3, false);
        panel_.Sink(c.second.data(), c.second.data(), 2, false);
        const Raster& picture = display_.Picture();
        EXPECT_EQ(picture.PixelAt(499, 255 - c.value), traceA) << "mode " << c.peakMode;
        EXPECT_NE(picture.PixelAt(499, 255 - c.lastBlockValue), traceA) << "mode " << c.peakMode;
    }
}

std::string Repeat(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

TEST_F(RollPanelTest, RecordingNameKeepsFourteenWholeCharacters) {
    const std::string euro = "\xE2\x82\xAC";
    const std::pair<std::string, std::string> cases[] = {
        {"short", "short"},
        {"exactly14chars", "exactly14chars"},
        {"fifteen chars!!", "fifteen chars!"},
        {"Gr\xC3\xBC\xC3\x9F"
         "e M\xC3\xBCller 2026",
         "Gr\xC3\xBC\xC3\x9F"
         "e M\xC3\xBCller 2"},
        {Repeat(euro, 15), Repeat(euro, 14)},
    };
    for (const auto& [typed, kept] : cases) {
        panel_.SetRecordingName(typed);
        EXPECT_EQ(panel_.Name(), kept) << typed;
    }
}

TEST_F(RollPanelTest, RecordingTakesBlocksAndThePanelsEventRecords) {
    panel_.SetRecordingName("a recording name longer than fourteen");
    EXPECT_EQ(panel_.Name(), "a recording na");
    panel_.SetRecording(true);
    panel_.ModeSwitch().Toggle();
    std::vector<uint8_t> a(300), b(300);
    for (size_t i = 0; i < a.size(); ++i) {
        a[i] = static_cast<uint8_t>(i);
        b[i] = static_cast<uint8_t>(255 - i);
    }
    panel_.Sink(a.data(), b.data(), 300, false);
    // As the vertical panel and the time-base bar report their changes.
    RollEvents& events = panel_.Events();
    events.Append(1, RollMarkRange, 7);
    events.Append(0, RollMarkNone, 0);
    events.Append(0, RollMarkTimeBase, 13);
    events.Append(1, RollMarkTimeBase, 13);
    events.Append(2, RollMarkRange, 1); // no such channel
    events.Append(0, 9, 1);             // no such record
    panel_.Sink(a.data(), b.data(), 300, false);
    panel_.ModeSwitch().Toggle();
    // Out of roll mode nothing is open: records go nowhere.
    events.Append(0, RollMarkPosition, 5);

    const std::string base = "a recording na";
    std::vector<uint8_t> wantA(a), wantB(b);
    wantA.insert(wantA.end(), a.begin(), a.end());
    wantB.insert(wantB.end(), b.begin(), b.end());
    EXPECT_EQ(SamplesIn(directory_ + base + ".dta"), wantA);
    EXPECT_EQ(SamplesIn(directory_ + base + ".dtb"), wantB);
    struct Want {
        uint16_t type;
        uint32_t value;
    };
    const std::vector<std::pair<std::string, std::vector<Want>>> files = {
        {".dta",
         {{RollMarkRange, 3},
          {RollMarkTimeBase, 12},
          {RollMarkTimeBase, 12},
          {RollMarkNone, 0},
          {RollMarkTimeBase, 13}}},
        {".dtb",
         {{RollMarkRange, 5},
          {RollMarkTimeBase, 12},
          {RollMarkTimeBase, 12},
          {RollMarkRange, 7},
          {RollMarkTimeBase, 13}}},
    };
    for (const auto& [extension, want] : files) {
        const auto records = RecordsIn(directory_ + base + extension);
        ASSERT_EQ(records.size(), want.size()) << extension;
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(records[i].type, want[i].type) << extension << " record " << i;
            EXPECT_EQ(records[i].value, want[i].value) << extension << " record " << i;
        }
    }
    EXPECT_EQ(messages_, 0);
}

} // namespace
} // namespace k740
