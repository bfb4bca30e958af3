// The key inventory: defaults of a fresh installation, encodings, range fallbacks and the exact
// key names each writer uses.
#include "platform/profile.h"
#include "settings/settings_keys.h"
#include "settings_fixture.h"

#include <functional>
#include <vector>

namespace k740 {
namespace {

struct Reader {
    const char* name;
    std::function<int()> read;
    int expected;
};

TEST_F(SettingsTest, FreshInstallationReadsTheDefaults) {
    const std::vector<Reader> readers = {
        {"probe A", [] { return ReadProbeRatio(0); }, 0},
        {"probe B", [] { return ReadProbeRatio(1); }, 0},
        {"ACDC D", [] { return ReadAcDc(3); }, 0},
        {"vertical A 1", [] { return ReadVerticalPosition(0, 1); }, 127},
        {"vertical B 2", [] { return ReadVerticalPosition(1, 2); }, 127},
        {"range C", [] { return ReadRange(2); }, 0},
        {"shield A", [] { return ReadShield(0); }, 0},
        {"shielding", [] { return ReadShielding(); }, 0},
        {"auto vertical", [] { return ReadAutoVertical(); }, 0},
        {"time base", [] { return ReadTimeBase(); }, 14},
        {"roll mode", [] { return ReadRollMode(); }, 10},
        {"SHP", [] { return ReadShp(); }, 3},
        {"sweep step", [] { return ReadSweepStep(); }, 1},
        {"B sweep", [] { return ReadBSweep(); }, 0},
        {"peak", [] { return ReadPeak(); }, 0},
        {"trigger E", [] { return ReadTriggerSource(4); }, 0},
        {"trigger B sec", [] { return ReadTriggerSourceSecond(1); }, 0},
        {"logic A", [] { return ReadTriggerLogic(0); }, 0},
        {"logic E sec", [] { return ReadTriggerLogicSecond(4); }, 0},
        {"HT mode", [] { return ReadHtMode(); }, 0},
        {"HT length", [] { return ReadHtLength(); }, 1},
        {"filter", [] { return ReadFilter(); }, 0},
        {"filter const", [] { return ReadFilterConst(); }, 3},
        {"counter", [] { return ReadCounter(); }, 0},
        {"counter const", [] { return ReadCounterConst(); }, 1},
        {"time", [] { return ReadTime(); }, 1},
        {"filter time", [] { return ReadFilterTime(); }, 1},
        {"trigger mode", [] { return ReadTriggerMode(); }, 0},
        {"trigger level 0", [] { return ReadTriggerLevel(0); }, 127},
        {"trigger level 3", [] { return ReadTriggerLevel(3); }, 127},
        {"cursor grid", [] { return ReadCursorSwitch(CursorSwitch::Grid); }, 0},
        {"channel shown A", [] { return ReadChannelShown(0); }, 0},
        {"cursor 0", [] { return ReadCursorPosition(0); }, 20},
        {"cursor 1", [] { return ReadCursorPosition(1); }, 235},
        {"cursor 2", [] { return ReadCursorPosition(2); }, 20},
        {"cursor 3", [] { return ReadCursorPosition(3); }, 380},
        {"cursor 4", [] { return ReadCursorPosition(4); }, 127},
        {"line mode", [] { return ReadLineMode(); }, 0},
        {"Bn mode", [] { return ReadBnMode(); }, 0},
        {"help", [] { return ReadTipixHelp(); }, 0},
        {"data A", [] { return ReadDataChannel(0); }, 0},
    };
    for (const Reader& r : readers)
        EXPECT_EQ(r.read(), r.expected) << r.name;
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
    for (const Case& c : cases) {
        const std::string value(c.stored);
        Store("SCOPE.INI", "[Vertical]\nACDC_A=" + value + "\nSwitch_1_10_B=" + value +
                               "\n[Trigger]\nTriggerLogicE_sec=" + value + "\n");
        EXPECT_EQ(ReadAcDc(0), c.switchState) << "switch '" << value << "'";
        EXPECT_EQ(ReadTriggerLogicSecond(4), c.polarity) << "polarity '" << value << "'";
        EXPECT_EQ(ReadProbeRatio(1), c.probe) << "probe '" << value << "'";
    }
}

TEST_F(SettingsTest, RangeChecksReplaceOutOfRangeValuesByTheFallback) {
    struct Case {
        const char* section;
        const char* line;
        std::function<int()> read;
        int expected;
    };
    const std::vector<Case> cases = {
        {"TimeBase", "TimeBase=21", ReadTimeBase, 14},
        {"TimeBase", "TimeBase=-1", ReadTimeBase, 14},
        {"TimeBase", "TimeBase=20", ReadTimeBase, 20},
        {"TimeBase", "TimeBase=abc", ReadTimeBase, 0},
        {"Vertical", "Range_A=9", [] { return ReadRange(0); }, 0},
        {"Vertical", "Range_A=8", [] { return ReadRange(0); }, 8},
        {"Vertical", "Vertical_A_1=300", [] { return ReadVerticalPosition(0, 1); }, 127},
        {"Vertical", "Vertical_A_1=255", [] { return ReadVerticalPosition(0, 1); }, 255},
        {"Vertical", "Shielding=6", ReadShielding, 1},
        {"Vertical", "Shielding=-1", ReadShielding, 1},
        {"Vertical", "Shielding=5", ReadShielding, 5},
        {"Sweep", "Sweep_Step=3", ReadSweepStep, 1},
        {"Sweep", "Sweep_Step=0", ReadSweepStep, 1},
        {"Sweep", "Sweep_Step=64", ReadSweepStep, 64},
        {"Sweep", "Sweep_Step=128", ReadSweepStep, 1},
        {"Sweep", "Peak=3", ReadPeak, 1},
        {"Sweep", "Peak=2", ReadPeak, 2},
        {"Trigger", "Mode=4", ReadTriggerMode, 0},
        {"Trigger", "Mode=3", ReadTriggerMode, 3},
        {"Trigger", "Trigger_2=-1", [] { return ReadTriggerLevel(2); }, 127},
        {"Trigger", "Trigger_2=256", [] { return ReadTriggerLevel(2); }, 127},
        {"Cursor", "Cursor_0=256", [] { return ReadCursorPosition(0); }, 20},
        {"Cursor", "Cursor_1=256", [] { return ReadCursorPosition(1); }, 235},
        {"Cursor", "Cursor_2=400", [] { return ReadCursorPosition(2); }, 20},
        {"Cursor", "Cursor_2=399", [] { return ReadCursorPosition(2); }, 399},
        {"Cursor", "Cursor_3=400", [] { return ReadCursorPosition(3); }, 380},
        {"Cursor", "Cursor_4=-5", [] { return ReadCursorPosition(4); }, 127},
        {"TimeBase", "RollMode=99", ReadRollMode, 99},
        {"Trigger", "HT_length=-4", ReadHtLength, -4},
    };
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
    const std::vector<Case> cases = {
        {[] { WriteProbeRatio(0, 0); }, "Vertical", "Switch_1_10_A", "1:1"},
        {[] { WriteProbeRatio(1, 1); }, "Vertical", "Switch_1_10_B", "1:10"},
        {[] { WriteProbeRatio(2, 2); }, "Vertical", "Switch_1_10_C", "1:100"},
        {[] { WriteProbeRatio(3, 7); }, "Vertical", "Switch_1_10_D", "1:100"},
        {[] { WriteAcDc(1, 5); }, "Vertical", "ACDC_B", "On"},
        {[] { WriteVerticalPosition(1, 2, 90); }, "Vertical", "Vertical_B_2", "90"},
        {[] { WriteRange(3, 8); }, "Vertical", "Range_D", "8"},
        {[] { WriteShield(0, 0); }, "Vertical", "Shield_A", "Off"},
        {[] { WriteShielding(4); }, "Vertical", "Shielding", "4"},
        {[] { WriteAutoVertical(1); }, "Vertical", "AutoVertical", "On"},
        {[] { WriteTimeBase(3); }, "TimeBase", "TimeBase", "3"},
        {[] { WriteRollMode(21); }, "TimeBase", "RollMode", "21"},
        {[] { WriteShp(2); }, "TimeBase", "SHP", "2"},
        {[] { WriteSweepStep(16); }, "Sweep", "Sweep_Step", "16"},
        {[] { WriteBSweep(1); }, "Sweep", "B_Sweep", "On"},
        {[] { WritePeak(2); }, "Sweep", "Peak", "2"},
        {[] { WriteTriggerSource(4, 1); }, "Trigger", "Trigger_E", "On"},
        {[] { WriteTriggerSourceSecond(1, 1); }, "Trigger", "Trigger_B_sec", "On"},
        {[] { WriteTriggerLogic(0, 0); }, "Trigger", "TriggerLogicA", "HiLow"},
        {[] { WriteTriggerLogicSecond(4, 2); }, "Trigger", "TriggerLogicE_sec", "LowHi"},
        {[] { WriteHtMode(1); }, "Trigger", "HT_mode", "On"},
        {[] { WriteHtLength(-12); }, "Trigger", "HT_length", "-12"},
        {[] { WriteFilter(1); }, "Trigger", "Filter", "On"},
        {[] { WriteFilterConst(9); }, "Trigger", "Filter_const", "9"},
        {[] { WriteCounter(0); }, "Trigger", "Counter", "Off"},
        {[] { WriteCounterConst(77); }, "Trigger", "Counter_const", "77"},
        {[] { WriteTime(5); }, "Trigger", "Time", "5"},
        {[] { WriteFilterTime(2); }, "Trigger", "FilterTime", "2"},
        {[] { WriteTriggerMode(3); }, "Trigger", "Mode", "3"},
        {[] { WriteTriggerLevel(3, 200); }, "Trigger", "Trigger_3", "200"},
        {[] { WriteCursorSwitch(CursorSwitch::V, 1); }, "Cursor", "Cursor_V", "On"},
        {[] { WriteCursorSwitch(CursorSwitch::H, 1); }, "Cursor", "Cursor_H", "On"},
        {[] { WriteCursorSwitch(CursorSwitch::X, 1); }, "Cursor", "Cursor_X", "On"},
        {[] { WriteCursorSwitch(CursorSwitch::Trc, 1); }, "Cursor", "Cursor_Trc", "On"},
        {[] { WriteCursorSwitch(CursorSwitch::Ref, 1); }, "Cursor", "Cursor_Ref", "On"},
        {[] { WriteCursorSwitch(CursorSwitch::Grid, 1); }, "Cursor", "Grid", "On"},
        {[] { WriteChannelShown(2, 1); }, "Cursor", "Channel_C", "On"},
        {[] { WriteCursorPosition(3, 399); }, "Cursor", "Cursor_3", "399"},
        {[] { WriteLineMode(1); }, "Mode", "Line_Mode", "On"},
        {[] { WriteBnMode(1); }, "Mode", "Bn_Mode", "On"},
        {[] { WriteTipixHelp(1); }, "Help", "Tipix_Help", "On"},
        {[] { WriteDataChannel(3, 1); }, "Data", "Channel_D", "On"},
        {[] { WriteWindow(1, 2, 3, 4); }, "Window", "Bottom", "4"},
    };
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

TEST_F(SettingsTest, WrittenValuesReadBack) {
    WriteVerticalPosition(0, 1, 10);
    WriteVerticalPosition(0, 2, 20);
    WriteTriggerLevel(1, 33);
    WriteCursorPosition(4, 44);
    WriteTriggerLogic(1, 1);
    WriteProbeRatio(0, 1);
    WriteWindow(-5, 6, 800, 600);
    EXPECT_EQ(ReadVerticalPosition(0, 1), 10);
    EXPECT_EQ(ReadVerticalPosition(0, 2), 20);
    EXPECT_EQ(ReadTriggerLevel(1), 33);
    EXPECT_EQ(ReadCursorPosition(4), 44);
    EXPECT_EQ(ReadTriggerLogic(1), 1);
    EXPECT_EQ(ReadProbeRatio(0), 1);
    const WindowRect window = ReadWindow();
    EXPECT_EQ(window.left, -5);
    EXPECT_EQ(window.top, 6);
    EXPECT_EQ(window.right, 800);
    EXPECT_EQ(window.bottom, 600);
}

TEST_F(SettingsTest, IndicesWithoutAKeyReadDefaultsAndWriteNothing) {
    WriteCursorPosition(5, 1);
    WriteTriggerLevel(-1, 1);
    WriteRange(26, 1);
    WriteVerticalPosition(0, 3, 1);
    EXPECT_EQ(Load("SCOPE.INI"), "");
    EXPECT_EQ(ReadRange(-1), 0);
    EXPECT_EQ(ReadVerticalPosition(0, 0), 127);
    EXPECT_EQ(ReadTriggerLevel(4), 127);
}

TEST_F(SettingsTest, AccessorsFollowTheSwappedFile) {
    WriteTimeBase(3);
    const std::string saved = SwapProfileFileName("user.ini");
    EXPECT_EQ(ReadTimeBase(), 14);
    WriteTimeBase(7);
    SwapProfileFileName(saved);
    EXPECT_EQ(ReadTimeBase(), 3);
    EXPECT_EQ(ProfileDocument(Load("user.ini")).Find("TimeBase", "TimeBase"), "7");
}

} // namespace
} // namespace k740
