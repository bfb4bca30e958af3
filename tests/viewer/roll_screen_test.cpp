// The roll screen's core: coordinates, label rounding and texts, the pyramid's pictures against
// walking every sample, and the screen's edge cases.
#include "roll_test_files.h"
#include "viewer/roll_columns.h"
#include "viewer/roll_labels.h"
#include "viewer/roll_screen.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace k740 {
namespace {

using testing::RecordItem;
using testing::SampleItem;

TEST(RollCoordinates, RoundingTakesHalvesToTheEvenNeighbour) {
    struct Case {
        int64_t num, den, want;
    };
    for (const Case& c : std::vector<Case>{{5, 2, 2},
                                           {7, 2, 4},
                                           {3, 2, 2},
                                           {1, 2, 0},
                                           {-1, 2, 0},
                                           {-3, 2, -2},
                                           {10, 4, 2},
                                           {14, 4, 4},
                                           {5, 3, 2},
                                           {4, 3, 1},
                                           {-4, 3, -1},
                                           {-5, 3, -2},
                                           {0, 7, 0}}) {
        EXPECT_EQ(RoundHalfEven(c.num, c.den), c.want) << c.num << " / " << c.den;
    }
    const PaneWindow w{100, 300, 100}; // two samples per pixel
    EXPECT_EQ(w.XOf(101), 0);          // 0.5 goes to 0
    EXPECT_EQ(w.XOf(103), 2);          // 1.5 goes to 2
    EXPECT_EQ(w.SampleAt(50), 200);
    EXPECT_EQ(ValueToY(255, 201, 0), 0);
    EXPECT_EQ(ValueToY(0, 201, 0), 200);
    EXPECT_EQ(ValueToY(0, 60, 10), 49); // the overview keeps its marker strip free
    for (int v = 0; v < 256; ++v) {
        EXPECT_EQ(YToValue(ValueToY(v, 511, 0), 511, 0), v) << "tall panes map back exactly";
    }
    EXPECT_EQ(YToValue(-40, 100, 0), 255);
    EXPECT_EQ(YToValue(400, 100, 0), 0);
}

TEST(RollLabels, StepsAreRoundAndLabelsStartOnThem) {
    constexpr int64_t ms = 1000;
    constexpr int64_t s = 1000000;
    constexpr int64_t min = 60 * s;
    constexpr int64_t h = 60 * min;
    struct Step {
        int64_t least, want;
    };
    for (const Step& c : std::vector<Step>{
             {0, ms},
             {1, ms},
             {1001, 2 * ms},
             {130 * ms, 200 * ms},
             {500 * ms, 500 * ms},
             {501 * ms, s},
             {11 * s, 15 * s},
             {31 * s, min},
             {7 * min, 10 * min},
             {40 * min, h},
             {4 * h, 6 * h},
             {13 * h, 24 * h},
             {25 * h, 48 * h},
             {300 * h, 480 * h}, // 20 days: 1, 2, 5 times a power of ten of days
         }) {
        EXPECT_EQ(LabelStep(c.least), c.want) << c.least;
    }
    struct First {
        int64_t time, step, want;
    };
    for (const First& c : std::vector<First>{
             {1234, 5 * ms, 5 * ms},
             {1600 * ms, 200 * ms, 1600 * ms},
             {1601 * ms, 200 * ms, 1800 * ms},
             {-1500 * ms, s, -s},
             {-59 * s, 15 * s, -45 * s},
             {0, min, 0},
         }) {
        EXPECT_EQ(FirstLabelTime(c.time, c.step), c.want) << c.time << " by " << c.step;
    }
}

TEST(RollLabels, TextsShowHoursAndFractionsOnlyWhenThere) {
    struct Case {
        int64_t us;
        bool micro;
        const char* want;
    };
    for (const Case& c : std::vector<Case>{
             {0, false, "00:00"},
             {61000000, false, "01:01"},
             {3723456000, false, "1:02:03.456"},
             {-1500000, false, "-00:01.500"},
             {1000001, true, "00:01.000.001"},
             {1000001, false, "00:01"},
             {1250000, true, "00:01.250"},
             {36000000000, true, "10:00:00"},
         }) {
        EXPECT_EQ(FormatRollTime(c.us, c.micro), c.want) << c.us;
    }
}

class RollScreenTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    // Opens what exists of name.dta / name.dtb and attaches a screen of the given size.
    void Open(const std::string& name, int width, int height, uint64_t windowLimit = 0) {
        a_.SetWindowLimit(windowLimit);
        b_.SetWindowLimit(windowLimit);
        a_.Open(Path(name + ".dta"), false, false);
        b_.Open(Path(name + ".dtb"), false, false);
        screen_.SetDataSources(&a_, &b_);
        screen_.Resize(width, height);
        screen_.Attach();
    }

