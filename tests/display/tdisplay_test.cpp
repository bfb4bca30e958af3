// Pixel tests of the trace display's picture: XOR bookkeeping, block change test, zoom groups,
// special display values, grid, envelope, markers and watermarks.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "display/tdisplay.h"
#include "support/fake_display_host.h"

namespace k740 {
namespace {

// The background is black, so a raster holding only kBlack means nothing is drawn.
constexpr Rgb kBlack = 0x000000;
constexpr Rgb kGreen = 0x00FF00;
constexpr Rgb kYellow = 0xFFFF00;
constexpr Rgb kGrey = 0x808080;

// Each trace gets its own colour, so counting kGreen counts channel A alone. H1 and V1 share red,
// H2 and V2 share blue, and all four loaded traces are 0x404040.
DisplayColours TestColours() {
    DisplayColours c{};
    c[ColourTraceA] = kGreen;
    c[ColourTraceA + 1] = kYellow;
    c[ColourTraceA + 2] = 0x00FFFF;
    c[ColourTraceA + 3] = 0xFF00FF;
    c[ColourCursorH1] = 0xFF0000;
    c[ColourCursorH2] = 0x0000FF;
    c[ColourCursorV1] = 0xFF0000;
    c[ColourCursorV2] = 0x0000FF;
    c[ColourCursorRef] = 0xFFFFFF;
    c[ColourGrid] = kGrey;
    c[ColourBackground] = kBlack;
    for (int i = 0; i < 4; ++i) {
        c[ColourLoadedA + i] = 0x404040;
    }
    return c;
}

using Memory = std::vector<uint8_t>;

// Only the first kMemorySamples are filled. periods counts whole waves across 500 samples, one
// screen at zoom 1. Amplitude 127 keeps every sample within 1..255, since the cast cuts toward
// zero.
Memory Sine(double periods, double phase = 0, int amplitude = 90) {
    Memory m(kBufferBytes, 0);
    for (int i = 0; i < kMemorySamples; ++i) {
        m[i] =
            static_cast<uint8_t>(128 + amplitude * std::sin(phase + 2 * M_PI * periods * i / 500));
    }
    return m;
}

Memory Flat(uint8_t sample) {
    return Memory(kBufferBytes, sample);
}

// Members are initialised in declaration order, so host and colours exist before display takes
// them. b is channel B's memory and stays flat zero unless a test replaces it.
struct Fixture {
    test::FakeDisplayHost host;
    DisplayColours colours = TestColours();
    TDisplay display{host.Links(), colours, DisplayPositions{}};
    Memory b = Flat(0);

