// Names, switch faces, drag pointer and dialog forms carried by the plug-in.
#include "fnclib/k740fnc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

TEST(Resources, SlotNames) {
    // Expected text for ids 5901 upward, indexed by slot minus one; the last four slots all carry
    // the same text.
    const char* names[K740FNC_SLOT_COUNT] = {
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
    for (int slot = 1; slot <= K740FNC_SLOT_COUNT; ++slot)
        EXPECT_STREQ(k740fnc_string(5900 + slot), names[slot - 1]) << slot;
    // Ids on both sides of the slot range, zero, and an id outside the range all give nullptr.
    for (unsigned id : {0u, 5900u, 5915u, 3006u})
        EXPECT_EQ(k740fnc_string(id), nullptr) << id;
}

// Pixel (x, y) of a face as a palette index.
int Pixel(const unsigned char* face, int x, int y) {
    // Faces pack two pixels per byte with K740FNC_FACE_STRIDE bytes per row, so column x lies in
    // byte x / 2 of its row.
    const unsigned char pair = face[y * K740FNC_FACE_STRIDE + x / 2];
    // Even columns take the high nibble: a byte 0xA3 gives 10 at x = 0 and 3 at x = 1.
    return x % 2 == 0 ? pair >> 4 : pair & 0x0F;
}

TEST(Resources, EveryFunctionHasItsOwnFace) {
    std::set<std::string> distinct;
    const unsigned char* background = nullptr;
    for (int slot = 1; slot <= K740FNC_SLOT_COUNT; ++slot) {
        const unsigned char* face = k740fnc_face(5900 + slot);
        ASSERT_NE(face, nullptr) << slot;
        std::set<int> colours;
        for (int y = 0; y < K740FNC_FACE_HEIGHT; ++y) {
            for (int x = 0; x < K740FNC_FACE_WIDTH; ++x)
                colours.insert(Pixel(face, x, y));
        }
        // A face that uses a single palette index is a flat fill with nothing drawn on it.
        EXPECT_GE(colours.size(), 2u) << "slot " << slot << " draws nothing";
        // Whole faces become set keys, so slots with byte-identical faces count once.
        distinct.insert(std::string(reinterpret_cast<const char*>(face), K740FNC_FACE_BYTES));
        // Slot 11 is reached before the later slots, so background is set before any comparison
        // uses it.
        if (slot == 11)
            background = face;
        // Slots 12 onward must reuse slot 11's face byte for byte.
        if (slot > 11) {
            EXPECT_EQ(std::memcmp(face, background, K740FNC_FACE_BYTES), 0) << slot;
        }
    }
    // Ten functions and one face for the empty slots.
    EXPECT_EQ(distinct.size(), 11u);
    EXPECT_EQ(k740fnc_face(5900), nullptr);
    EXPECT_EQ(k740fnc_face(5915), nullptr);
    // The nibbles that Pixel returns index this palette; entries 0, 7 and 15 are pinned here.
    const unsigned int* palette = k740fnc_palette();
    EXPECT_EQ(palette[0], 0x000000u);
    EXPECT_EQ(palette[7], 0xC0C0C0u);
    EXPECT_EQ(palette[15], 0xFFFFFFu);
    // The corner of a face is the grey of a switch.
    EXPECT_EQ(Pixel(k740fnc_face(5901), 0, 0), 7);
}

TEST(Resources, DragPointerIsDrawnWhereItsMaskIs) {
    const unsigned char* image = nullptr;
    const unsigned char* mask = nullptr;
    int hotX = -1, hotY = -1;
    // Only id 5901 has a pointer; the call fills image, mask and the hot spot and returns 1.
    ASSERT_EQ(k740fnc_pointer(5901, &image, &mask, &hotX, &hotY), 1);
    ASSERT_NE(image, nullptr);
    ASSERT_NE(mask, nullptr);
    int drawn = 0;
    // Image and mask are 1-bit planes of K740FNC_POINTER_BYTES each; a set image bit is allowed
    // only where the mask bit is also set.
    for (int i = 0; i < K740FNC_POINTER_BYTES; ++i) {
        EXPECT_EQ(image[i] & ~mask[i], 0) << "black pixel outside the mask in byte " << i;
        drawn += __builtin_popcount(mask[i]);
    }
    // More than 100 mask bits rules out an empty pointer. The hot spot's bit is then read from
    // rows of 4 bytes, high bit first: hotX = 10, hotY = 2 reads byte 9, bit 0x20.
    EXPECT_GT(drawn, 100);
    // The hot spot is a drawn pixel.
    EXPECT_TRUE(mask[hotY * 4 + hotX / 8] & (0x80 >> (hotX % 8)));
    EXPECT_EQ(k740fnc_pointer(5902, &image, &mask, &hotX, &hotY), 0);
    // Null output pointers are accepted, and the return value alone reports that the pointer
    // exists.
    EXPECT_EQ(k740fnc_pointer(5901, nullptr, nullptr, nullptr, nullptr), 1);
}

TEST(Resources, DialogForms) {
    // Each dialog is returned as one markup text; the checks only search it for substrings, so the
    // order and spacing of parts are free.
    const char* setTo = k740fnc_dialog(K740FNC_SET_TO_DIALOG);
    ASSERT_NE(setTo, nullptr);
    const std::string form = setTo;
    for (const char* part : {"<string>Set to</string>", "name=\"id5005\"", "name=\"id5006\"",
                             "name=\"id5007\"", "name=\"id5008\"", "<string>Channel A</string>",
                             "<string>Channel D</string>", "name=\"id1\"", "<string>OK</string>",
                             "name=\"id2\"", "<string>Cancel</string>", "class=\"Line\""})
        EXPECT_NE(form.find(part), std::string::npos) << part;
    const char* preview = k740fnc_dialog(K740FNC_FFT_PREVIEW_DIALOG);
    ASSERT_NE(preview, nullptr);
    EXPECT_NE(std::string(preview).find("<string>FFT preview</string>"), std::string::npos);
    // An id that is not a dialog gives nullptr.
    EXPECT_EQ(k740fnc_dialog(3000), nullptr);
}

} // namespace