    test::TempDir temp_{"viewer"};
    std::filesystem::path dir_ = temp_.Path();
    TRollDataSource a_;
    TRollDataSource b_;
    RollScreen screen_;
};

std::vector<testing::Item> Samples(size_t n, uint8_t first = 0) {
    std::vector<testing::Item> items;
    for (size_t i = 0; i < n; ++i) {
        items.push_back(SampleItem(static_cast<uint8_t>(first + i)));
    }
    return items;
}

// A recording with slow and fast stretches, escaped values, gaps, time-base, position and
// range records.
std::vector<testing::Item> RandomRecording(std::mt19937& rng, size_t n) {
    std::vector<testing::Item> items;
    int level = 128;
    for (size_t i = 0; i < n; ++i) {
        const auto pick = static_cast<uint32_t>(rng() % 1000);
        if (pick < 3) {
            items.push_back(RecordItem(static_cast<uint16_t>(1 + rng() % 4),
                                       static_cast<uint32_t>(rng() % 22)));
        }
        level = std::clamp(level + static_cast<int>(rng() % 9) - 4, 0, 255);
        const uint8_t v = pick < 60   ? static_cast<uint8_t>(0xFE + rng() % 2)
                          : pick < 90 ? static_cast<uint8_t>(rng())
                                      : static_cast<uint8_t>(level);
        items.push_back(SampleItem(v));
    }
    return items;
}

TEST_F(RollScreenTest, ThePyramidDrawsExactlyThePictureOfTheWalkOverEverySample) {
    std::mt19937 rng(2024);
    for (int recording = 0; recording < 3; ++recording) {
        const size_t n = 20000 + rng() % 100000;
        testing::WriteRecording(dir_ / "r.dta", RandomRecording(rng, n));
        testing::WriteRecording(dir_ / "r.dtb", RandomRecording(rng, n + rng() % 1000));
        // A small window makes the pyramid's edges come from the file as well.
        Open("r", 200 + static_cast<int>(rng() % 900), 150 + static_cast<int>(rng() % 400),
             recording % 2 == 0 ? 4096 : 0);
        ASSERT_TRUE(screen_.Attached());
        for (int view = 0; view < 8; ++view) {
            const int64_t count = screen_.SampleCount();
            const int64_t span = 1 + static_cast<int64_t>(rng() % static_cast<uint32_t>(count));
            const int64_t start = static_cast<int64_t>(rng() % static_cast<uint32_t>(count));
            screen_.SetDetailWindow(start, start + span);
            for (const TDisplayType type : {TDisplayType::dtMaxMin, TDisplayType::dtAverage}) {
                screen_.SetDisplayType(type);
                screen_.SetUsePyramid(true);
                screen_.Redraw();
                const RollPicture detail = screen_.DetailTraces();
                const RollPicture overview = screen_.OverviewTraces();
                screen_.SetUsePyramid(false);
                screen_.Redraw();
                ASSERT_EQ(detail, screen_.DetailTraces())
                    << "recording " << recording << " window " << start << " + " << span
                    << " width " << screen_.Layout().width;
                ASSERT_EQ(overview, screen_.OverviewTraces());
            }
            if (view % 4 == 3) {
                screen_.Resize(200 + static_cast<int>(rng() % 900),
                               150 + static_cast<int>(rng() % 400));
            }
        }
    }
}

