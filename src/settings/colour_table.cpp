// Colour table defaults and the "_R", "_G", "_B" keys of section Color.
#include "settings/colour_table.h"

#include "settings/pfile.h"
#include "settings/settings_location.h"

#include <algorithm>
#include <string>

namespace k740 {
namespace {

// Pairs a settings key prefix with the table slot it loads and stores.
struct StoredColour {
    const char* key;
    ColourSlot slot;
};

// Every stored colour in read and write order.
constexpr StoredColour kStored[] = {
    {"Channel_A", ColourSlot::TraceA},     {"Channel_B", ColourSlot::TraceB},
    {"Channel_C", ColourSlot::TraceC},     {"Channel_D", ColourSlot::TraceD},
    {"Cursor_H", ColourSlot::CursorH1},    {"Cursor_V", ColourSlot::CursorH2},
    {"Cursor_Ref", ColourSlot::CursorRef}, {"Grid", ColourSlot::Grid},
    {"Loaded_A", ColourSlot::LoadedA},     {"Loaded_B", ColourSlot::LoadedB},
    {"Loaded_C", ColourSlot::LoadedC},     {"Loaded_D", ColourSlot::LoadedD},
};

// Reads key plus suffix with 0 as the default and clamps the result to 0..255. For example, 300
// becomes 255 and -5 becomes 0.
int Component(const TPFile& file, const char* key, const char* suffix) {
    return std::clamp(file.ReadInt(std::string(key) + suffix, 0), 0, 255);
}

} // namespace

// Both cursor pairs start alike (V1 as H1, V2 as H2), and all four loaded traces share grey
// 0x808080.
ColourValues DefaultColours() {
    constexpr std::uint32_t grey = MakeRgb(128, 128, 128);
    ColourValues table{};
    table[Index(ColourSlot::TraceA)] = MakeRgb(0, 255, 0);
    table[Index(ColourSlot::TraceB)] = MakeRgb(255, 255, 0);
    table[Index(ColourSlot::TraceC)] = MakeRgb(0, 255, 255);
    table[Index(ColourSlot::TraceD)] = MakeRgb(255, 0, 255);
    table[Index(ColourSlot::CursorH1)] = MakeRgb(255, 0, 0);
    table[Index(ColourSlot::CursorV1)] = MakeRgb(255, 0, 0);
    table[Index(ColourSlot::CursorH2)] = MakeRgb(0, 0, 255);
    table[Index(ColourSlot::CursorV2)] = MakeRgb(0, 0, 255);
    table[Index(ColourSlot::CursorRef)] = MakeRgb(255, 255, 255);
    table[Index(ColourSlot::Grid)] = grey;
    table[Index(ColourSlot::Background)] = MakeRgb(0, 0, 0);
    for (ColourSlot loaded :
         {ColourSlot::LoadedA, ColourSlot::LoadedB, ColourSlot::LoadedC, ColourSlot::LoadedD})
        table[Index(loaded)] = grey;
    return table;
}

// Background has no key and always keeps its default.
void ReadColours(ColourValues& table) {
    table = DefaultColours();
    const TPFile file("Color", ProfileFileName());
    for (const StoredColour& stored : kStored) {
        const int red = Component(file, stored.key, "_R");
        const int green = Component(file, stored.key, "_G");
        const int blue = Component(file, stored.key, "_B");
        // A missing or all-zero triple keeps the default. For example, Grid_R = Grid_G = Grid_B =
        // 0 leaves Grid grey.
        if (red != 0 || green != 0 || blue != 0)
            table[Index(stored.slot)] = MakeRgb(red, green, blue);
    }
    // Only H1 and H2 are stored, so V1 and V2 are copied from them after reading.
    table[Index(ColourSlot::CursorV1)] = table[Index(ColourSlot::CursorH1)];
    table[Index(ColourSlot::CursorV2)] = table[Index(ColourSlot::CursorH2)];
}

void WriteColours(const ColourValues& table) {
    TPFile file("Color", ProfileFileName());
    for (const StoredColour& stored : kStored) {
        const std::uint32_t colour = table[Index(stored.slot)];
        // Splits 0xRRGGBB into components; for example, 0x808080 is written as 128, 128, 128.
        file.WriteInt(std::string(stored.key) + "_R", static_cast<int>(colour >> 16 & 0xff));
        file.WriteInt(std::string(stored.key) + "_G", static_cast<int>(colour >> 8 & 0xff));
        file.WriteInt(std::string(stored.key) + "_B", static_cast<int>(colour & 0xff));
    }
}

// Starts with the defaults on first use. Stored colours replace them only when ReadColours is
// called on this table.
ColourValues& ColourTable() {
    static ColourValues table = DefaultColours();
    return table;
}

} // namespace k740
