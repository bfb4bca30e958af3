// Switch faces, drag pointer and names of the function slots, kept as plain data so that the
// plug-in links no GUI toolkit.
#include "fnclib/k740fnc.h"

#include <array>
#include <cstddef>

namespace {

// Slot ids run from 5901 to 5914. Each lookup takes the id minus this first id as the index into
// the names and faces.
constexpr unsigned kFirstId = 5901;
// Fourteen slots share eleven face pictures: slots 10 to 13 all show the last picture.
constexpr unsigned kSlotCount = 14;

// Indexed by slot. The last four slots share one text for slots that carry no function.
constexpr const char* kNames[kSlotCount] = {
    "F(x) = inv A",
    "F(x) = inv B",
    "F(x) = A + B",
    "F(x) = A - B",
    "F(x) = Average",
    "F(x) = X - Y",
    "F(x) = Fast Fourier Transformation",
    "F(x) = MultiWave",
    "F(x) = 80% horizontal cursors",
    "F(x) = Voltmeter",
    "No function",
    "No function",
    "No function",
    "No function",
};

// The sixteen standard colours, 0xRRGGBB.
constexpr unsigned int kPalette[16] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

// Palette index of a picture character: '.' grey background, '#' black, 'd' dark grey, 'r' red
// (channel A), 'b' blue (channel B), 'g' dark green (the result), 'm' magenta (cursors).
constexpr unsigned char ColourOf(char c) {
    // Maps one picture character to a palette index. For example, 'r' gives 9, which is 0xFF0000
    // in kPalette. Every character not listed, '.' included, falls to 7 (0xC0C0C0).
    switch (c) {
    case '#':
        return 0;
    case 'g':
        return 2;
    case 'd':
        return 8;
    case 'r':
        return 9;
    case 'b':
        return 12;
    case 'm':
        return 13;
    default:
        return 7;
    }
}

using FacePicture = std::array<const char*, K740FNC_FACE_HEIGHT>;
using FaceBits = std::array<unsigned char, K740FNC_FACE_BYTES>;

// clang-format off
constexpr FacePicture kFacePictures[] = {
    // inv A: the input and its mirror image
    {{
        "................................",
        "..............rrrr..............",
        "............rrr..rrr............",
        "...........rr......rr...........",
        "..rrrrr...rr........rr..........",
        ".....................rr......r..",
        "....r.................rrr..rrr..",
        "...r.r..................rrrr....",
        "...rrr..................gggg....",
        "...r.r................ggg..ggg..",
        "...r.r...............gg......g..",
        "..........gg........gg..........",
        "...........gg......gg...........",
        "............ggg..ggg............",
        "..............gggg..............",
        "................................",
    }},
    // inv B
    {{
        "................................",
        "..............bbbb..............",
        "............bbb..bbb............",
        "...........bb......bb...........",
        "..bbbbb...bb........bb..........",
        ".....................bb......b..",
        "...bb.................bbb..bbb..",
        "...b.b..................bbbb....",
        "...bb...................gggg....",
        "...b.b................ggg..ggg..",
        "...bb................gg......g..",
        "..........gg........gg..........",
        "...........gg......gg...........",
        "............ggg..ggg............",
        "..............gggg..............",
        "................................",
    }},
    // A + B
    {{
        "................................",
        "................................",
        "...........r......bb............",
        "..........r.r..#..b.b...........",
        "..........rrr.###.bb............",
        "..........r.r..#..b.b...........",
        "..........r.r.....bb............",
        "................................",
        "....ggg...........ggg...........",
        "...gg.gg.........gg.gg..........",
        "..gg...gg.......gg...gg.........",
        "........gg.....gg.....gg.....g..",
        ".........gg...gg.......gg...gg..",
        "..........gg.gg.........gg.gg...",
        "...........ggg...........ggg....",
        "................................",
    }},
    // A - B
    {{
        "................................",
        "................................",
        "...........r......bb............",
        "..........r.r.....b.b...........",
        "..........rrr.###.bb............",
        "..........r.r.....b.b...........",
        "..........r.r.....bb............",
        "................................",
        "....ggg...........ggg...........",
        "...gg.gg.........gg.gg..........",
        "..gg...gg.......gg...gg.........",
        "........gg.....gg.....gg.....g..",
        ".........gg...gg.......gg...gg..",
        "..........gg.gg.........gg.gg...",
        "...........ggg...........ggg....",
        "................................",
    }},
    // Average: a noisy trace and its mean
    {{
        "................................",
        "...........#..#.#..##...........",
        "..........#.#.#.#.#.............",
        "..........###.#.#.#.#...........",
        "..........#.#.#.#.#.#...........",
        "..........#.#..#...##...........",
        "................................",
        "................................",
        "..........r...r.r.....r..r......",
        "............r..r...r....r..r....",
        "...r.r...........r...........r..",
        "..gggggggggggggggggggggggggggg..",
        "...........r......r.r.......r...",
        "..r......r...........r.r........",
        "....r.rrr....r............r.....",
        "................................",
    }},
    // X - Y: a figure of A against B
    {{
        "................................",
        "..........r.r.....b.b...........",
        "..........r.r.....b.b...........",
        "...........r..###..b............",
        "..........r.r......b............",
        "..........r.r......b............",
        "................................",
        "................................",
        "....ggggg...............ggggg...",
        "....g...ggg...........ggg...g...",
        "....g.....ggg.......ggg.....g...",
        "....gg......gg.....gg......gg...",
        ".....g.......ggg.ggg.......g....",
        "......gg.......ggg.......gg.....",
        ".......gggggggg...gggggggg......",
        "................................",
    }},
    // FFT: a spectrum
    {{
        "................................",
        "..........###.###.###...........",
        "..........#...#....#............",
        "..........##..##...#............",
        "..........#...#....#............",
        "..........#...#....#............",
        "................................",
        "...g............................",
        "...g............................",
        "...g...g........................",
        "...g...g........................",
        "...g...g...g....................",
        "...g.g.g...g....................",
        "...g.g.g.g.g...g................",
        "...g.g.g.g.g.g.g.g.g.g.g.g.g....",
        "..############################..",
    }},
    // MultiWave: traces laid over each other
    {{
        "................................",
        "..........#...#.#...#...........",
        "..........##.##.#...#...........",
        "..........#.#.#.#.#.#...........",
        "..........#...#.##.##...........",
        "..........#...#.#...#...........",
        "................................",
        "................................",
        "..ggbbrr........rrbggggg....rr..",
        "...ggbbb........rbgg.bbgg..rr...",
        "...rgggbb......rbggrr..bgggr....",
        "..rr..ggbr....rrgg..rr..b.gg....",
        ".......ggbr...ggg....rr.bbrgg...",
        "........ggb..ggb......r..bb.gg..",
        ".........ggggg........rrrrbbbg..",
        "................................",
    }},
    // 80% horizontal cursors
    {{
        "................................",
        "..........###.###.#.#...........",
        "..........#.#.#.#...#...........",
        "..........###.#.#..#............",
        "..........#.#.#.#.#.............",
        "..........###.###.#.#...........",
        "................................",
        ".......gggggg...................",
        "..m.m.mgm.m.mgm.m.m.m.m.m.m.m...",
        "....ggg......ggg................",
        "...gg..........gg...............",
        "..gg............gg..............",
        ".................gg..........g..",
        "..................ggg......ggg..",
        "..m.m.m.m.m.m.m.m.m.mgm.m.mgm...",
        ".....................gggggg.....",
    }},
    // Voltmeter
    {{
        "................................",
        "........#.#..#..#...###.........",
        "........#.#.#.#.#....#..........",
        "........#.#.#.#.#....#..........",
        "........#.#.#.#.#....#..........",
        ".........#...#..###..#..........",
        "................................",
        "................................",
        ".............#######..r.........",
        "..........###.......#r#.........",
        ".........##.........r.##........",
        ".......##..........r....##......",
        ".......#..........r......#......",
        "..................r.............",
        ".................r..............",
        "................r...............",
    }},
    // No function (slots 11..14)
    {{
        "................................",
        "................................",
        "................................",
        "................................",
        "................................",
        "............d..d..d.............",
        "............dd.d.d.d............",
        "............d.dd.d.d............",
        "............d..d.d.d............",
        "............d..d..d.............",
        "................................",
        "................................",
        "................................",
        "................................",
        "................................",
        "................................",
    }},
};

// The drag pointer: 'X' black, 'o' white, '.' transparent; the hot spot is the arrow's tip.
constexpr const char* kPointerPicture[K740FNC_POINTER_SIZE] = {
    "X...............................",
    "XX..............................",
    "XoX.............................",
    "XooX............................",
    "XoooX...........................",
    "XooooX..........................",
    "XoooooX.........................",
    "XooooooX........................",
    "XoooooooX.......................",
    "XooooooooX......................",
    "XoooooXXXXX.....................",
    "XooXooX.........................",
    "XoX.XooX........................",
    "XX..XooX........................",
    "X....XooX.......................",
    ".....XooX.XXXXXXXXXXXXXXXXX.....",
    "......XX..XoooooooooooooooX.....",
    "..........XoXXXXXXXXXXXXXoX.....",
    "..........XoXoooooooooooXoX.....",
    "..........XoXoXXXoooXXXoXoX.....",
    "..........XoXoooXoXoooXoXoX.....",
    "..........XoXooooXoooooXXoX.....",
    "..........XoXoooooooooooXoX.....",
    "..........XoXXXXXXXXXXXXXoX.....",
    "..........XoooooooooooooooX.....",
    "..........XXXXXXXXXXXXXXXXX.....",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
};
// clang-format on

constexpr FaceBits Pack(const FacePicture& picture) {
    // Two pixels go into each byte, the left one in the high nibble. A row beginning "r." packs to
    // 9 << 4 | 7 = 0x97. Each row starts at y times the stride, and any bytes of a row beyond its
    // pixels stay zero from the initialisation.
    FaceBits bits{};
    for (int y = 0; y < K740FNC_FACE_HEIGHT; ++y) {
        // The loop steps by two and reads x + 1 as well, so every picture row needs at least
        // K740FNC_FACE_WIDTH characters.
        for (int x = 0; x < K740FNC_FACE_WIDTH; x += 2) {
            bits[y * K740FNC_FACE_STRIDE + x / 2] = static_cast<unsigned char>(
                ColourOf(picture[y][x]) << 4 | ColourOf(picture[y][x + 1]));
        }
    }
    return bits;
}

// Packs every picture in order, so kFaces has one entry per picture with the same index. Being
// constexpr, the work is done at compile time.
constexpr std::array<FaceBits, std::size(kFacePictures)> PackAll() {
    std::array<FaceBits, std::size(kFacePictures)> all{};
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = Pack(kFacePictures[i]);
    return all;
}

// Built at compile time, so the plug-in needs no start-up step before the faces can be handed out.
constexpr auto kFaces = PackAll();

using PointerPlane = std::array<unsigned char, K740FNC_POINTER_BYTES>;

// One bit per pixel, the leftmost pixel in the most significant bit.
constexpr PointerPlane PointerBits(bool mask) {
    // Each row takes 4 bytes, one bit per pixel for 32 pixels. The mask sets a bit for every pixel
    // that is not '.', while the image sets bits only for 'X'. So 'o' pixels have the mask bit
    // without the image bit, and '.' pixels have neither. The third row, "XoX", gives image 0xA0
    // and mask 0xE0 in its first byte.
    PointerPlane plane{};
    for (int y = 0; y < K740FNC_POINTER_SIZE; ++y) {
        for (int x = 0; x < K740FNC_POINTER_SIZE; ++x) {
            const char c = kPointerPicture[y][x];
            // The row offset of y * 4 matches the 32 columns read per row.
            if (mask ? c != '.' : c == 'X')
                plane[y * 4 + x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
        }
    }
    return plane;
}

// The image plane marks the black outline pixels only.
constexpr PointerPlane kPointerImage = PointerBits(false);
// The mask plane marks every pixel of the pointer that is drawn, black or white.
constexpr PointerPlane kPointerMask = PointerBits(true);

// The id is unsigned, so any id below the first one fails the first comparison, and the upper
// bound excludes 5915 and above.
bool IsSlotId(unsigned int id) {
    return id >= kFirstId && id < kFirstId + kSlotCount;
}

// Dialog "Set to": choose the display channel that shows the function. Dialog units 57 x 96 in
// the program's dialog font are about 86 x 156 pixels.
constexpr const char* kSetToDialog = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <class>id3006</class>
 <widget class="QDialog" name="id3006">
  <property name="geometry"><rect><x>0</x><y>0</y><width>86</width><height>156</height></rect></property>
  <property name="windowTitle"><string>Set to</string></property>
  <layout class="QVBoxLayout" name="layout">
   <item><widget class="QRadioButton" name="id5005"><property name="text"><string>Channel A</string></property></widget></item>
   <item><widget class="QRadioButton" name="id5006"><property name="text"><string>Channel B</string></property></widget></item>
   <item><widget class="QRadioButton" name="id5007"><property name="text"><string>Channel C</string></property></widget></item>
   <item><widget class="QRadioButton" name="id5008"><property name="text"><string>Channel D</string></property></widget></item>
   <item><widget class="Line" name="divider"><property name="orientation"><enum>Qt::Horizontal</enum></property></widget></item>
   <item><widget class="QPushButton" name="id1"><property name="text"><string>OK</string></property><property name="default"><bool>true</bool></property></widget></item>
   <item><widget class="QPushButton" name="id2"><property name="text"><string>Cancel</string></property></widget></item>
  </layout>
 </widget>
 <resources/>
 <connections/>
</ui>
)";

// Dialog "FFT preview": an empty frame of 162 x 115 dialog units.
constexpr const char* kFftPreviewDialog = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <class>id3016</class>
 <widget class="QDialog" name="id3016">
  <property name="geometry"><rect><x>0</x><y>0</y><width>243</width><height>187</height></rect></property>
  <property name="windowTitle"><string>FFT preview</string></property>
 </widget>
 <resources/>
 <connections/>
</ui>
)";

} // namespace