TEST_F(RollScreenTest, ColumnFiguresOfThePyramidEqualTheWalkAtEveryKindOfBoundary) {
    std::mt19937 rng(77);
    testing::WriteRecording(dir_ / "r.dta", RandomRecording(rng, 150000));
    a_.SetWindowLimit(2048);
    ASSERT_TRUE(a_.Open(Path("r.dta"), false, false));
    const int64_t count = static_cast<int64_t>(a_.SampleCount());
    for (int i = 0; i < 100; ++i) {
        const int64_t start = static_cast<int64_t>(rng() % static_cast<uint32_t>(count));
        const int64_t end =
            start + 1 + static_cast<int64_t>(rng() % static_cast<uint32_t>(count - start));
        // Narrow columns are summed from one read of the whole span, wide ones block by block.
        const uint32_t widest = i % 2 == 0 ? 40 : 1500;
        const auto columns = TraceColumns(PaneWindow{start, end, std::min<int64_t>(count, 700)},
                                          1 + static_cast<int>(rng() % widest));
        ASSERT_EQ(PyramidColumns(a_, columns, {}), WalkColumns(a_, columns, {}))
            << start << ".." << end;
    }
}

TEST_F(RollScreenTest, ARecordingShorterThanThePaneIsDrawnOneSamplePerPixelOverItsLength) {
    testing::WriteRecording(dir_ / "r.dta", Samples(300, 10));
    Open("r", 500, 250);
    screen_.SetGrid(false);
    EXPECT_EQ(screen_.DetailWindow().start, 0);
    EXPECT_EQ(screen_.DetailWindow().end, 300);
    EXPECT_EQ(screen_.DetailWindow().columns, 300);
    const RollPicture& traces = screen_.DetailTraces();
    // Sample i at x = i; nothing green right of the recording.
    for (int x = 0; x < 500; ++x) {
        bool green = false;
        for (int y = 0; y < traces.Height(); ++y) {
            green = green || traces.At(x, y) == roll_colour::kGreen;
        }
        EXPECT_EQ(green, x < 300) << x;
    }
    EXPECT_EQ(traces.At(7, ValueToY(17, traces.Height(), 0)), roll_colour::kGreen);

    // Enlarging while the whole short recording is shown keeps the whole recording.
    screen_.Resize(800, 300);
    EXPECT_EQ(screen_.DetailWindow().start, 0);
    EXPECT_EQ(screen_.DetailWindow().end, 300);
}

TEST_F(RollScreenTest, ZoomStopsAtOneSamplePerPixelAndAtTheWholeRecording) {
    testing::WriteRecording(dir_ / "r.dta", Samples(4000));
    Open("r", 500, 250);
    EXPECT_EQ(screen_.DetailWindow().Span(), 500);
    screen_.ZoomIn(); // 250 samples would be fewer than the pixels
    EXPECT_EQ(screen_.DetailWindow().Span(), 500);
    screen_.ZoomOut();
    screen_.ZoomOut();
    screen_.ZoomOut();
    EXPECT_EQ(screen_.DetailWindow().Span(), 4000);
    EXPECT_EQ(screen_.DetailWindow().start, 0);
    screen_.ZoomOut(); // 8000 would exceed the recording
    EXPECT_EQ(screen_.DetailWindow().Span(), 4000);
    screen_.ZoomIn();
    EXPECT_EQ(screen_.DetailWindow().start, 1000);
    EXPECT_EQ(screen_.DetailWindow().end, 3000);
    // Resizing keeps the samples per pixel.
    screen_.Resize(250, 250);
    EXPECT_EQ(screen_.DetailWindow().Span(), 1000);
}

// How many pixels of a colour the composed picture has in a row range of a column range.
int CountColour(const RollPicture& p, uint32_t rgb, int x0, int x1, int y0, int y1) {
    int n = 0;
    for (int y = y0; y <= y1; ++y) {
        for (int x = std::max(0, x0); x <= std::min(x1, p.Width() - 1); ++x) {
            n += p.At(x, y) == rgb ? 1 : 0;
        }
    }
    return n;
}

