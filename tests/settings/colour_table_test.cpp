// The colour table: defaults, read order, the black-is-ignored rule and the keys written.
#include "platform/profile.h"
#include "settings/colour_table.h"
#include "settings_fixture.h"

namespace k740 {
namespace {

TEST_F(SettingsTest, ColoursWithoutAFileAreTheDefaults) {
    ColourValues table;
    // Every slot is filled with a marker first. The result can only equal the defaults if
    // ReadColours overwrites all fifteen slots when no file exists.
    table.fill(0x123456);
    ReadColours(table);
    const ColourValues expected = {
        0x00ff00, 0xffff00, 0x00ffff, 0xff00ff,           // traces A..D
        0xff0000, 0x0000ff, 0xff0000, 0x0000ff, 0xffffff, // H1, H2, V1, V2, Ref
        0x808080, 0x000000,                               // grid, background
        0x808080, 0x808080, 0x808080, 0x808080,           // loaded A..D
    };
    EXPECT_EQ(table, expected);
    EXPECT_EQ(DefaultColours(), expected);
}

TEST_F(SettingsTest, StoredColoursAreTakenUnlessBlack) {
    // Channel A is stored as all zeros, so it counts as black and keeps its green default. Channel
    // B gives only R=1, so it reads as 0x010000. Cursor_H sets both H1 and V1, and Cursor_V sets
    // both H2 and V2. The grid components 300 and -4 clamp to 255 and 0.
    Store("SCOPE.INI", "[Color]\n"
                       "Channel_A_R=0\nChannel_A_G=0\nChannel_A_B=0\n" // black: ignored
                       "Channel_B_R=1\n"                               // missing parts read 0
                       "Cursor_H_R=10\nCursor_H_G=20\nCursor_H_B=30\n"
                       "Cursor_V_R=40\nCursor_V_G=50\nCursor_V_B=60\n"
                       "Grid_R=300\nGrid_G=-4\nGrid_B=7\n"
                       "Loaded_D_B=255\n");
    ColourValues table{};
    ReadColours(table);
    EXPECT_EQ(table[Index(ColourSlot::TraceA)], 0x00ff00u);
    EXPECT_EQ(table[Index(ColourSlot::TraceB)], 0x010000u);
    EXPECT_EQ(table[Index(ColourSlot::CursorH1)], MakeRgb(10, 20, 30));
    EXPECT_EQ(table[Index(ColourSlot::CursorV1)], MakeRgb(10, 20, 30));
    EXPECT_EQ(table[Index(ColourSlot::CursorH2)], MakeRgb(40, 50, 60));
    EXPECT_EQ(table[Index(ColourSlot::CursorV2)], MakeRgb(40, 50, 60));
    EXPECT_EQ(table[Index(ColourSlot::Grid)], MakeRgb(255, 0, 7)) << "components clamp to a byte";
    // A Loaded_D key with only B=255 gives 0x0000ff. Loaded C has no keys and keeps its grey
    // default.
    EXPECT_EQ(table[Index(ColourSlot::LoadedD)], 0x0000ffu);
    EXPECT_EQ(table[Index(ColourSlot::LoadedC)], 0x808080u);
    EXPECT_EQ(table[Index(ColourSlot::Background)], 0u);
}

TEST_F(SettingsTest, ColoursWriteEachKeyOnceAndReadBack) {
    ColourValues table = DefaultColours();
    table[Index(ColourSlot::TraceC)] = MakeRgb(1, 2, 3);
    table[Index(ColourSlot::CursorH1)] = MakeRgb(9, 8, 7);
    // V1 shares the Cursor_H keys with H1, so it reads back as 9,8,7. Background is not written,
    // so it reads as 0.
    table[Index(ColourSlot::CursorV1)] = MakeRgb(100, 100, 100); // not stored on its own
    table[Index(ColourSlot::Background)] = MakeRgb(5, 5, 5);     // never stored
    // Black is written as zeros, but on reading it counts as missing, so Loaded A returns as grey
    // 128,128,128.
    table[Index(ColourSlot::LoadedA)] = MakeRgb(0, 0, 0);        // written, ignored on reading
    WriteColours(table);

    const ProfileDocument document(Load("SCOPE.INI"));
    EXPECT_EQ(document.Find("Color", "Channel_C_G"), "2");
    EXPECT_EQ(document.Find("Color", "Cursor_H_R"), "9");
    EXPECT_EQ(document.Find("Color", "Loaded_A_B"), "0");
    std::size_t lines = 0;
    for (char c : document.Bytes())
        lines += c == '\n';
    // Fifteen slots minus V1, V2 and Background leave twelve keys. Three components each plus the
    // section header give 37 lines.
    EXPECT_EQ(lines, 1u + 12u * 3u) << "the header and three components of twelve keys";

    ColourValues read{};
    ReadColours(read);
    ColourValues expected = table;
    expected[Index(ColourSlot::CursorV1)] = MakeRgb(9, 8, 7);
    expected[Index(ColourSlot::Background)] = 0;
    expected[Index(ColourSlot::LoadedA)] = MakeRgb(128, 128, 128);
    EXPECT_EQ(read, expected);
}

} // namespace
} // namespace k740
