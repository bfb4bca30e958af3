// The key inventory: defaults of a fresh installation, encodings, range fallbacks and the exact
// key names each writer uses.
#include "platform/profile.h"
#include "settings/settings_keys.h"
#include "settings_fixture.h"

#include <functional>
#include <vector>

namespace k740 {
namespace {

// Each entry pairs a label with a read call and its expected value, so a failure in the loop names
// the setting.
struct Reader {
    const char* name;
    std::function<int()> read;
    int expected;
};

TEST_F(SettingsTest, FreshInstallationReadsTheDefaults) {
    // No SCOPE.INI exists at this point, so every value is the built-in default. The non-zero
    // defaults are the positions and trigger levels at 127, time base 14, roll mode 10, and the
    // cursors at 20, 235, 20, 380 and 127.
    const std::vector<Reader> readers = {
        {"probe A", [] { return ReadSetting(key::ProbeRatio, 0); }, 0},
        {"probe B", [] { return ReadSetting(key::ProbeRatio, 1); }, 0},
        {"ACDC D", [] { return ReadSetting(key::AcDc, 3); }, 0},
        {"vertical A 1", [] { return ReadSetting(key::VerticalPosition1, 0); }, 127},
        {"vertical B 2", [] { return ReadSetting(key::VerticalPosition2, 1); }, 127},
        {"range C", [] { return ReadSetting(key::Range, 2); }, 0},
        {"shield A", [] { return ReadSetting(key::Shield, 0); }, 0},
        {"shielding", [] { return ReadSetting(key::Shielding); }, 0},
        {"auto vertical", [] { return ReadSetting(key::AutoVertical); }, 0},
        {"time base", [] { return ReadSetting(key::TimeBase); }, 14},
        {"roll mode", [] { return ReadSetting(key::RollMode); }, 10},
        {"SHP", [] { return ReadSetting(key::Shp); }, 3},
        {"sweep step", [] { return ReadSetting(key::SweepStep); }, 1},
        {"B sweep", [] { return ReadSetting(key::BSweep); }, 0},
        {"peak", [] { return ReadSetting(key::Peak); }, 0},
        {"trigger E", [] { return ReadSetting(key::TriggerSource, 4); }, 0},
        {"trigger B sec", [] { return ReadSetting(key::TriggerSourceSecond, 1); }, 0},
        {"logic A", [] { return ReadSetting(key::TriggerLogic, 0); }, 0},
        {"logic E sec", [] { return ReadSetting(key::TriggerLogicSecond, 4); }, 0},
        {"HT mode", [] { return ReadSetting(key::HtMode); }, 0},
        {"HT length", [] { return ReadSetting(key::HtLength); }, 1},
        {"filter", [] { return ReadSetting(key::Filter); }, 0},
        {"filter const", [] { return ReadSetting(key::FilterConst); }, 3},
        {"counter", [] { return ReadSetting(key::Counter); }, 0},
        {"counter const", [] { return ReadSetting(key::CounterConst); }, 1},
        {"time", [] { return ReadSetting(key::Time); }, 1},
        {"filter time", [] { return ReadSetting(key::FilterTime); }, 1},
        {"trigger mode", [] { return ReadSetting(key::TriggerMode); }, 0},
        {"trigger level 0", [] { return ReadSetting(key::TriggerLevel, 0); }, 127},
        {"trigger level 3", [] { return ReadSetting(key::TriggerLevel, 3); }, 127},
        {"cursor grid", [] { return ReadSetting(key::Grid); }, 0},
        {"channel shown A", [] { return ReadSetting(key::ChannelShown, 0); }, 0},
        {"cursor 0", [] { return ReadSetting(key::CursorPosition[0]); }, 20},
        {"cursor 1", [] { return ReadSetting(key::CursorPosition[1]); }, 235},
        {"cursor 2", [] { return ReadSetting(key::CursorPosition[2]); }, 20},
        {"cursor 3", [] { return ReadSetting(key::CursorPosition[3]); }, 380},
        {"cursor 4", [] { return ReadSetting(key::CursorPosition[4]); }, 127},
        {"line mode", [] { return ReadSetting(key::LineMode); }, 0},
        {"Bn mode", [] { return ReadSetting(key::BnMode); }, 0},
        {"help", [] { return ReadSetting(key::TipixHelp); }, 0},
        {"data A", [] { return ReadSetting(key::DataChannel, 0); }, 0},
    };
    for (const Reader& r : readers)
        EXPECT_EQ(r.read(), r.expected) << r.name;
    // A fresh installation has the window rectangle 0,0,700,500.
    const WindowRect window = ReadWindow();
    EXPECT_EQ(window.left, 0);
    EXPECT_EQ(window.top, 0);
    EXPECT_EQ(window.right, 700);
    EXPECT_EQ(window.bottom, 500);
}

TEST_F(SettingsTest, EncodingsReadOddValues) {
    struct Case {
        const char* stored;
        int switchState;
        int polarity;
        int probe;
    };
    // Switches are read through a 5-character buffer, the other two through 6 characters.
    const Case cases[] = {
        {"On", 1, 1, 2},    {"ON", 1, 1, 2},     {"on", 1, 1, 2},    {" On ", 1, 1, 2},
        {"1", 0, 1, 2},     {"yes", 0, 1, 2},    {"Off", 0, 1, 2},   {"Onward", 0, 1, 2},
        {"", 0, 1, 2},      {"HiLow", 0, 0, 2},  {"hilow", 0, 0, 2}, {"HiLowX", 0, 0, 2},
        {"LowHi", 0, 1, 2}, {"1:1", 0, 1, 0},    {"1:10", 0, 1, 1},  {"1:100", 0, 1, 2},
        {"1:5", 0, 1, 2},   {"1:1000", 0, 1, 2}, {"1:10x", 0, 1, 2},
    };
    // A switch is on only for "On" in any letter case, and surrounding spaces do not matter.
    // "Onward" does not fit the five-character buffer, and "1" and "yes" read as off. Polarity is
    // 0 only for HiLow, and "HiLowX" still reads 0 because the six-character buffer holds five
    // characters. The probe reads 0 for "1:1" and 1 for "1:10", and any other text reads 2.
    for (const Case& c : cases) {
        const std::string value(c.stored);
        // The same text is stored under three keys, so a single file tests all three encodings at
        // once.
        Store("SCOPE.INI", "[Vertical]\nACDC_A=" + value + "\nSwitch_1_10_B=" + value +
                               "\n[Trigger]\nTriggerLogicE_sec=" + value + "\n");
        EXPECT_EQ(ReadSetting(key::AcDc, 0), c.switchState) << "switch '" << value << "'";
        EXPECT_EQ(ReadSetting(key::TriggerLogicSecond, 4), c.polarity)
            << "polarity '" << value << "'";
        EXPECT_EQ(ReadSetting(key::ProbeRatio, 1), c.probe) << "probe '" << value << "'";
    }
}

TEST_F(SettingsTest, RangeChecksReplaceOutOfRangeValuesByTheFallback) {
    struct Case {
        const char* section;
        const char* line;
        std::function<int()> read;
        int expected;
    };
    // Out-of-range values fall back to the default shown in the fresh-installation test. Examples:
    // TimeBase above 20 or below 0 gives 14, Range 9 gives 0, positions and levels outside 0..255
    // give 127, Shielding 6 gives 1, and Cursor_2 of 400 gives 20 while 399 is kept. Non-numeric
    // text reads as 0, and RollMode and HT_length are not range-checked.
    const std::vector<Case> cases = {
        {"TimeBase", "TimeBase=21", [] { return ReadSetting(key::TimeBase); }, 14},
        {"TimeBase", "TimeBase=-1", [] { return ReadSetting(key::TimeBase); }, 14},
        {"TimeBase", "TimeBase=20", [] { return ReadSetting(key::TimeBase); }, 20},
        {"TimeBase", "TimeBase=abc", [] { return ReadSetting(key::TimeBase); }, 0},
        {"Vertical", "Range_A=9", [] { return ReadSetting(key::Range, 0); }, 0},
        {"Vertical", "Range_A=8", [] { return ReadSetting(key::Range, 0); }, 8},
        {"Vertical", "Vertical_A_1=300", [] { return ReadSetting(key::VerticalPosition1, 0); },
         127},
        {"Vertical", "Vertical_A_1=255", [] { return ReadSetting(key::VerticalPosition1, 0); },
         255},
        {"Vertical", "Shielding=6", [] { return ReadSetting(key::Shielding); }, 1},
        {"Vertical", "Shielding=-1", [] { return ReadSetting(key::Shielding); }, 1},
        {"Vertical", "Shielding=5", [] { return ReadSetting(key::Shielding); }, 5},
        {"Sweep", "Sweep_Step=3", [] { return ReadSetting(key::SweepStep); }, 1},
        {"Sweep", "Sweep_Step=0", [] { return ReadSetting(key::SweepStep); }, 1},
        {"Sweep", "Sweep_Step=64", [] { return ReadSetting(key::SweepStep); }, 64},
        {"Sweep", "Sweep_Step=128", [] { return ReadSetting(key::SweepStep); }, 1},
        {"Sweep", "Peak=3", [] { return ReadSetting(key::Peak); }, 1},
        {"Sweep", "Peak=2", [] { return ReadSetting(key::Peak); }, 2},
        {"Trigger", "Mode=4", [] { return ReadSetting(key::TriggerMode); }, 0},
        {"Trigger", "Mode=3", [] { return ReadSetting(key::TriggerMode); }, 3},
        {"Trigger", "Trigger_2=-1", [] { return ReadSetting(key::TriggerLevel, 2); }, 127},
        {"Trigger", "Trigger_2=256", [] { return ReadSetting(key::TriggerLevel, 2); }, 127},
        {"Cursor", "Cursor_0=256", [] { return ReadSetting(key::CursorPosition[0]); }, 20},
        {"Cursor", "Cursor_1=256", [] { return ReadSetting(key::CursorPosition[1]); }, 235},
        {"Cursor", "Cursor_2=400", [] { return ReadSetting(key::CursorPosition[2]); }, 20},
        {"Cursor", "Cursor_2=399", [] { return ReadSetting(key::CursorPosition[2]); }, 399},
        {"Cursor", "Cursor_3=400", [] { return ReadSetting(key::CursorPosition[3]); }, 380},
        {"Cursor", "Cursor_4=-5", [] { return ReadSetting(key::CursorPosition[4]); }, 127},
        {"TimeBase", "RollMode=99", [] { return ReadSetting(key::RollMode); }, 99},
        {"Trigger", "HT_length=-4", [] { return ReadSetting(key::HtLength); }, -4},
    };
    // Each case replaces the whole file with one section and one line.
    for (const Case& c : cases) {
        Store("SCOPE.INI", std::string("[") + c.section + "]\n" + c.line + "\n");
        EXPECT_EQ(c.read(), c.expected) << c.line;
    }
}

TEST_F(SettingsTest, WritersUseTheirExactKeysAndEncodings) {
    struct Case {
        std::function<void()> write;
        const char* section;
        const char* key;
        const char* text;
    };
    // Any probe ratio other than 0 or 1 writes "1:100", as 7 does here. A nonzero switch writes
    // "On", logic 0 writes "HiLow" and logic 2 writes "LowHi".
    const std::vector<Case> cases = {
        {[] { WriteSetting(key::ProbeRatio, 0, 0); }, "Vertical", "Switch_1_10_A", "1:1"},
        {[] { WriteSetting(key::ProbeRatio, 1, 1); }, "Vertical", "Switch_1_10_B", "1:10"},
        {[] { WriteSetting(key::ProbeRatio, 2, 2); }, "Vertical", "Switch_1_10_C", "1:100"},
        {[] { WriteSetting(key::ProbeRatio, 3, 7); }, "Vertical", "Switch_1_10_D", "1:100"},
        {[] { WriteSetting(key::AcDc, 1, 5); }, "Vertical", "ACDC_B", "On"},
        {[] { WriteSetting(key::VerticalPosition2, 1, 90); }, "Vertical", "Vertical_B_2", "90"},
        {[] { WriteSetting(key::Range, 3, 8); }, "Vertical", "Range_D", "8"},
        {[] { WriteSetting(key::Shield, 0, 0); }, "Vertical", "Shield_A", "Off"},
        {[] { WriteSetting(key::Shielding, 4); }, "Vertical", "Shielding", "4"},
        {[] { WriteSetting(key::AutoVertical, 1); }, "Vertical", "AutoVertical", "On"},
        {[] { WriteSetting(key::TimeBase, 3); }, "TimeBase", "TimeBase", "3"},
        {[] { WriteSetting(key::RollMode, 21); }, "TimeBase", "RollMode", "21"},
        {[] { WriteSetting(key::Shp, 2); }, "TimeBase", "SHP", "2"},
        {[] { WriteSetting(key::SweepStep, 16); }, "Sweep", "Sweep_Step", "16"},
        {[] { WriteSetting(key::BSweep, 1); }, "Sweep", "B_Sweep", "On"},
        {[] { WriteSetting(key::Peak, 2); }, "Sweep", "Peak", "2"},
        {[] { WriteSetting(key::TriggerSource, 4, 1); }, "Trigger", "Trigger_E", "On"},
        {[] { WriteSetting(key::TriggerSourceSecond, 1, 1); }, "Trigger", "Trigger_B_sec", "On"},
        {[] { WriteSetting(key::TriggerLogic, 0, 0); }, "Trigger", "TriggerLogicA", "HiLow"},
        {[] { WriteSetting(key::TriggerLogicSecond, 4, 2); }, "Trigger", "TriggerLogicE_sec",
         "LowHi"},
        {[] { WriteSetting(key::HtMode, 1); }, "Trigger", "HT_mode", "On"},
        {[] { WriteSetting(key::HtLength, -12); }, "Trigger", "HT_length", "-12"},
        {[] { WriteSetting(key::Filter, 1); }, "Trigger", "Filter", "On"},
        {[] { WriteSetting(key::FilterConst, 9); }, "Trigger", "Filter_const", "9"},
        {[] { WriteSetting(key::Counter, 0); }, "Trigger", "Counter", "Off"},
        {[] { WriteSetting(key::CounterConst, 77); }, "Trigger", "Counter_const", "77"},
        {[] { WriteSetting(key::Time, 5); }, "Trigger", "Time", "5"},
        {[] { WriteSetting(key::FilterTime, 2); }, "Trigger", "FilterTime", "2"},
        {[] { WriteSetting(key::TriggerMode, 3); }, "Trigger", "Mode", "3"},
        {[] { WriteSetting(key::TriggerLevel, 3, 200); }, "Trigger", "Trigger_3", "200"},
        {[] { WriteSetting(key::CursorV, 1); }, "Cursor", "Cursor_V", "On"},
        {[] { WriteSetting(key::CursorH, 1); }, "Cursor", "Cursor_H", "On"},
        {[] { WriteSetting(key::CursorX, 1); }, "Cursor", "Cursor_X", "On"},
        {[] { WriteSetting(key::CursorTrc, 1); }, "Cursor", "Cursor_Trc", "On"},
        {[] { WriteSetting(key::CursorRef, 1); }, "Cursor", "Cursor_Ref", "On"},
        {[] { WriteSetting(key::Grid, 1); }, "Cursor", "Grid", "On"},
        {[] { WriteSetting(key::ChannelShown, 2, 1); }, "Cursor", "Channel_C", "On"},
        {[] { WriteSetting(key::CursorPosition[3], 399); }, "Cursor", "Cursor_3", "399"},
        {[] { WriteSetting(key::LineMode, 1); }, "Mode", "Line_Mode", "On"},
        {[] { WriteSetting(key::BnMode, 1); }, "Mode", "Bn_Mode", "On"},
        {[] { WriteSetting(key::TipixHelp, 1); }, "Help", "Tipix_Help", "On"},
        {[] { WriteSetting(key::DataChannel, 3, 1); }, "Data", "Channel_D", "On"},
        {[] { WriteWindow(1, 2, 3, 4); }, "Window", "Bottom", "4"},
    };
    // The writes pile up in one file. Find checks the value, and the raw search checks the exact
    // spelling with no spaces around the equals sign.
    for (const Case& c : cases) {
        c.write();
        const ProfileDocument document(Load("SCOPE.INI"));
        const auto value = document.Find(c.section, c.key);
        ASSERT_TRUE(value.has_value()) << c.section << "/" << c.key;
        EXPECT_EQ(*value, c.text) << c.section << "/" << c.key;
        EXPECT_NE(document.Bytes().find(std::string(c.key) + "=" + c.text + "\n"),
                  std::string::npos)
            << "key spelled exactly " << c.key;
    }
}

// Each value written reads back unchanged, including a negative window left.
TEST_F(SettingsTest, WrittenValuesReadBack) {
    WriteSetting(key::VerticalPosition1, 0, 10);
    WriteSetting(key::VerticalPosition2, 0, 20);
    WriteSetting(key::TriggerLevel, 1, 33);
    WriteSetting(key::CursorPosition[4], 44);
    WriteSetting(key::TriggerLogic, 1, 1);
    WriteSetting(key::ProbeRatio, 0, 1);
    WriteWindow(-5, 6, 800, 600);
    EXPECT_EQ(ReadSetting(key::VerticalPosition1, 0), 10);
    EXPECT_EQ(ReadSetting(key::VerticalPosition2, 0), 20);
    EXPECT_EQ(ReadSetting(key::TriggerLevel, 1), 33);
    EXPECT_EQ(ReadSetting(key::CursorPosition[4]), 44);
    EXPECT_EQ(ReadSetting(key::TriggerLogic, 1), 1);
    EXPECT_EQ(ReadSetting(key::ProbeRatio, 0), 1);
    const WindowRect window = ReadWindow();
    EXPECT_EQ(window.left, -5);
    EXPECT_EQ(window.top, 6);
    EXPECT_EQ(window.right, 800);
    EXPECT_EQ(window.bottom, 600);
}

// Trigger level 4, Range 26 and index -1 have no key. Writes to them create nothing, so the file
// stays missing, and reads return the defaults 0 and 127.
TEST_F(SettingsTest, IndicesWithoutAKeyReadDefaultsAndWriteNothing) {
    WriteSetting(key::TriggerLevel, -1, 1);
    WriteSetting(key::TriggerLevel, 4, 1);
    WriteSetting(key::Range, 26, 1);
    WriteSetting(key::VerticalPosition2, -1, 1);
    EXPECT_EQ(Load("SCOPE.INI"), "");
    EXPECT_EQ(ReadSetting(key::Range, -1), 0);
    EXPECT_EQ(ReadSetting(key::VerticalPosition1, 26), 127);
    EXPECT_EQ(ReadSetting(key::TriggerLevel, 4), 127);
}

// After the swap, both reading and writing use user.ini. It starts empty and so reads the default
// 14, while SCOPE.INI keeps 3.
TEST_F(SettingsTest, AccessorsFollowTheSwappedFile) {
    WriteSetting(key::TimeBase, 3);
    const std::string saved = SwapProfileFileName("user.ini");
    EXPECT_EQ(ReadSetting(key::TimeBase), 14);
    WriteSetting(key::TimeBase, 7);
    SwapProfileFileName(saved);
    EXPECT_EQ(ReadSetting(key::TimeBase), 3);
    EXPECT_EQ(ProfileDocument(Load("user.ini")).Find("TimeBase", "TimeBase"), "7");
}

} // namespace
} // namespace k740