TEST_F(RollScreenTest, RangeMarkersNarrowerThanThirtyPixelsGetOutwardArrows) {
    // Range 5 in force over samples 100..120 (20 pixels), then range 6 to the end.
    std::vector<testing::Item> items = Samples(100, 100);
    items.push_back(RecordItem(RollMarkRange, 5));
    auto more = Samples(20, 100);
    items.insert(items.end(), more.begin(), more.end());
    items.push_back(RecordItem(RollMarkRange, 6));
    more = Samples(380, 100);
    items.insert(items.end(), more.begin(), more.end());
    testing::WriteRecording(dir_ / "r.dta", items);
    Open("r", 500, 250);
    screen_.SetHorizontalVisible(false, 0);
    screen_.SetHorizontalVisible(false, 1);
    screen_.SetHorizontalVisible(false, 2);
    screen_.SetVerticalVisible(false, 0);
    screen_.SetVerticalVisible(false, 1);
    screen_.MousePress(110, 100); // the entry in force under the pointer
    screen_.MouseRelease();
    EXPECT_DOUBLE_EQ(screen_.VoltsPerStepOf(RollScreen::kChannelA), VoltsPerStep(5));
    const RollPicture narrow = screen_.Paint();
    // The arrow shafts reach 15 pixels outside both ends on the marker's middle row.
    EXPECT_GT(CountColour(narrow, roll_colour::kGreen, 85, 99, 2, 2), 10);
    EXPECT_GT(CountColour(narrow, roll_colour::kGreen, 121, 135, 2, 2), 10);

    screen_.MousePress(300, 100);
    screen_.MouseRelease();
    EXPECT_DOUBLE_EQ(screen_.VoltsPerStepOf(RollScreen::kChannelA), VoltsPerStep(6));
    const RollPicture wide = screen_.Paint();
    // Inward: the arrow runs from the left end into the extent, nothing left of it.
    EXPECT_EQ(CountColour(wide, roll_colour::kGreen, 100, 118, 0, 4), 0);
    EXPECT_GT(CountColour(wide, roll_colour::kGreen, 121, 135, 2, 2), 10);
}

TEST_F(RollScreenTest, ARangeMarkerReachingFarPastThePaneIsDrawnAcrossIt) {
    // More samples than an int counts, seen one per pixel from the start: the extent of the
    // default range ends some 2^31 pixels to the right. The body is a hole of zero samples in
    // memory, which reads without taking any.
    const uint64_t samples = (uint64_t{1} << 31) + 5000;
    const int file = ::memfd_create("long-recording", MFD_CLOEXEC);
    ASSERT_GE(file, 0);
    ASSERT_EQ(::ftruncate(file, static_cast<off_t>(kRollHeaderSize + samples)), 0);
    ASSERT_TRUE(a_.Open("/proc/self/fd/" + std::to_string(file), false, false));
    ::close(file);
    screen_.SetDataSources(&a_, &b_);
    screen_.Resize(500, 250);
    screen_.Attach();
    ASSERT_EQ(a_.SampleCount(), samples);
    ASSERT_EQ(screen_.DetailWindow().Span(), 500);
    screen_.SetVerticalVisible(false, 0);
    screen_.SetVerticalVisible(false, 1);
    const RollPicture picture = screen_.Paint();
    // The bar's rows above and below its middle run across the whole pane; the right end's
    // arrow is out of sight.
    for (const int row : {1, 3}) {
        EXPECT_EQ(CountColour(picture, roll_colour::kGreen, 20, 479, row, row), 460) << row;
    }
    EXPECT_EQ(CountColour(picture, roll_colour::kGreen, 470, 499, 2, 2), 0);
}

