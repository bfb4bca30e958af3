// The roll chart and the roll speed: columns completed per block, where they are drawn, peak
// modes, grid dots and the gap line.
#include "files/roll_speed.h"
#include "files/roll_view.h"

#include <gtest/gtest.h>

#include <vector>

namespace k740 {
namespace {

// Each row gives a time base and speed with the expected samples per pixel. Speed 0 gives the
// largest counts. Speeds 15 and 40 at time base 21 give the same 100. Out-of-range pairs such as
// {0, 0} and {3, 5} give 1.
TEST(RollSpeed, SamplesPerPixelFromTimeBaseAndSpeed) {
    const struct {
        int timeBase, speed, spp;
    } cases[] = {
        {10, 10, 1},      {10, 0, 2000},    {10, 1, 1000},    {21, 0, 10000000},
        {20, 0, 5000000}, {19, 0, 2000000}, {18, 0, 1000000}, {14, 2, 10000},
        {3, 5, 1},        {21, 15, 100},    {21, 40, 100},    {0, 0, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RollSamplesPerPixel(c.timeBase, c.speed), c.spp) << c.timeBase << "/" << c.speed;
    }
}

// The function counts the multiples of the third argument in the half-open range (counter, counter
// + n]. For (4, 1, 5), 5 lies in (4, 5], giving 1. For (5, 4, 5), the range (5, 9] holds none, so
// the counter value itself never counts. Zero samples give 0.
TEST(RollColumns, CountsTheMultiplesTheCounterPasses) {
    EXPECT_EQ(CompletedRollColumns(3, 12, 5), 3); // passes 5, 10 and 15
    EXPECT_EQ(CompletedRollColumns(0, 10, 5), 2);
    EXPECT_EQ(CompletedRollColumns(4, 1, 5), 1);
    EXPECT_EQ(CompletedRollColumns(5, 4, 5), 0);
    EXPECT_EQ(CompletedRollColumns(7, 32766, 1), 32766);
    EXPECT_EQ(CompletedRollColumns(0, 0, 1), 0);
}

// raster_ is declared before view_ because view_ is constructed with a reference to it. Each test
// starts from a black raster with distinct trace, grid and warning colours.
class RollViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        colours_.trace = {0x00FF00, 0xFFFF00};
        colours_.grid = 0x808080;
        colours_.background = 0x000000;
        colours_.warning = 0xFF0000;
        view_.SetColours(colours_);
        raster_.Fill(colours_.background);
    }
    Raster raster_;
    TRollView view_{raster_};
    RollColours colours_;
};

// Counter 3 plus 12 samples reaches 15, passing 5, 10 and 15, so three columns complete. The old
// content moves left by three and the new columns fill x = 497 to 499. A value v is drawn at y =
// 255 - v.
TEST_F(RollViewTest, BlockScrollsByItsColumnsAndDrawsThemAtTheRightEdge) {
    view_.SetSamplesPerPixel(5);
    view_.SetPeakMode(0);
    view_.SetCounter(3);
    raster_.SetPixel(499, 0, 0x123456, RasterOp::Copy);
    std::vector<uint8_t> a(12), b(12, 200);
    for (int i = 0; i < 12; ++i) {
        a[i] = static_cast<uint8_t>(10 + i);
    }
    view_.Append(a.data(), b.data(), 12);
    EXPECT_EQ(view_.Counter(), 15u);
    EXPECT_EQ(raster_.PixelAt(496, 0), 0x123456u) << "old content moved left by three";
    EXPECT_EQ(raster_.PixelAt(499, 0), 0u);
    // Columns end at samples 1, 6 and 11: maxima 11, 16, 21 of A; B is constant.
    EXPECT_EQ(raster_.PixelAt(497, 255 - 11), colours_.trace[0]);
    EXPECT_EQ(raster_.PixelAt(498, 255 - 16), colours_.trace[0]);
    EXPECT_EQ(raster_.PixelAt(499, 255 - 21), colours_.trace[0]);
    // The constant B of 200 is drawn in each new column, while column 496 is old content and stays
    // black.
    for (int x = 497; x < 500; ++x) {
        EXPECT_EQ(raster_.PixelAt(x, 255 - 200), colours_.trace[1]) << x;
    }
    EXPECT_EQ(raster_.PixelAt(496, 255 - 200), 0u);
}

