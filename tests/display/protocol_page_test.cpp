// The measuring protocol page: date line, which channels are listed and how, the graticule's
// elements and the traces scaled onto the page.
#include "display/protocol_page.h"
#include "support/fake_display_host.h"
#include "texts/texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <dlfcn.h>
#include <vector>

namespace k740 {
namespace {

// Weekday and month names follow tm_wday and tm_mon, where 0 is Sunday and January. The hour
// follows two spaces with no padding of its own; minutes and seconds always have two digits.
TEST(ProtocolDate, HourWithoutMinutesAndSecondsWithLeadingZero) {
    std::tm when{};
    when.tm_year = 2026 - 1900;
    when.tm_mon = 11;
    when.tm_mday = 16;
    when.tm_wday = 3;
    when.tm_hour = 9;
    when.tm_min = 5;
    when.tm_sec = 7;
    EXPECT_EQ(ProtocolDateLine(when), "Wednesday, 16. December 2026,  9:05:07");
    when.tm_hour = 23;
    when.tm_min = 59;
    when.tm_sec = 10;
    when.tm_wday = 0;
    when.tm_mon = 0;
    when.tm_mday = 1;
    EXPECT_EQ(ProtocolDateLine(when), "Sunday, 1. January 2026,  23:59:10");
}

// Channel A gets a ramp repeating 0..255 and channel B a flat 30. Channels A, B and D are shown, D
// carries function 7, traces are drawn as lines, and the display is painted once before any page
// is built. The page is 7000 × 9900, and every character is 50 wide.
class ProtocolPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(LoadTextLibrary());
        functions_ = OpenCompanionLibrary("libk740fnc.so");
        ASSERT_NE(functions_, nullptr) << dlerror();
        BindFunctionLibrary(functions_);
        colours_.fill(0x404040);
        colours_[ColourTraceA] = 0x00FF00;
        colours_[ColourTraceA + 3] = 0x0000FF;
        std::vector<uint8_t> a(kBufferBytes), b(kBufferBytes, 30);
        for (int i = 0; i < kBufferBytes; ++i) {
            a[static_cast<std::size_t>(i)] = static_cast<uint8_t>(i % 256);
        }
        dataA_ = a;
        dataB_ = b;
        for (int channel : {0, 1, 3}) {
            display_.ShowChannel(channel, true);
        }
        display_.SetFunction(7, 3);
        display_.SetLineMode(true);
        display_.SetData(dataA_.data(), dataB_.data(), 0, 0, 0, false);
        display_.Paint();
        page_.width = 7000;
        page_.height = 9900;
        page_.textHeight = 100;
        page_.textWidth = [](const std::string& text) {
            return static_cast<int>(text.size()) * 50;
        };
        options_.trace = {true, false, true, true}; // B not ticked, C not switched on
        when_.tm_hour = 9;
    }
    void TearDown() override {
        // Unbinding comes before dlclose, reversing the order of SetUp, so the binding never
        // outlives the library.
        BindFunctionLibrary(nullptr);
        dlclose(functions_);
        UnloadTextLibrary();
    }
    // Returns the first text on row y that is not a '#' colour mark, so a mark on the same row is
    // never returned in place of the line.
    const PageText* TextAt(const ProtocolPage& page, int y) const {
        for (const auto& t : page.texts) {
            if (t.y == y && t.text != "#") {
                return &t;
            }
        }
        return nullptr;
    }

    void* functions_ = nullptr;
    test::FakeDisplayHost host_;
    DisplayColours colours_{};
    TDisplay display_{host_.Links(), colours_, DisplayPositions{}};
    ReadoutModel readout_;
    std::vector<uint8_t> dataA_, dataB_;
    PageGeometry page_;
    PrintOptions options_;
    std::tm when_{};
};