TEST_F(RollScreenTest, LabelsAfterAGapAreRed) {
    std::vector<testing::Item> items = Samples(250);
    items.push_back(RecordItem(RollMarkGap, 0));
    auto more = Samples(250);
    items.insert(items.end(), more.begin(), more.end());
    testing::WriteRecording(dir_ / "r.dta", items);
    Open("r", 500, 250);
    const auto& labels = screen_.DetailLabels();
    ASSERT_GE(labels.size(), 3u);
    bool sawWhite = false;
    bool sawRed = false;
    for (const RollLabel& label : labels) {
        EXPECT_EQ(label.red, label.x >= 250) << label.text;
        sawWhite = sawWhite || !label.red;
        sawRed = sawRed || label.red;
    }
    EXPECT_TRUE(sawWhite && sawRed);
    // 100 ms per sample; a 50 s window over 500 pixels puts them 10 s apart.
    EXPECT_EQ(labels.front().text, "00:10");

    // The origin set after the gap turns the sides around.
    screen_.SetPopupPoint(400, 10);
    screen_.SetTimeOrigin();
    EXPECT_EQ(screen_.TimeOrigin(), 40000000);
    for (const RollLabel& label : screen_.DetailLabels()) {
        EXPECT_EQ(label.red, label.x < 250) << label.text;
    }
}

// The time of a label text "[h:]mm:ss[.mmm]".
int64_t LabelMicroseconds(const std::string& text) {
    int64_t us = 0;
    int64_t field = 0;
    int64_t milliseconds = 0;
    bool fraction = false;
    for (const char c : text) {
        if (c == ':') {
            us = (us + field) * 60;
            field = 0;
        } else if (c == '.') {
            fraction = true;
        } else if (fraction) {
            milliseconds = milliseconds * 10 + (c - '0');
        } else {
            field = field * 10 + (c - '0');
        }
    }
    return (us + field) * 1000000 + milliseconds * 1000;
}

TEST_F(RollScreenTest, AxisLabelsStandAtEvenRoundStepsAndNeverTouch) {
    // 100 ms per sample, then from sample 6000 on 10 ms per sample.
    std::vector<testing::Item> items = Samples(6000);
    items.push_back(RecordItem(RollMarkTimeBase, 13));
    const auto more = Samples(14000);
    items.insert(items.end(), more.begin(), more.end());
    testing::WriteRecording(dir_ / "r.dta", items);
    ASSERT_EQ(SamplePeriodMicroseconds(13), 10000);
    // Proportional widths, as a screen font draws them: "00:02" is much narrower than
    // "00:01.600".
    screen_.TextWidthOf = [](const std::string& text) {
        int width = 0;
        for (const char c : text) {
            width += c >= '0' && c <= '9' ? 7 : 3;
        }
        return width;
    };
    Open("r", 640, 300);
    ASSERT_TRUE(screen_.Attached());
    const struct {
        int64_t start, span;
        bool uniform; // one sample period over the whole window
    } windows[] = {
        {0, 640, true},    {100, 1234, true},  {1000, 700, true}, {3000, 5000, false},
        {8000, 9000, true}, {12345, 777, true}, {0, 20000, false},
    };
    for (const auto& w : windows) {
        screen_.SetDetailWindow(w.start, w.start + w.span);
        for (const auto* labels : {&screen_.DetailLabels(), &screen_.OverviewLabels()}) {
            const bool uniform = labels == &screen_.DetailLabels() && w.uniform;
            ASSERT_GE(labels->size(), 3u) << w.start << "+" << w.span;
            // Where a label had to be left out, two stand a multiple of the step apart.
            int64_t step = INT64_MAX;
            for (size_t i = 1; i < labels->size(); ++i) {
                step = std::min(step, LabelMicroseconds((*labels)[i].text) -
                                          LabelMicroseconds((*labels)[i - 1].text));
            }
            ASSERT_GT(step, 0);
            EXPECT_EQ(LabelStep(step), step) << "a round step: " << step;
            for (size_t i = 1; i < labels->size(); ++i) {
                const RollLabel& left = (*labels)[i - 1];
                const RollLabel& right = (*labels)[i];
                const int64_t apart =
                    LabelMicroseconds(right.text) - LabelMicroseconds(left.text);
                if (uniform) {
                    EXPECT_EQ(apart, step) << left.text << " " << right.text;
                } else {
                    EXPECT_EQ(apart % step, 0) << left.text << " " << right.text;
                }
                EXPECT_LT(left.x + screen_.TextWidthOf(left.text) / 2,
                          right.x - screen_.TextWidthOf(right.text) / 2)
                    << left.text << " touches " << right.text;
            }
        }
    }
}