    void Record(Memory a) {
        // The display may clear the tail of the buffers it is given: give it copies.
        data = std::move(a);
        // The record is announced before its data is set. Data set without the announcement, as at
        // start-up, yields no trace statistics (see TraceStatsAndSampleCopy).
        display.NoteRecordAcquired();
        display.SetData(data.data(), b.data(), 0, 0, 0, false);
        display.Refresh();
    }
    Memory data;
};

int CountColour(const Raster& r, Rgb colour) {
    int n = 0;
    for (int y = 0; y < Raster::kHeight; ++y) {
        for (int x = 0; x < Raster::kWidth; ++x) {
            n += r.PixelAt(x, y) == colour;
        }
    }
    return n;
}

bool SamePicture(const Raster& a, const Raster& b) {
    return std::equal(a.Bits(), a.Bits() + Raster::kWidth * Raster::kHeight, b.Bits());
}

// Each line leaves out its end point, so a polyline draws each inner vertex once, as the start of
// the next segment, and XOR does not cancel it. Drawing everything a second time with XOR returns
// the raster to all black.
TEST(Raster, LineLeavesOutItsEndPointAndXorTwiceRestores) {
    Raster r;
    r.Line(10, 10, 20, 10, kGreen, RasterOp::Xor);
    EXPECT_EQ(r.PixelAt(10, 10), kGreen);
    EXPECT_EQ(r.PixelAt(19, 10), kGreen);
    EXPECT_EQ(r.PixelAt(20, 10), kBlack);
    r.Line(5, 5, 5, 5, kGreen, RasterOp::Xor);
    EXPECT_EQ(r.PixelAt(5, 5), kBlack) << "a line of zero length draws nothing";

    const Point path[] = {{0, 0}, {30, 40}, {60, 2}, {61, 255}};
    r.Polyline(path, 4, kYellow, RasterOp::Xor);
    EXPECT_EQ(r.PixelAt(0, 0), kYellow);
    EXPECT_EQ(r.PixelAt(30, 40), kYellow) << "inner vertices are drawn once";
    r.Polyline(path, 4, kYellow, RasterOp::Xor);
    r.Line(10, 10, 20, 10, kGreen, RasterOp::Xor);
    EXPECT_EQ(CountColour(r, kBlack), Raster::kWidth * Raster::kHeight);
}

TEST(Raster, LinesMatchAPointByPointBresenham) {
    // The reference: one decision per pixel, the end point left out.
    auto reference = [](Raster& r, int x0, int y0, int x1, int y1) {
        const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
        const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        const bool xMajor = dx >= dy;
        const int major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
        // This is integer Bresenham starting from err = 2·minor - major. The minor axis steps only
        // when err is strictly positive, so ties keep to the major axis.
        int x = x0, y = y0, err = 2 * minor - major;
        for (int i = 0; i < major; ++i) {
            r.SetPixel(x, y, kGreen, RasterOp::Xor);
            if (err > 0) {
                (xMajor ? y : x) += xMajor ? sy : sx;
                err -= 2 * major;
            }
            err += 2 * minor;
            (xMajor ? x : y) += xMajor ? sx : sy;
        }
    };
    // A fixed linear congruential seed makes the 500 rounds identical on every run, and the shift
    // keeps the upper bits. Three rounds in four end within three columns of their start.
    uint32_t seed = 99;
    auto next = [&] { return (seed = seed * 1103515245 + 12345) >> 16; };
    for (int round = 0; round < 500; ++round) {
        const int x0 = next() % 500, y0 = next() % 256;
        // Mostly steep lines of a few columns, as traces draw them, and some of any slope.
        const int x1 = round % 4 ? std::clamp(x0 + static_cast<int>(next() % 7) - 3, 0, 499)
                                 : static_cast<int>(next() % 500);
        const int y1 = next() % 256;
        Raster drawn, expected;
        drawn.Line(x0, y0, x1, y1, kGreen, RasterOp::Xor);
        reference(expected, x0, y0, x1, y1);
        ASSERT_TRUE(SamePicture(drawn, expected))
            << "(" << x0 << "," << y0 << ")-(" << x1 << "," << y1 << ")";
    }
}

// The line at y = -1 lies wholly outside and draws nothing. The line at x = 3 keeps rows 250..255,
// which is 6 pixels.
TEST(Raster, ClipsOutsidePoints) {
    Raster r;
    r.Line(-5, -1, 505, -1, kGreen, RasterOp::Copy);
    r.Line(3, 250, 3, 300, kGreen, RasterOp::Copy);
    EXPECT_EQ(r.PixelAt(3, 255), kGreen);
    EXPECT_EQ(CountColour(r, kGreen), 6);
}

// In dot mode each of the 500 columns is one pixel. Hiding after a newer record removes the trace
// drawn from the older one, and a record taken while hidden draws nothing.
TEST(TDisplay, ShowingATraceDrawsItAndHidingRemovesIt) {
    Fixture f;
    f.display.ShowChannel(0, true);
    f.Record(Sine(2));
    EXPECT_TRUE(f.display.ChannelShown(0));
    EXPECT_EQ(CountColour(f.display.Picture(), kGreen), 500) << "one dot per column";

    f.Record(Sine(2, 1.0)); // a new record, then the switch turns the channel off
    f.display.ShowChannel(0, false);
    f.display.Refresh();
    EXPECT_EQ(CountColour(f.display.Picture(), kBlack), Raster::kWidth * Raster::kHeight);
    f.display.ShowChannel(0, true);
    f.Record(Sine(2));
    EXPECT_TRUE(f.display.ChannelShown(0));
    f.display.ShowChannel(0, false);
    f.Record(Sine(2));
    EXPECT_FALSE(f.display.ChannelShown(0));
    EXPECT_EQ(CountColour(f.display.Picture(), kBlack), Raster::kWidth * Raster::kHeight);
}

// An erase followed by a refresh draws the trace exactly once, where an XOR over the old pixels
// would remove it. Line mode gives more than 500 pixels because steep segments cover several rows.
TEST(TDisplay, EraseTurnsAShownTraceIntoOneDrawNotASecondXor) {
    Fixture f;
    f.display.ShowChannel(0, true);
    f.display.SetLineMode(true);
    f.Record(Sine(3));
    const Raster before = f.display.Picture();
    f.display.Invalidate(true);
    f.display.Refresh();
    EXPECT_TRUE(SamePicture(before, f.display.Picture()));
    EXPECT_GT(CountColour(f.display.Picture(), kGreen), 500);
}

// Sending the same bytes again causes no pixel write at all, because every block compares equal.
TEST(TDisplay, UnchangedRecordDrawsNothing) {
    Fixture f;
    f.display.ShowChannel(0, true);
    f.display.SetLineMode(true);
    f.Record(Sine(2));
    const Raster before = f.display.Picture();
    const uint64_t writes = f.display.Picture().PixelWrites();
    f.Record(Sine(2));
    EXPECT_EQ(f.display.Picture().PixelWrites(), writes);
    EXPECT_TRUE(SamePicture(before, f.display.Picture()));
}

// Blocks start every ten columns, and each block's polyline ends on the next block's first column.
// The last block, 490..499, has no next block, so its ten points end at 499.
TEST(TDisplay, OnlyChangedBlocksAreRedrawnAndTheLastBlockHasTenPoints) {
    Fixture f;
    f.display.ShowChannel(0, true);
    f.display.SetLineMode(true);
    f.Record(Flat(155)); // display value 100
    // The last block's polyline ends at x = 499, which is not drawn.
    EXPECT_EQ(f.display.Picture().PixelAt(498, 100), kGreen);
    EXPECT_EQ(f.display.Picture().PixelAt(499, 100), kBlack);

    // A change at column 499 is compared by the last block only and redraws just it.
    Memory m = Flat(155);
    // Sample 55 is display value 200 at column 499, a column only the last block reads.
    m[499] = 55;
    uint64_t writes = f.display.Picture().PixelWrites();
    f.Record(m);
    const uint64_t lastBlockWrites = f.display.Picture().PixelWrites() - writes;
    EXPECT_GT(lastBlockWrites, 0u);
    EXPECT_LT(lastBlockWrites, 2u * 2 * 110) << "one block removed and drawn, not the trace";
    EXPECT_EQ(f.display.Picture().PixelAt(480, 100), kGreen);

    // Column 490 is shared: the block at 480 ends there and the block at 490 starts there.
    // The segment 489..490 belongs to the block at 480 only.
    Memory n = m;
    // Sample 200 is display value 55, so the segment from column 489 to 490 climbs from row 100
    // through row 90.
    n[490] = 200;
    EXPECT_EQ(f.display.Picture().PixelAt(489, 90), kBlack);
    f.Record(n);
    EXPECT_EQ(f.display.Picture().PixelAt(489, 90), kGreen);

    // A display that drew only n must produce the same picture as the incremental one.
    Fixture fresh;
    fresh.display.ShowChannel(0, true);
    fresh.display.SetLineMode(true);
    fresh.Record(n);
    EXPECT_TRUE(SamePicture(fresh.display.Picture(), f.display.Picture()));
}

// In HT mode with converter limits shown the leading run of display value 0 is kept off the
// screen, the rest of the value-0 samples are drawn on row 0. A block whose bytes did not change
// but whose samples left or joined the leading run is drawn anew: the old line neither stays
// nor is missing.
TEST(TDisplay, HtLeadingRunEndingElsewhereRedrawsTheBlocksItLeftOrJoined) {
    // Sample 255 is display value 0 and sample 128 is 127. In shortRun, columns 10..20 are no
    // longer in the leading run, so they are drawn on row 0. In leading they stay off the screen,
    // even though their bytes are the same in both records.
    Memory leading = Flat(128);
    std::fill(leading.begin(), leading.begin() + 30, 255); // display value 0 up to column 29
    Memory shortRun = leading;
    shortRun[5] = 128; // the leading run now ends at column 5
    auto setUp = [](Fixture& f) {
        f.display.ShowChannel(0, true);
        f.display.SetLineMode(true);
        f.display.SetOverrangeVisible(true);
        f.display.SetHtMode(true);
    };
    for (bool runShrinks : {true, false}) {
        SCOPED_TRACE(runShrinks ? "leading run shrinks" : "leading run grows");
        const Memory& first = runShrinks ? leading : shortRun;
        const Memory& last = runShrinks ? shortRun : leading;
        Fixture f;
        setUp(f);
        f.Record(first);
        f.Record(last);
        // Columns 10..20 read display value 0 in both records.
        EXPECT_EQ(f.display.Picture().PixelAt(15, 0), runShrinks ? kGreen : kBlack);
        Fixture fresh;
        setUp(fresh);
        fresh.Record(last);
        EXPECT_TRUE(SamePicture(fresh.display.Picture(), f.display.Picture()));
    }
}

// Drawing is incremental; after any sequence of records the picture must equal a fresh
// display that drew only the last record.
struct ModeCase {
    bool lineMode;
    bool overrange;
    int zoom;
    int peakMode;
    int scroll;
};

class IncrementalPicture : public ::testing::TestWithParam<ModeCase> {};

// Four records of different phase go into one display, then only the last phase goes into a fresh
// one. The instances cover peak modes 0..5, zooms 1 to 64, several scrolls and both drawing modes.
TEST_P(IncrementalPicture, EqualsAFreshDrawOfTheLastRecord) {
    const ModeCase mc = GetParam();
    auto setUp = [&](Fixture& f) {
        f.display.ShowChannel(0, true);
        f.display.ShowChannel(1, true);
        f.display.SetLineMode(mc.lineMode);
        f.display.SetOverrangeVisible(mc.overrange);
        f.display.SetPeakMode(mc.peakMode);
        f.display.SetZoom(mc.zoom);
        f.display.SetScroll(mc.scroll, true);
        f.display.SetGrid(true);
        f.display.ShowLevelMark(0, true);
    };
    auto recordPair = [](Fixture& f, double phase) {
        // Channel B changes with every record too, so both traces are removed and redrawn.
        f.b = Sine(1.5, phase * 2, 120);
        Memory a = Sine(3, phase, 127);
        for (int i = 0; i < kMemorySamples; i += 37) {
            // i × 7 wraps in the cast, so every 37th sample jumps across the whole range.
            a[i] = static_cast<uint8_t>(i * 7); // spikes, including 1, 254 and 255
        }
        f.Record(a);
    };
    Fixture incremental;
    setUp(incremental);
    for (double phase : {0.0, 0.4, 1.1, 2.5}) {
        recordPair(incremental, phase);
    }
    Fixture fresh;
    setUp(fresh);
    recordPair(fresh, 2.5);
    EXPECT_TRUE(SamePicture(fresh.display.Picture(), incremental.display.Picture()));
    EXPECT_GT(CountColour(incremental.display.Picture(), kGreen), 100);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, IncrementalPicture,
    ::testing::Values(ModeCase{true, false, 1, 1, 0}, ModeCase{false, false, 1, 1, 7},
                      ModeCase{true, true, 1, 1, 0}, ModeCase{true, false, 8, 0, 3},
                      ModeCase{false, false, 8, 2, 3}, ModeCase{true, false, 16, 1, 0},
                      ModeCase{true, false, 8, 5, 3}, ModeCase{false, true, 64, 3, 0}));

// Groups start at multiples of the zoom, not at the scroll. The cases fit peak mode 0 taking the
// group maximum, mode 2 the minimum, and modes 1 and 4 the midpoint: (200 + 50) / 2 = 125 for
// samples 0..7 and (250 + 100) / 2 = 175 for 8..15. Input traces hold 255 minus the sample.
TEST(TDisplay, ZoomGroupsAreAlignedToSampleZero) {
    // Zoom 8, scroll 3: column 0 reads memory index 3, in the group of samples 0..7.
    Memory m = Flat(100);
    m[1] = 200;
    m[6] = 50;
    m[9] = 250; // next group
    // Column 1 reads index 11, in the group 8..15.
    struct {
        int peakMode;
        int expected;
        int expectedNext;
    } cases[] = {{0, 255 - 200, 255 - 250},
                 {2, 255 - 50, 255 - 100},
                 {1, 255 - 125, 255 - 175},
                 {4, 255 - 125, 255 - 175}};
    for (auto c : cases) {
        Fixture f;
        f.display.ShowChannel(0, true);
        f.display.SetZoom(8);
        f.display.SetScroll(3, true);
        f.display.SetPeakMode(c.peakMode);
        f.Record(m);
        EXPECT_EQ(f.display.InputTrace(0)[0], c.expected) << "peak mode " << c.peakMode;
        EXPECT_EQ(f.display.InputTrace(0)[1], c.expectedNext) << "peak mode " << c.peakMode;
    }
}

// Column 0's group 0..7 holds samples 100 and 200, which are display values 155 and 55, so its
// line runs over rows 55..154. Column 10's group 80..87 holds 120, so its line starts at row 135.
TEST(TDisplay, EnvelopeDrawsEachColumnFromGroupMaximumToMinimum) {
    Fixture f;
    f.display.ShowChannel(0, true);
    f.display.SetZoom(8);
    f.display.SetPeakMode(5);
    Memory m = Flat(100);
    m[1] = 200; // column 0: tops 55, bottoms 205
    m[8 * 10] = 120;
    f.Record(m);
    const Raster& r = f.display.Picture();
    EXPECT_EQ(r.PixelAt(0, 55), kGreen);
    EXPECT_EQ(r.PixelAt(0, 154), kGreen);
    EXPECT_EQ(r.PixelAt(0, 155), kBlack) << "the end pixel of the column's line is left out";
    EXPECT_EQ(r.PixelAt(0, 54), kBlack);
    EXPECT_EQ(r.PixelAt(10, 135), kGreen);
    EXPECT_EQ(r.PixelAt(5, 155), kGreen) << "a group of equal samples is one pixel";

    // The next record removes the old envelope entirely.
    f.Record(Flat(100));
    EXPECT_EQ(r.PixelAt(0, 55), kBlack);
    EXPECT_EQ(r.PixelAt(0, 155), kGreen);
    // After the flat record exactly one pixel per column is left, at row 155.
    EXPECT_EQ(CountColour(r, kGreen), 500);
}

// Sample 1 is display value 254 and sample 254 is display value 1. By default value 254 counts as
// out of range: in dot mode its column stays empty, leaving 499 pixels in all.
TEST(TDisplay, DisplayValue254LeavesTheScreenInLinesAndIsNotDrawnAsADot) {
    Memory m = Flat(128); // display value 127
    m[100] = 1;           // display value 254
    m[300] = 254;         // display value 1
    for (bool lines : {true, false}) {
        Fixture f;
        f.display.ShowChannel(0, true);
        f.display.SetLineMode(lines);
        f.Record(m);
        const Raster& r = f.display.Picture();
        int column100 = 0;
        for (int y = 0; y < 256; ++y) {
            column100 += r.PixelAt(100, y) == kGreen;
        }
        if (lines) {
            // The spike runs to y = 256 and back; where the way down and the way up share
            // pixels the XOR cancels them (each segment leaves out its end point).
            EXPECT_EQ(r.PixelAt(99, 150), kGreen) << "the line heads for y = 256";
            EXPECT_EQ(r.PixelAt(101, 150), kGreen);
            EXPECT_EQ(r.PixelAt(299, 100), kGreen) << "display value 1 goes above the screen";
            EXPECT_EQ(r.PixelAt(301, 100), kGreen);
            EXPECT_EQ(r.PixelAt(300, 1), kBlack);
        } else {
            EXPECT_EQ(column100, 0);
            EXPECT_EQ(r.PixelAt(300, 1), kGreen) << "a dot is drawn at display value 1";
            EXPECT_EQ(CountColour(r, kGreen), 499);
        }
    }

    // With overrange shown, the value-254 dot appears at row 254.
    Fixture visible;
    visible.display.ShowChannel(0, true);
    visible.display.SetOverrangeVisible(true);
    visible.Record(m);
    EXPECT_EQ(visible.display.Picture().PixelAt(100, 254), kGreen);
}

// The grid is dotted: (50, 0) and (0, 32) are lit but (50, 2) is not. Switching it off and on
// again brings back exactly as many dots, so none are left over or doubled.
TEST(TDisplay, GridToggles) {
    Fixture f;
    const Raster& r = f.display.Picture();
    f.Record(Flat(0));
    EXPECT_EQ(CountColour(r, kGrey), 0);
    f.display.SetGrid(true);
    f.display.Refresh();
    const int gridDots = CountColour(r, kGrey);
    EXPECT_EQ(r.PixelAt(50, 0), kGrey);
    EXPECT_EQ(r.PixelAt(0, 32), kGrey);
    EXPECT_EQ(r.PixelAt(50, 2), kBlack);
    EXPECT_GT(gridDots, 9 * 60);
    f.display.SetGrid(false);
    f.display.Refresh();
    EXPECT_EQ(CountColour(r, kGrey), 0);
    f.display.SetGrid(true);
    f.display.Refresh();
    EXPECT_EQ(CountColour(r, kGrey), gridDots);
    f.display.Invalidate(true);
    f.display.Refresh();
    EXPECT_EQ(CountColour(r, kGrey), gridDots) << "after an erase the grid is drawn once";
}

// At zoom 1 the block count turns from 1 to 2 between scroll 11 and 12. Zoom 8 at scroll 3 needs 8
// blocks, and zoom 64 or reading the full memory needs 63. The global CurrentBlocksToRead must
// agree with the instance.
TEST(TDisplay, BlocksToRead) {
    struct {
        int zoom, scroll;
        bool full;
        int expected;
    } cases[] = {{1, 0, false, 1},   {1, 11, false, 1},    {1, 12, false, 2}, {8, 3, false, 8},
                 {64, 0, false, 63}, {64, 500, false, 63}, {2, 0, true, 63}};
    for (auto c : cases) {
        Fixture f;
        f.display.SetZoom(c.zoom);
        f.display.SetScroll(c.scroll, false);
        f.display.SetReadFullMemory(c.full);
        EXPECT_EQ(f.display.BlocksToRead(), c.expected) << c.zoom << " " << c.scroll;
        EXPECT_EQ(CurrentBlocksToRead(), c.expected);
    }
    Fixture f;
    f.display.SetZoom(16);
    // The record length asked of the host is 16 × 512 samples at zoom 16.
    EXPECT_EQ(f.host.recordLength, 16 * 512);
    f.display.SetScroll(100, false);
    EXPECT_EQ(f.host.acquisitionSteps, 1) << "a scroll reads the new window at once";
}

// At zoom 1 the record is 512 samples. SetData zeroes both buffers from there up to kMemorySamples
// unless the host holds, and writes nothing past kMemorySamples.
TEST(TDisplay, NewRecordClearsTheMemoryBeyondItsLengthUnlessHeld) {
    for (bool hold : {false, true}) {
        Fixture f;
        f.host.hold = hold;
        Memory a = Flat(77);
        Memory b = Flat(78);
        f.display.SetData(a.data(), b.data(), 0, 0, 0, false);
        EXPECT_EQ(a[511], 77);
        EXPECT_EQ(a[512], hold ? 77 : 0);
        EXPECT_EQ(b[kMemorySamples - 1], hold ? 78 : 0);
        EXPECT_EQ(a[kMemorySamples], 77) << "beyond the memory nothing is touched";
        EXPECT_EQ(f.display.LastDataA(), a.data());
    }
}

// SetFunction(function, channel) reports whether it succeeded. Function 0 removes whatever the
// channel carries.
TEST(TDisplay, SetFunctionRules) {
    struct {
        int first, channel, second;
        bool firstOk, secondOk;
    } cases[] = {
        {3, 0, 4, true, false}, // a second function on a channel is refused
        {3, 0, 0, true, true},  // removing is always allowed
        {5, 2, 0, false, true}, // Average not on C
        {8, 3, 0, false, true}, // MultiWave not on D
        {10, 2, 0, false, true}, {10, 3, 0, false, true}, // the voltmeter only on A and B
        {10, 1, 0, true, true},
        {5, 1, 0, true, true},  {7, 2, 0, true, true},
    };
    for (auto c : cases) {
        Fixture f;
        EXPECT_EQ(f.display.SetFunction(c.first, c.channel), c.firstOk);
        EXPECT_EQ(f.display.SetFunction(c.second, c.channel), c.secondOk);
    }
}

// Statistics use display values, which are 255 minus the sample: minimum 35, maximum 235, and mean
// (498 × 155 + 235 + 35) / 500 = 154 after integer division. SampleCopy keeps the raw, uninverted
// samples.
TEST(TDisplay, TraceStatsAndSampleCopy) {
    Fixture f;
    f.display.ShowChannel(0, true);
    // The start's empty buffers drawn before any record are no trace to measure.
    Memory empty = Flat(0);
    f.display.SetData(empty.data(), f.b.data(), 0, 0, 0, false);
    f.display.Refresh();
    EXPECT_FALSE(f.display.GetTraceStats(0).Shown);
    Memory m = Flat(100);
    m[10] = 20;
    m[20] = 220;
    f.Record(m);
    const TraceStats s = f.display.GetTraceStats(0);
    EXPECT_EQ(s.Minimum, 255 - 220);
    EXPECT_EQ(s.Maximum, 255 - 20);
    EXPECT_EQ(s.Mean, (498 * 155 + 235 + 35) / 500);
    EXPECT_TRUE(s.Shown);
    EXPECT_EQ(SampleCopy()[0][10], 20);
    EXPECT_EQ(SampleCopy()[0][20], 220);
    EXPECT_EQ(SampleCopy()[0][499], 100);
}

// All three host flags are set, so the whole list appears in drawing order. DEMO appears in the
// four corners, then the four words in the corners, then the red generator text; everything else
// is grey.
TEST(TDisplay, Watermarks) {
    Fixture f;
    f.host.demo = true;
    f.host.internal = true;
    f.host.compensation = true;
    f.display.Invalidate(true);
    f.display.Refresh();
    std::vector<std::string> seen;
    for (const test::WatermarkText& t : f.host.texts) {
        seen.push_back(t.text + "@" + std::to_string(t.x) + "," + std::to_string(t.y));
        EXPECT_EQ(t.colour, t.text == "generator" ? Rgb{0xFF0000} : kGrey);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"DEMO @0,0", "DEMO @457,0", "DEMO @0,241",
                                              "DEMO @457,241", "FOR@0,0", "INTERNAL@430,0",
                                              "USE@0,241", "ONLY@457,241", "generator@100,45"}));
}

