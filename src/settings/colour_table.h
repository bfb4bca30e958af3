// The process-wide table of display colours, its defaults and its keys in section Color.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace k740 {

// Entries in table order; the trace display indexes the same table.
enum class ColourSlot : std::size_t {
    TraceA,
    TraceB,
    TraceC,
    TraceD,
    CursorH1,
    CursorH2,
    CursorV1,
    CursorV2,
    CursorRef,
    Grid,
    Background,
    LoadedA,
    LoadedB,
    LoadedC,
    LoadedD,
};
inline constexpr std::size_t kColourTableSize = 15;

// 0xRRGGBB values.
using ColourValues = std::array<std::uint32_t, kColourTableSize>;

constexpr std::uint32_t MakeRgb(int red, int green, int blue) {
    return static_cast<std::uint32_t>(red) << 16 | static_cast<std::uint32_t>(green) << 8 |
           static_cast<std::uint32_t>(blue);
}

constexpr std::size_t Index(ColourSlot slot) {
    return static_cast<std::size_t>(slot);
}

ColourValues DefaultColours();

// Resets the table to the defaults, then takes every stored colour that is not pure black, in
// the order Channel_A..D, Cursor_H (H1 and V1), Cursor_V (H2 and V2), Cursor_Ref, Grid,
// Loaded_A..D, from the current settings file.
void ReadColours(ColourValues& table);

// Writes each stored colour once, in the read order; Cursor_H from H1 and Cursor_V from H2.
void WriteColours(const ColourValues& table);

// The one table the display, the panels and the colour dialog share.
ColourValues& ColourTable();

} // namespace k740