TEST_F(RollScreenTest, OnlyChannelBPresentGivesTimesAndCountsFromB) {
    testing::WriteRecording(dir_ / "r.dtb", Samples(700));
    std::vector<std::tuple<bool, bool, int>> moves;
    screen_.OnCursorMove = [&](bool s, bool v, int w) { moves.emplace_back(s, v, w); };
    Open("r", 500, 250);
    ASSERT_TRUE(screen_.Attached());
    EXPECT_EQ(screen_.TimeSource(), &b_);
    EXPECT_FALSE(screen_.Shown(RollScreen::kChannelA));
    EXPECT_TRUE(screen_.Shown(RollScreen::kChannelB));
    EXPECT_EQ(screen_.SampleCount(), 700);
    EXPECT_EQ(screen_.VerticalSample(1), 490);
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.back(), std::make_tuple(true, true, RollScreen::kAttached));
    EXPECT_EQ(CountColour(screen_.DetailTraces(), roll_colour::kGreen, 0, 499, 0,
                          screen_.DetailTraces().Height() - 1),
              0);
}

TEST_F(RollScreenTest, DraggingCursorsAndTheWindowReportsAndMovesThem) {
    testing::WriteRecording(dir_ / "r.dta", Samples(10000));
    std::vector<std::tuple<bool, bool, int>> moves;
    screen_.OnCursorMove = [&](bool s, bool v, int w) { moves.emplace_back(s, v, w); };
    Open("r", 500, 250);
    const RollLayout& l = screen_.Layout();
    // V1 stands at sample 10 (x 10 in the detail pane).
    screen_.MousePress(11, 50);
    screen_.MouseMove(40, 50);
    screen_.MouseRelease();
    EXPECT_EQ(screen_.VerticalSample(0), 40);
    EXPECT_EQ(moves.back(), std::make_tuple(true, true, 0));
    // H1 at value 64 in the detail pane.
    screen_.MousePress(250, ValueToY(64, l.detailHeight, 0) + 2);
    screen_.MouseMove(250, ValueToY(200, l.detailHeight, 0));
    screen_.MouseRelease();
    EXPECT_EQ(screen_.HorizontalValue(0), 200);
    EXPECT_EQ(moves.back(), std::make_tuple(true, false, 0));
    // The frame in the overview moves the detail window, centred on the pointer.
    screen_.MousePress(5, l.OverviewTop() + 5);
    screen_.MouseMove(250, l.OverviewTop() + 5);
    screen_.MouseRelease();
    EXPECT_EQ(screen_.DetailWindow().start, 5000 - 250);
    EXPECT_EQ(screen_.DetailWindow().Span(), 500);
    // Panning keeps the sample under the pointer.
    screen_.MousePress(100, 30);
    screen_.MouseMove(300, 30);
    screen_.MouseRelease();
    EXPECT_EQ(screen_.DetailWindow().start, 4750 - 200);
}

TEST_F(RollScreenTest, AGrownRecordingWidensAShortWindowOnRefresh) {
    testing::WriteRecording(dir_ / "r.dta", Samples(200));
    Open("r", 500, 250);
    EXPECT_EQ(screen_.DetailWindow().end, 200);
    testing::WriteRecording(dir_ / "r.dta", Samples(900));
    ASSERT_TRUE(a_.ReloadIfGrown());
    screen_.Refresh();
    EXPECT_EQ(screen_.DetailWindow().start, 0);
    EXPECT_EQ(screen_.DetailWindow().end, 500);
    EXPECT_EQ(screen_.OverviewWindow().end, 900);
}

} // namespace
} // namespace k740
