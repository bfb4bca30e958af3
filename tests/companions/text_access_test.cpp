// Texts by id: the real text library, cutting to the buffers, the empty-text fallback and a
// missing library.
#include "texts/texts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <dlfcn.h>
#include <string>
#include <vector>

namespace k740 {
namespace {

// Fixture for the text-access tests. The text library and the bound function library live in the
// free functions' shared state, so each test starts from whatever the previous one left unless
// TearDown resets it.
class TextAccessTest : public ::testing::Test {
protected:
    // Unloads and unbinds before closing the handles, so no binding still refers to a library that
    // dlclose has just released.
    void TearDown() override {
        UnloadTextLibrary();
        BindFunctionLibrary(nullptr);
        for (void* handle : opened_)
            dlclose(handle);
    }

    // Opens a companion library by file name and reports dlerror's text on failure. It keeps each
    // non-null handle for TearDown to close and still returns null, so a caller can pass on the
    // failure.
    void* Open(const char* name) {
        void* handle = OpenCompanionLibrary(name);
        EXPECT_NE(handle, nullptr) << name << ": " << dlerror();
        if (handle)
            opened_.push_back(handle);
        return handle;
    }

    // Only handles opened through Open are recorded; handles from direct OpenCompanionLibrary
    // calls are not closed here.
    std::vector<void*> opened_;
};

// Every text id the program uses: messages and captions, then the help bubbles of the controls.
constexpr int kCitedIds[] = {
    1000, 1001, 1002, 1003, 1004, 1005, 1010, 1011, 1012, 1013, 1014, 1015, 1016, 1017, 1020, 1021,
    1022, 1023, 1024, 1025, 1026, 1027, 1028, 1029, 1030, 1031, 1033, 1034, 1035, 1036, 1037, 1038,
    1039, 1040, 1041, 1042, 1043, 1044, 1045, 1046, 1047, 1051, 1052, 1053, 1054, 1055, 1056, 5000,
    5001, 5002, 5003, 5004, 5005, 5006, 5007, 5008, 5009, 5010, 5011, 5012, 5015, 5016, 5035, 5036,
    5037, 5038, 5043, 5044, 5047, 5048, 5049, 5050, 5051, 5052, 5053, 5054, 5055, 5056, 5057, 5058,
    5059, 5060, 5061, 5062, 5067, 5068, 5069, 5070, 5071, 5072, 5073, 5074, 5075, 5076, 5085, 5086,
    5087, 5088, 5095, 5096, 5097, 5098, 5103, 5104, 5109, 5110, 5112, 5113, 5114, 5115, 5116, 5117,
    5118, 5119, 5120, 5121, 5124, 5125, 5126, 5127, 5128, 5129, 5130, 5131, 5132, 5133, 5134, 5135,
    5137, 5138, 5139, 5140, 5141, 5143, 5144, 5145, 5146, 5147, 5148, 5150, 5151, 5156, 5157, 5158,
    5159, 5160, 5161, 5162, 5163, 5164, 5165, 5166, 5167, 5168, 5169, 5170, 5171,
};

// Each cited id must give a nonempty text of at most 127 bytes. Any other id, including gaps such
// as 1006 or 1032, zero and negatives, gives an empty string instead of failing.
TEST_F(TextAccessTest, TextLibraryHasEveryCitedIdAndNoOther) {
    ASSERT_TRUE(LoadTextLibrary());
    ASSERT_TRUE(TextLibraryLoaded());
    for (int id : kCitedIds) {
        const std::string text = TextById(id);
        EXPECT_FALSE(text.empty()) << id;
        EXPECT_LE(text.size(), 127u) << id;
    }
    EXPECT_STREQ(TextById(1003), "Auto");
    EXPECT_STREQ(TextById(5050), "Trigger on channel A");
    for (int id : {0, 999, 1006, 1032, 1048, 4999, 5013, 5999, 5901, 6000, -1})
        EXPECT_STREQ(TextById(id), "") << id;
}

TEST_F(TextAccessTest, CaptionAndTextHaveTheirOwnBuffers) {
    ASSERT_TRUE(LoadTextLibrary());
    const char* text = TextById(1021);
    const char* caption = CaptionById(1010);
    EXPECT_STREQ(caption, "Instrument error");
    EXPECT_NE(std::strstr(text, "calibration"), nullptr) << text;
    // A second call of the same function overwrites its own buffer only.
    const char* again = TextById(1054);
    // The same pointer comes back, so TextById reuses one buffer. The old pointer now reads the
    // new text, while the caption in CaptionById's buffer is untouched.
    EXPECT_EQ(again, text);
    EXPECT_STREQ(text, "Starting the oscilloscope...");
    EXPECT_STREQ(caption, "Instrument error");
}

TEST_F(TextAccessTest, LongTextsAreCutAndEmptyTextsFallBackToEmpty) {
    // The fixture library supplies edge cases: texts longer than the buffer, ids whose lookup
    // yields empty, and a short text that passes unchanged.
    ASSERT_TRUE(LoadTextLibrary("libk740txt_fixture.so"));
    EXPECT_EQ(std::string(TextById(1)), std::string(127, 'x'));
    EXPECT_EQ(std::string(CaptionById(1)), std::string(127, 'x'));
    EXPECT_STREQ(TextById(2), "");
    EXPECT_STREQ(TextById(5), "");
    EXPECT_STREQ(TextById(4), "short");
    // A two-byte character that does not fit is left out whole.
    const std::string wide = TextById(3);
    // The two-byte character at bytes 124 and 125 fits. The next one would need bytes 126 and 127,
    // past the 127-byte limit, so it is dropped whole and 126 bytes remain.
    EXPECT_EQ(wide.size(), 126u);
    EXPECT_EQ(wide.substr(124), "\xC3\xA9");
}

TEST_F(TextAccessTest, MissingLibraryLeavesAllTextsEmpty) {
    ASSERT_TRUE(LoadTextLibrary());
    // A failed load also discards the library loaded before it, leaving every text and caption
    // empty.
    EXPECT_FALSE(LoadTextLibrary("libk740txt_missing.so"));
    EXPECT_FALSE(TextLibraryLoaded());
    for (int id : {1000, 1010, 1025, 5050}) {
        EXPECT_STREQ(TextById(id), "") << id;
        EXPECT_STREQ(CaptionById(id), "") << id;
    }
    // A library without the text interface counts as missing too.
    EXPECT_FALSE(LoadTextLibrary("libk740fnc.so"));
    EXPECT_STREQ(TextById(1000), "");
}

TEST_F(TextAccessTest, FunctionTextsComeFromTheBoundFunctionLibrary) {
    // With no function library bound, function texts are empty.
    EXPECT_STREQ(FunctionTextById(5901), "");
    BindFunctionLibrary(Open("libk740fnc.so"));
    EXPECT_STREQ(FunctionTextById(5907), "F(x) = Fast Fourier Transformation");
    EXPECT_STREQ(FunctionTextById(5914), "No function");
    EXPECT_STREQ(FunctionTextById(5915), "");
    // The function buffer holds 49 characters.
    BindFunctionLibrary(Open("libk740txt_fixture.so"));
    // Cut to 49 characters, a shorter limit than the 127 used for texts and captions.
    EXPECT_EQ(std::string(FunctionTextById(5901)), std::string(49, 'n'));
    // The text library is not consulted for function names.
    ASSERT_TRUE(LoadTextLibrary());
    // Id 5050 has a text in the text library, yet the bound fixture gives nothing for it.
    EXPECT_STREQ(FunctionTextById(5050), "");
}

TEST_F(TextAccessTest, CompanionLibrariesLoadByFileName) {
    EXPECT_NE(Open("libk740txt.so"), nullptr);
    // Called directly rather than through Open, so the expected null neither fails the test nor
    // gets recorded for closing.
    EXPECT_EQ(OpenCompanionLibrary("libk740_no_such_library.so"), nullptr);
}

} // namespace
} // namespace k740