extern "C" {

// Returns one of the static name strings for a slot id; any other id gives a null pointer.
const char* k740fnc_string(unsigned int id) {
    return IsSlotId(id) ? kNames[id - kFirstId] : nullptr;
}

const unsigned char* k740fnc_face(unsigned int id) {
    if (!IsSlotId(id))
        return nullptr;
    const std::size_t slot = id - kFirstId;
    // A slot past the last face picture takes the last one. Id 5913 gives slot 12, which becomes
    // face 10, the no-function picture.
    return kFaces[slot < kFaces.size() ? slot : kFaces.size() - 1].data();
}

// The face nibbles index this 16-entry table directly.
const unsigned int* k740fnc_palette(void) {
    return kPalette;
}

// Only the first slot id has a pointer; any other id returns 0 and writes nothing to the outputs.
// Each output pointer may be null and is then skipped. The hot spot is (0, 0), the top-left pixel
// where the arrow's tip is drawn.
int k740fnc_pointer(unsigned int id, const unsigned char** image, const unsigned char** mask,
                    int* hotX, int* hotY) {
    if (id != kFirstId)
        return 0;
    if (image)
        *image = kPointerImage.data();
    if (mask)
        *mask = kPointerMask.data();
    if (hotX)
        *hotX = 0;
    if (hotY)
        *hotY = 0;
    return 1;
}

// Returns the dialog's layout as Qt Designer XML text held in a static string. Any other id gives
// a null pointer.
const char* k740fnc_dialog(unsigned int id) {
    if (id == K740FNC_SET_TO_DIALOG)
        return kSetToDialog;
    if (id == K740FNC_FFT_PREVIEW_DIALOG)
        return kFftPreviewDialog;
    return nullptr;
}

} // extern "C"