// The title is centred: 18 characters × 50 = 900, so x = 3500 - 450. The listing starts at B = 3 ×
// 2475 = 7425, where the graticule ends, with one line every 200. The time line comes first, then
// channels A to D, and each channel keeps its row even when left out.
TEST_F(ProtocolPageTest, ListsSwitchedOnTickedChannelsWithFunctionNames) {
    const ProtocolPage page =
        BuildProtocolPage(page_, options_, display_, readout_, colours_, when_);
    const int B = 3 * (9900 / 4);
    ASSERT_NE(TextAt(page, 100), nullptr);
    EXPECT_EQ(TextAt(page, 100)->text, "Measuring Protocol");
    EXPECT_EQ(TextAt(page, 100)->x, 3500 - 18 * 50 / 2);
    ASSERT_NE(TextAt(page, B + 100), nullptr);
    EXPECT_EQ(TextAt(page, B + 100)->text.rfind(TextById(kTextProtocolTime), 0), 0u);
    ASSERT_NE(TextAt(page, B + 300), nullptr);
    EXPECT_EQ(TextAt(page, B + 300)->text,
              std::string(TextById(1014)) + readout_.ChannelLine(0, false, false));
    EXPECT_EQ(TextAt(page, B + 500), nullptr) << "B is on but not ticked";
    EXPECT_EQ(TextAt(page, B + 700), nullptr) << "C is ticked but switched off";
    ASSERT_NE(TextAt(page, B + 900), nullptr);
    EXPECT_EQ(TextAt(page, B + 900)->text,
              std::string(TextById(1017)) + "  " + FunctionTextById(5907));
    EXPECT_EQ(std::count_if(page.texts.begin(), page.texts.end(),
                            [](const PageText& t) { return t.text == "#"; }),
              0)
        << "no colour marks in black mode";

    // In colour mode one '#' mark is added at x = 7000 / 12 = 583 for each listed channel, in that
    // channel's trace colour: A's first, then D's.
    options_.colour = true;
    const ProtocolPage coloured =
        BuildProtocolPage(page_, options_, display_, readout_, colours_, when_);
    std::vector<Rgb> marks;
    for (const auto& t : coloured.texts) {
        if (t.text == "#") {
            EXPECT_EQ(t.x, 7000 / 12);
            marks.push_back(t.colour);
        }
    }
    EXPECT_EQ(marks, (std::vector<Rgb>{0x00FF00, 0x0000FF}));
}

// Lines are told apart by dash and width. The frame is 4 dashed lines, the ticks are solid lines
// of width 1, and traces have width 2 with 499 segments per 500-point trace. The grid adds 7 + 9
// dashed lines, and the vertical cursors add two solid wide lines.
TEST_F(ProtocolPageTest, GraticuleAndTracesOnThePage) {
    const auto count = [](const ProtocolPage& page, bool dashed, int width) {
        return std::count_if(page.lines.begin(), page.lines.end(), [&](const PageLine& l) {
            return l.dashed == dashed && l.width == width;
        });
    };
    const ProtocolPage plain =
        BuildProtocolPage(page_, options_, display_, readout_, colours_, when_);
    EXPECT_EQ(count(plain, true, 1), 4) << "the frame";
    EXPECT_EQ(count(plain, false, 1), 2 * 79 + 2 * 99) << "the ticks";
    EXPECT_EQ(count(plain, false, 2), 2 * 499) << "A and D in line mode";
    options_.grid = true;
    options_.verticalCursors = true;
    const ProtocolPage gridded =
        BuildProtocolPage(page_, options_, display_, readout_, colours_, when_);
    EXPECT_EQ(count(gridded, true, 1), 4 + 7 + 9);
    EXPECT_EQ(count(gridded, false, 2), 2 * 499 + 2);

    // Channel A's first segment starts at X(0) = L and Y(v) = T + v (H - 2T) / 256.
    const int L = 7000 / 14, T = 9900 / 4;
    // With L = 500 and T = 2475, display value v maps to 2475 + v × 4950 / 256. The first width-2
    // line is expected to be channel A's first segment.
    const PageLine* first = nullptr;
    for (const auto& l : plain.lines) {
        if (l.width == 2) {
            first = &l;
            break;
        }
    }
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->x0, L);
    EXPECT_EQ(first->y0, T + display_.CurrentTrace(0)[0] * (9900 - 2 * T) / 256);
    EXPECT_EQ(first->colour, 0u) << "black mode";
    // Every line must start inside the rectangle from L to W - L and from T to H - T, the area of
    // the graticule.
    for (const auto& l : plain.lines) {
        EXPECT_TRUE(l.x0 >= L && l.x0 <= 7000 - L && l.y0 >= T && l.y0 <= 9900 - T);
    }
}

} // namespace
} // namespace k740
