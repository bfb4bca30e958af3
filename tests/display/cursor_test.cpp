// The cursors of the trace display: grabbing, dragging, modes, automatic placement and their
// XOR lines, checked by position and pixel by pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "display/tdisplay.h"
#include "support/fake_display_host.h"

namespace k740 {
namespace {

// Pure colours on a black background: a single line reads as its cursor's colour and a crossing as
// the XOR of two.
constexpr Rgb kBlack = 0x000000;
constexpr Rgb kH1 = 0xFF0000;
constexpr Rgb kH2 = 0x0000FF;
constexpr Rgb kV1 = 0x00FF00;
constexpr Rgb kV2 = 0xFFFF00;
constexpr Rgb kRef = 0xFFFFFF;

DisplayColours Colours() {
    // Entries not set stay zero; the two trace colours differ from every cursor colour.
    DisplayColours c{};
    c[ColourTraceA] = 0x102030;
    c[ColourTraceA + 1] = 0x304050;
    c[ColourCursorH1] = kH1;
    c[ColourCursorH2] = kH2;
    c[ColourCursorV1] = kV1;
    c[ColourCursorV2] = kV2;
    c[ColourCursorRef] = kRef;
    c[ColourBackground] = kBlack;
    return c;
}

struct Fixture {
    // host and colours are declared before d because d is built from them.
    test::FakeDisplayHost host;
    DisplayColours colours = Colours();
    TDisplay d;
    // Both channel buffers start flat at 128.
    std::vector<uint8_t> a = std::vector<uint8_t>(kBufferBytes, 128);
    std::vector<uint8_t> b = std::vector<uint8_t>(kBufferBytes, 128);