// With the counter at 0 and 5 samples per pixel, columns complete at counters 5 and 10. Those are
// the only two, so they must occupy x = 498 and 499. A = 100 is drawn at y = 155.
TEST_F(RollViewTest, ColumnsAlwaysLandOnTheFreshlyScrolledPixels) {
    view_.SetSamplesPerPixel(5);
    const std::vector<uint8_t> a(10, 100), b(10, 50);
    view_.Append(a.data(), b.data(), 10); // completes at i = 4 and 9
    EXPECT_EQ(raster_.PixelAt(498, 155), colours_.trace[0]);
    EXPECT_EQ(raster_.PixelAt(499, 155), colours_.trace[0]);
    EXPECT_EQ(raster_.PixelAt(497, 155), 0u);
}

// The raster and the counter are reset in every case, so each draws exactly one column at x = 499.
// For the mean, (10 + 40 + 20 + 30) / 4 = 25. B is 0 and would sit at y = 255 if it were shown.
TEST_F(RollViewTest, PeakModesTakeMaximumMinimumOrMean) {
    const uint8_t a[4] = {10, 40, 20, 30};
    const uint8_t b[4] = {0, 0, 0, 0};
    const struct { int mode, value; } cases[] = {{0, 40}, {2, 10}, {1, 25}};
    for (const auto& c : cases) {
        raster_.Fill(0);
        view_.SetSamplesPerPixel(4);
        view_.SetCounter(0);
        view_.SetPeakMode(c.mode);
        view_.ShowChannel(1, false);
        view_.Append(a, b, 4);
        EXPECT_EQ(raster_.PixelAt(499, 255 - c.value), colours_.trace[0]) << c.mode;
        EXPECT_EQ(raster_.PixelAt(499, 255), 0u) << "hidden channel B is not drawn";
    }
}

// Fifty columns end at x = 499, so column 1 is at 450. The minor dot row y = 32 is marked every
// fifth column, e.g. column 5 at counter 10. The row y = 6 is marked only on every fiftieth
// column, here column 50 at counter 100.
TEST_F(RollViewTest, GridDotsEveryFiveAndFiftyColumns) {
    view_.SetGrid(true);
    view_.SetSamplesPerPixel(2);
    const std::vector<uint8_t> a(100, 128), b(100, 128);
    view_.Append(a.data(), b.data(), 100); // 50 columns at counters 2, 4, ..., 100
    // Column k (counter 2k) is at x = 450 + k - 1.
    EXPECT_EQ(raster_.PixelAt(450 + 5 - 1, 32), colours_.grid); // counter 10
    EXPECT_EQ(raster_.PixelAt(450 + 4 - 1, 32), 0u);            // counter 8
    EXPECT_EQ(raster_.PixelAt(499, 6), colours_.grid);          // counter 100: major
    EXPECT_EQ(raster_.PixelAt(450 + 5 - 1, 6), 0u);             // minor column only
}

// The gap scrolls by one column, so the pixel at 499 moves to 498. Rows 0 to 254 of the new column
// take the warning colour.
TEST_F(RollViewTest, GapIsOneScrolledColumnWithAWarningLine) {
    raster_.SetPixel(499, 7, 0x00FF00, RasterOp::Copy);
    view_.Gap();
    EXPECT_EQ(raster_.PixelAt(498, 7), 0x00FF00u);
    for (int y = 0; y < 255; ++y) {
        ASSERT_EQ(raster_.PixelAt(499, y), colours_.warning) << y;
    }
    EXPECT_EQ(view_.Counter(), 0u) << "a gap takes no samples";
}

} // namespace
} // namespace k740