// The mark sits at column 2 in channel A's colour. Each change sends the host 255 minus the mark's
// row while running: row 127 sends 128 and row 40 sends 215.
TEST(TDisplay, LevelMarkTogglesMovesAndSendsTheLevel) {
    Fixture f;
    f.host.running = true;
    const Raster& r = f.display.Picture();
    f.Record(Flat(0));
    f.display.ShowLevelMark(0, true);
    f.display.Refresh();
    EXPECT_EQ(r.PixelAt(2, 127), kGreen);
    EXPECT_EQ(f.host.levelsSent, (std::vector<std::pair<int, int>>{{0, 128}}));

    f.display.MoveLevelMark(0, 40);
    f.display.Refresh();
    EXPECT_EQ(r.PixelAt(2, 127), kBlack);
    EXPECT_EQ(r.PixelAt(2, 40), kGreen);
    EXPECT_EQ(f.host.levelsSent.back(), (std::pair<int, int>{0, 215}));

    f.display.Invalidate(true);
    f.display.Refresh();
    EXPECT_EQ(r.PixelAt(2, 40), kGreen) << "redrawn once after an erase";
    f.display.ShowLevelMark(0, false);
    f.display.Refresh();
    EXPECT_EQ(CountColour(r, kBlack), Raster::kWidth * Raster::kHeight);
}