    explicit Fixture(DisplayPositions p = {}) : d(host.Links(), colours, p) {
        // Horizontal and vertical cursors start on and are drawn at p's positions; the reference
        // cursor stays off.
        d.EnableHorizontalCursors(true);
        d.EnableVerticalCursors(true);
        d.Refresh();
    }
    // Presses at (x, y), drags to each point and releases.
    void Drag(int x, int y, std::initializer_list<Point> path) {
        d.MousePress(x, y);
        for (Point p : path) {
            d.MouseMove(p.x, p.y, true);
            // Each point is drawn before the next move.
            d.Refresh();
        }
        d.MouseRelease();
    }
    // A record with channel A holding `samples` in its first 500 positions.
    void Record(const std::vector<uint8_t>& samples) {
        std::copy(samples.begin(), samples.end(), a.begin());
        d.SetData(a.data(), b.data(), 0, 0, 0, false);
        d.Refresh();
    }
};

std::vector<uint8_t> Sine(double period, int amplitude, int centre = 128) {
    std::vector<uint8_t> s(ScreenWidth);
    for (int x = 0; x < ScreenWidth; ++x) {
        // The cast truncates: amplitude 100 about centre 128 spans samples 28 to 228.
        s[x] = static_cast<uint8_t>(centre + amplitude * std::sin(2 * M_PI * x / period));
    }
    return s;
}

// The row is a line of the colour, crossed by at most two vertical cursors.
bool RowIs(const Raster& r, int y, Rgb colour) {
    int n = 0;
    for (int x = 0; x < ScreenWidth; ++x) {
        n += r.PixelAt(x, y) == colour;
    }
    return n >= ScreenWidth - 2;
}

bool SamePicture(const Raster& a, const Raster& b) {
    // Compares every pixel of the two rasters, not only the cursor rows.
    return std::equal(a.Bits(), a.Bits() + Raster::kWidth * Raster::kHeight, b.Bits());
}

TEST(Cursors, SwitchedOnTheyAreDrawnAndReported) {
    // Positions are H1, H2, V1, V2 and Ref, then the four level marks.
    Fixture f({{30, 200, 40, 300, 127}, {127, 127, 127, 127}});
    const Raster& r = f.d.Picture();
    EXPECT_TRUE(RowIs(r, 30, kH1) && RowIs(r, 200, kH2));
    EXPECT_EQ(r.PixelAt(40, 100), kV1);
    EXPECT_EQ(r.PixelAt(40, 30), kV1 ^ kH1) << "crossing lines are drawn in XOR";
    EXPECT_EQ(r.PixelAt(300, 100), kV2);
    EXPECT_EQ(r.PixelAt(300, 254), kV2);
    EXPECT_EQ(r.PixelAt(300, 255), kBlack) << "the line leaves out its end point";
    // Rows are reported as 255 minus the row, columns as they are: H1 at 30 gives 225, H2 at 200
    // gives 55, Ref at 127 gives 128.
    EXPECT_EQ(f.host.stored, (std::vector<int>{225, 55, 40, 300, 128}));

    f.d.EnableReferenceCursor(true);
    f.d.Refresh();
    EXPECT_TRUE(RowIs(r, 127, kRef));
    f.d.EnableHorizontalCursors(false);
    f.d.EnableVerticalCursors(false);
    f.d.EnableReferenceCursor(false);
    f.d.Refresh();
    // Switched off and refreshed, the lines give way to the background colour.
    EXPECT_TRUE(RowIs(r, 30, kBlack) && RowIs(r, 127, kBlack) && RowIs(r, 200, kBlack));
    EXPECT_EQ(r.PixelAt(40, 100), kBlack);
}

TEST(Cursors, GrabDistance) {
    const struct {
        int offset;
        bool grabbed;
    } cases[] = {{0, true}, {4, true}, {-4, true}, {5, false}, {-5, false}};
    // A cursor is grabbed within 4 pixels on either side and missed at 5; each press gets its own
    // fixture because a grab starts a drag.
    for (const auto& c : cases) {
        Fixture f({{100, 200, 40, 300, 127}, {127, 127, 127, 127}});
        f.d.MousePress(250, 100 + c.offset);
        EXPECT_EQ(f.d.CursorDragging(CursorH1), c.grabbed) << "offset " << c.offset;
        Fixture g({{100, 200, 40, 300, 127}, {127, 127, 127, 127}});
        g.d.MousePress(300 + c.offset, 150);
        EXPECT_EQ(g.d.CursorDragging(CursorV2), c.grabbed) << "offset " << c.offset;
    }
}

TEST(Cursors, OnlyEnabledCursorsAreGrabbedAndRefComesFirst) {
    Fixture f({{100, 200, 40, 300, 102}, {127, 127, 127, 127}});
    // Row 101 is within reach of both H1 at 100 and Ref at 102.
    f.d.MousePress(250, 101);
    EXPECT_FALSE(f.d.CursorDragging(CursorRef)) << "Ref is switched off";
    EXPECT_TRUE(f.d.CursorDragging(CursorH1));
    f.d.MouseRelease();
    f.d.EnableReferenceCursor(true);
    f.d.Refresh();
    f.d.MousePress(250, 101);
    // With Ref on, the same press takes Ref alone, and the move leaves H1 at 100.
    EXPECT_TRUE(f.d.CursorDragging(CursorRef));
    EXPECT_FALSE(f.d.CursorDragging(CursorH1));
    f.d.MouseMove(250, 90, true);
    f.d.Refresh();
    EXPECT_EQ(f.d.CursorPos(CursorRef), 90);
    EXPECT_EQ(f.d.CursorPos(CursorH1), 100);
}

TEST(Cursors, TriggerMarkerIsGrabbedBeforeCursorsLeftOfColumnTen) {
    for (const auto& [x, marker] : {std::pair{9, true}, std::pair{10, false}}) {
        // Marker 0 and H1 share row 100 and V1 stands at column 5; column 9 takes the marker,
        // column 10 the cursor, and only the grabbed one follows the move to row 60.
        Fixture f({{100, 200, 5, 300, 127}, {100, 127, 127, 127}});
        f.d.ShowLevelMark(0, true);
        f.d.Refresh();
        f.d.MousePress(x, 102);
        EXPECT_EQ(f.d.LevelMarkDragging(0), marker) << "x " << x;
        EXPECT_EQ(f.d.CursorDragging(CursorH1), !marker) << "x " << x;
        EXPECT_EQ(f.d.CursorDragging(CursorV1), false) << "cross mode is off";
        f.d.MouseMove(x, 60, true);
        f.d.Refresh();
        EXPECT_EQ(f.d.LevelMark(0), marker ? 60 : 100);
        EXPECT_EQ(f.d.CursorPos(CursorH1), marker ? 100 : 60);
        f.d.MouseRelease();
        EXPECT_FALSE(f.d.LevelMarkDragging(0));
    }
    Fixture hidden({{100, 200, 40, 300, 127}, {100, 127, 127, 127}});
    hidden.d.MousePress(3, 100);
    EXPECT_FALSE(hidden.d.LevelMarkDragging(0)) << "a marker that is not shown is not grabbed";
}

TEST(Cursors, DraggedOntoItsPartnerACursorMovesOffItsRow) {
    const struct {
        int grab; // H1 at 100, H2 at 200, V1 at 40, V2 at 499
        Point press, to;
        int cursor, expected;
    } cases[] = {
        {CursorH1, {250, 100}, {250, 200}, CursorH1, 201},
        {CursorH2, {250, 200}, {250, 100}, CursorH2, 101},
        {CursorV1, {40, 150}, {499, 150}, CursorV1, 498},
        {CursorV1, {40, 150}, {600, 150}, CursorV1, 498},
        {CursorH1, {250, 100}, {250, 150}, CursorH1, 150},
    };
    // A cursor dropped on its partner's row or column moves one further, to 201 or 101, or one
    // back at the last column, 498; a drag past the edge is held on the screen first.
    for (const auto& c : cases) {
        Fixture f({{100, 200, 40, 499, 127}, {127, 127, 127, 127}});
        f.Drag(c.press.x, c.press.y, {c.to});
        EXPECT_EQ(f.d.CursorPos(c.cursor), c.expected)
            << "cursor " << c.cursor << " to " << c.to.x << "," << c.to.y;
    }
    Fixture bottom({{100, 255, 40, 300, 127}, {127, 127, 127, 127}});
    bottom.Drag(250, 100, {{250, 300}});
    EXPECT_EQ(bottom.d.CursorPos(CursorH1), 254) << "below the last row it stays on the screen";
}

TEST(Cursors, TrackingMovesThePairUnlessThePartnerWouldLeaveTheScreen) {
    // H1 and H2 are 215 rows apart: H1 at 41 would put H2 at 256, so nothing moves, while 40 puts
    // it at 255.
    Fixture f({{20, 235, 40, 300, 127}, {127, 127, 127, 127}});
    f.d.SetTrackCursors(true);
    f.Drag(250, 20, {{250, 41}});
    EXPECT_EQ(f.d.CursorPos(CursorH1), 20) << "H2 would reach row 256";
    EXPECT_EQ(f.d.CursorPos(CursorH2), 235);
    f.Drag(250, 20, {{250, 40}});
    EXPECT_EQ(f.d.CursorPos(CursorH1), 40);
    EXPECT_EQ(f.d.CursorPos(CursorH2), 255);
    f.Drag(250, 255, {{250, 100}});
    EXPECT_EQ(f.d.CursorPos(CursorH2), 100) << "dragging the second cursor moves it alone";
    EXPECT_EQ(f.d.CursorPos(CursorH1), 40);

    // V1 and V2 are 260 columns apart: V1 at 260 would put V2 at 520, so nothing moves; V1 at 0
    // takes V2 to 260.
    f.Drag(40, 128, {{260, 128}});
    EXPECT_EQ(f.d.CursorPos(CursorV1), 40) << "V2 would reach column 520";
    f.Drag(40, 128, {{0, 128}});
    EXPECT_EQ(f.d.CursorPos(CursorV1), 0);
    EXPECT_EQ(f.d.CursorPos(CursorV2), 260);
}

TEST(Cursors, CrossModeGrabsAndDragsAHorizontalAndAVerticalCursor) {
    for (bool link : {false, true}) {
        Fixture f({{50, 200, 40, 300, 127}, {127, 127, 127, 127}});
        f.d.SetLinkCursors(link);
        // Column 302, row 52 lies within 4 of V2 at 300 and H1 at 50; V2 is grabbed along with H1
        // only when the cursors are linked.
        f.d.MousePress(302, 52);
        EXPECT_TRUE(f.d.CursorDragging(CursorH1));
        EXPECT_EQ(f.d.CursorDragging(CursorV2), link);
        f.d.MouseMove(200, 80, true);
        f.d.Refresh();
        EXPECT_EQ(f.d.CursorPos(CursorH1), 80);
        EXPECT_EQ(f.d.CursorPos(CursorV2), link ? 200 : 300);
        f.d.MouseMove(100, 90, false);
        EXPECT_FALSE(f.d.CursorDragging(CursorH1)) << "a move without the button releases";
        EXPECT_FALSE(f.d.CursorDragging(CursorV2));
    }
}

TEST(Cursors, DragsLeaveThePictureOfTheFinalPositions) {
    // Level mark 0 starts at 90; the drags run H1 and V2 off the screen, the marker above it and
    // Ref down to 140.
    Fixture f({{50, 200, 40, 300, 127}, {90, 127, 127, 127}});
    f.d.SetLinkCursors(true);
    f.d.ShowLevelMark(0, true);
    f.d.EnableReferenceCursor(true);
    f.Drag(302, 52, {{200, 80}, {-40, 300}, {120, 10}});
    f.Drag(3, 90, {{3, 30}, {3, -20}});
    f.Drag(250, 127, {{250, 140}});
    // Moves before the previous one was drawn: the last position wins.
    f.d.MousePress(40, 200);
    f.d.MouseMove(60, 180, true);
    f.d.MouseMove(70, 170, true);
    f.d.Refresh();
    f.d.MouseMove(80, 160, true);
    f.d.Refresh();
    f.d.MouseRelease();

    DisplayPositions final = f.d.SavedPositions();
    // The marker dragged to row -20 is held at 0.
    EXPECT_EQ(final.LevelMark[0], 0);
    // A display built from the saved positions must paint the same picture, so the XOR lines of
    // every in-between position must have been erased.
    Fixture fresh(final);
    fresh.d.ShowLevelMark(0, true);
    fresh.d.EnableReferenceCursor(true);
    fresh.d.Refresh();
    EXPECT_TRUE(SamePicture(f.d.Picture(), fresh.d.Picture()));
}

TEST(Cursors, AutomaticHorizontalPlacementSpansThePeaks) {
    Fixture f;
    f.d.ShowChannel(0, true);
    f.Record(Sine(100, 100)); // samples 28..228: display values 27..227
    f.d.PlaceHorizontalAuto(-1);
    f.d.Refresh();
    // The display row is 255 minus the sample, so the peaks 228 and 28 land on rows 27 and 227.
    EXPECT_EQ(f.d.CursorPos(CursorH1), 27);
    EXPECT_EQ(f.d.CursorPos(CursorH2), 227);
    // Reported values are 255 minus the row, 228 and 28, so their difference is the peak-to-peak
    // in samples.
    EXPECT_EQ(f.host.stored[CursorH1] - f.host.stored[CursorH2], 200) << "peak to peak";
    // Each automatic placement gives one voltmeter reading.
    ASSERT_EQ(f.host.voltmeter.size(), 1u);
    EXPECT_FALSE(f.host.voltmeter[0].clipped);

    // A flat trace at 77 lies on row 255 - 77 = 178.
    f.Record(std::vector<uint8_t>(ScreenWidth, 77));
    f.d.PlaceHorizontalAuto(0);
    f.d.Refresh();
    EXPECT_EQ(f.d.CursorPos(CursorH1), 178) << "a flat trace puts both on one row";
    EXPECT_EQ(f.d.CursorPos(CursorH2), 178);

    Fixture none;
    none.d.PlaceHorizontalAuto(-1);
    EXPECT_EQ(none.d.CursorPos(CursorH1), 20) << "neither A nor B is shown: nothing happens";
    EXPECT_TRUE(none.host.voltmeter.empty());
}

TEST(Cursors, ClippedWhenTheTraceTouchesTheConverterLimits) {
    const struct {
        uint8_t high, low; // samples
        bool clipped;
    } cases[] = {{254, 1, true}, {253, 2, false}, {254, 100, true}, {200, 1, true}};
    // Clipped when the highest sample reaches 254 or the lowest falls to 1; 253 and 2 are not
    // clipped, and the reading keeps the raw samples.
    for (const auto& c : cases) {
        Fixture f;
        f.d.ShowChannel(0, true);
        std::vector<uint8_t> s(ScreenWidth, 128);
        s[10] = c.high;
        s[20] = c.low;
        f.Record(s);
        f.d.PlaceHorizontalAuto(-1);
        ASSERT_EQ(f.host.voltmeter.size(), 1u);
        EXPECT_EQ(f.host.voltmeter[0].clipped, c.clipped) << int(c.high) << " " << int(c.low);
        EXPECT_EQ(f.host.voltmeter[0].high, c.high);
        EXPECT_EQ(f.host.voltmeter[0].low, c.low);
    }
}

TEST(Cursors, VoltmeterMovesTheCursorsEveryPaintButTheFullOne) {
    Fixture f;
    f.d.ShowChannel(0, true);
    // With the voltmeter function on channel 0, each paint that is not a full one places the
    // horizontal cursors.
    ASSERT_TRUE(f.d.SetFunction(fn::kVoltmeter, 0));
    f.Record(Sine(100, 50)); // the first record is painted in full
    f.Record(Sine(100, 50));
    // Amplitude 50 spans samples 78 to 178, so rows 77 and 177.
    EXPECT_EQ(f.d.CursorPos(CursorH1), 77);
    EXPECT_EQ(f.d.CursorPos(CursorH2), 177);
    f.Record(Sine(100, 90));
    // Amplitude 90 peaks at sample 218, row 37.
    EXPECT_EQ(f.d.CursorPos(CursorH1), 37);

    std::copy_n(Sine(100, 20).begin(), ScreenWidth, f.a.begin());
    f.d.SetData(f.a.data(), f.b.data(), 0, 0, 0, false);
    f.d.Invalidate(true);
    // The count of readings taken before the full repaint shows that it adds none.
    const size_t readings = f.host.voltmeter.size();
    f.d.Refresh();
    EXPECT_EQ(f.d.CursorPos(CursorH1), 37) << "a full repaint skips the placement";
    EXPECT_EQ(f.host.voltmeter.size(), readings);
    f.d.Invalidate(false);
    f.d.Refresh();
    // Invalidate(false) lets the paint place again: amplitude 20 peaks at 148, row 107, and spans
    // 148 - 108 = 40.
    EXPECT_EQ(f.d.CursorPos(CursorH1), 107);
    EXPECT_EQ(f.host.voltmeter.back().high - f.host.voltmeter.back().low, 40);

    // Switching H on again forgets the positions; the next paints place them again.
    f.d.EnableHorizontalCursors(false);
    f.d.EnableHorizontalCursors(true);
    // -1 marks the cursor as not placed.
    EXPECT_EQ(f.d.CursorPos(CursorH1), -1);
    f.d.Refresh();
    f.Record(Sine(100, 20));
    f.d.Refresh();
    EXPECT_EQ(f.d.CursorPos(CursorH1), 107);
    // A display started from the saved positions and given the same record must paint the same
    // picture.
    Fixture fresh(f.d.SavedPositions());
    fresh.d.ShowChannel(0, true);
    fresh.Record(Sine(100, 20));
    EXPECT_TRUE(SamePicture(f.d.Picture(), fresh.d.Picture()));
}

TEST(Cursors, AutomaticVerticalPlacementSpansOnePeriod) {
    // Starting phases in periods: at 0.25 the highest sample begins the trace at its top, at 0.3
    // the trace begins just past it.
    for (double period : {80.0, 125.0, 200.0}) {
        for (double phase : {0.0, 0.25, 0.3, 0.5, 0.75}) {
            Fixture f;
            f.d.ShowChannel(1, true);
            for (int x = 0; x < ScreenWidth; ++x) {
                f.b[x] =
                    static_cast<uint8_t>(128 + 100 * std::sin(2 * M_PI * (x / period + phase)));
            }
            f.Record(std::vector<uint8_t>(ScreenWidth, 128));
            f.d.PlaceVerticalAuto(-1);
            f.d.Refresh();
            const int span = f.d.CursorPos(CursorV2) - f.d.CursorPos(CursorV1);
            // V1 and V2 must lie one period apart, within a pixel, whatever the phase; the stored
            // columns keep the same gap.
            EXPECT_NEAR(span, period, 1.0) << "period " << period << " phase " << phase;
            EXPECT_EQ(f.host.stored[CursorV2] - f.host.stored[CursorV1], span);
        }
    }
    Fixture never;
    never.d.ShowChannel(0, true);
    // With no period in the trace, placement must still leave both cursors within columns 0 to
    // ScreenWidth - 1.
    std::vector<uint8_t> ramp(ScreenWidth);
    for (int x = 0; x < ScreenWidth; ++x) {
        ramp[x] = static_cast<uint8_t>(x / 2); // falls on the screen, never comes back up
    }
    never.Record(ramp);
    never.d.PlaceVerticalAuto(0);
    EXPECT_GE(never.d.CursorPos(CursorV1), 0);
    EXPECT_LE(never.d.CursorPos(CursorV2), ScreenWidth - 1);
}

TEST(Cursors, ShrinkingThePairKeepsItsMiddleEightyPercent) {
    const struct {
        int h1, h2, h1After, h2After;
    } cases[] = {{20, 220, 40, 200}, {220, 20, 200, 40}, {100, 100, 100, 100}, {10, 13, 10, 12}};
    // Rows 20 and 220 are 200 apart, so 20 is taken from each end; the order of the pair does not
    // matter, and rows 10 and 13 become 10 and 12.
    for (const auto& c : cases) {
        Fixture f({{c.h1, c.h2, 40, 300, 127}, {127, 127, 127, 127}});
        f.d.ShrinkHorizontalPair();
        f.d.Refresh();
        EXPECT_EQ(f.d.CursorPos(CursorH1), c.h1After);
        EXPECT_EQ(f.d.CursorPos(CursorH2), c.h2After);
        // When both share a row, the line there holds H1 and H2 in XOR, so only a distinct H1 row
        // is checked.
        EXPECT_TRUE(RowIs(f.d.Picture(), c.h1After, kH1) || c.h1After == c.h2After);
    }
}

TEST(Cursors, LoadedPositionsAreDrawnAndReported) {
    Fixture f;
    // Loading replaces the positions; the next refresh draws them.
    f.d.LoadPositions({{60, 70, 80, 90, 100}, {127, 127, 127, 127}});
    f.d.Refresh();
    EXPECT_TRUE(RowIs(f.d.Picture(), 60, kH1));
    EXPECT_TRUE(RowIs(f.d.Picture(), 20, kBlack)) << "the old line is gone";
    // 255 minus each row: 60, 70 and 100 give 195, 185 and 155; columns 80 and 90 pass as they
    // are.
    EXPECT_EQ(f.host.stored, (std::vector<int>{195, 185, 80, 90, 155}));
}

} // namespace
} // namespace k740