// At zoom 64, sample 31488 falls in column 31488 / 64 = 492. The mark is drawn at rows 0 and 254
// but not row 1. Leaving HT mode removes it and makes HtMarkX return -1.
TEST(TDisplay, HtMarkFollowsTheMarkedSample) {
    Fixture f;
    const Raster& r = f.display.Picture();
    f.display.SetZoom(64);
    f.Record(Flat(0));
    f.display.SetHtMode(true);
    f.display.SetHtMarkSample(32000 - 512);
    f.display.Refresh();
    const int x = (32000 - 512) / 64;
    EXPECT_EQ(f.display.HtMarkX(), x);
    EXPECT_EQ(r.PixelAt(x, 0), 0xFF0000u);
    EXPECT_EQ(r.PixelAt(x, 1), kBlack);
    EXPECT_EQ(r.PixelAt(x, 254), 0xFF0000u);
    f.display.SetHtMode(false);
    f.display.Refresh();
    EXPECT_EQ(f.display.HtMarkX(), -1);
    EXPECT_EQ(CountColour(r, kBlack), Raster::kWidth * Raster::kHeight);
}

// Columns map 64 samples each, so start 0 at zoom 8 lights columns up to 62, and start 6400 starts
// at column 100. Rows run 0..254. Moving the window removes the old marker, and zoom 0 removes it
// altogether. At zoom 16 the start is limited so that its 16 × 500 samples end at 32000.
TEST(TDisplay, MemoryWindowMarkerIsRemovedWhereverItWasDrawn) {
    Fixture f;
    const Raster& r = f.display.Picture();
    f.Record(Flat(0));
    f.display.MarkMemoryWindow(0, 8);
    EXPECT_EQ(r.PixelAt(0, 0), kGrey);
    EXPECT_EQ(r.PixelAt(62, 254), kGrey);
    EXPECT_EQ(r.PixelAt(62, 255), kBlack);
    f.display.MarkMemoryWindow(6400, 8);
    EXPECT_EQ(r.PixelAt(0, 0), kBlack);
    EXPECT_EQ(r.PixelAt(100, 10), kGrey);
    EXPECT_EQ(r.PixelAt(162, 10), kGrey);
    f.display.MarkMemoryWindow(0, 0);
    EXPECT_EQ(CountColour(r, kBlack), Raster::kWidth * Raster::kHeight);
    f.display.MarkMemoryWindow(40000, 16); // limited to 32000 - 8000
    EXPECT_EQ(TDisplay::CurrentMemoryWindowMark().Start, 24000);
}

// Sample 55 is display value 200, drawn in the loaded colour. The loaded trace survives an erase
// and disappears only with DropLoadedTrace.
TEST(TDisplay, LoadedTraceIsDrawnInItsColourAndDroppedWithAnErase) {
    Fixture f;
    const Raster& r = f.display.Picture();
    f.Record(Flat(0));
    Memory loaded = Flat(55); // display value 200
    f.display.SetLoadedVisible(0, true);
    f.display.LoadTrace(0, loaded.data());
    EXPECT_EQ(r.PixelAt(10, 200), 0x404040u);
    f.display.Invalidate(true);
    f.display.Refresh();
    EXPECT_EQ(r.PixelAt(10, 200), 0x404040u) << "redrawn after an erase";
    f.display.DropLoadedTrace(0);
    f.display.Refresh();
    EXPECT_EQ(CountColour(r, kBlack), Raster::kWidth * Raster::kHeight);
}

} // namespace
} // namespace k740
