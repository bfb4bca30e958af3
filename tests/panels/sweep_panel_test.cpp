// The time base and sweep panel: steps, zoom, memory scrolling, peak modes and full memory.
#include "settings/settings_keys.h"
#include "time_trigger_fixture.h"

namespace k740 {
namespace {

// Plus doubles a step up to 32, where it stays, and 64 stays at 64. Minus halves a step, stopping
// at 1. A value outside the table, such as 10, goes to 64 under plus and to 1 under minus.
TEST(SweepSteps, PlusAndMinusFollowTheStepTable) {
    struct Case {
        int step, plus, minus;
    } cases[] = {{1, 2, 1},   {2, 4, 1},    {4, 8, 2},    {8, 16, 4},
                 {16, 32, 8}, {32, 32, 16}, {64, 64, 32}, {10, 64, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(SweepStepPlus(c.step), c.plus) << c.step;
        EXPECT_EQ(SweepStepMinus(c.step), c.minus) << c.step;
    }
}

// The label is 1:(64 / step). Only 64 has no leading space, and a step outside the table, such as
// 3, reads " 1:1".
TEST(SweepSteps, LabelsShowTheZoomRatio) {
    struct Case {
        int step;
        const char* label;
    } cases[] = {{64, "1:1"},  {32, " 1:2"}, {16, " 1:4"}, {8, " 1:8"},
                 {4, " 1:16"}, {2, " 1:32"}, {1, " 1:64"}, {3, " 1:1"}};
    for (const Case& c : cases) {
        EXPECT_EQ(SweepStepLabel(c.step), c.label) << c.step;
    }
}

// The flags go in as f0, f1, f2. One flag alone gives 0, 1 or 2. f2 with f1 gives 3, and f1 with
// f0 gives 4. f2 with f0, all three, or none give 5.
TEST(SweepPeak, ModeFollowsTheThreeFlags) {
    struct Case {
        int f2, f1, f0, mode;
    } cases[] = {{0, 0, 1, 0}, {0, 1, 0, 1}, {1, 0, 0, 2}, {1, 1, 0, 3},
                 {0, 1, 1, 4}, {1, 0, 1, 5}, {1, 1, 1, 5}, {0, 0, 0, 5}};
    for (const Case& c : cases) {
        EXPECT_EQ(PeakModeOf(c.f0, c.f1, c.f2), c.mode) << c.f2 << c.f1 << c.f0;
    }
}

TEST_F(TimeTriggerTest, StepButtonsWalkTheStepsAndStop) {
    Store("SCOPE.INI", "[Sweep]\nB_Sweep=On\nSweep_Step=1\n");
    Build();
    std::vector<int> steps;
    for (int i = 0; i < 6; ++i) {
        sweep_->StepPlus();
        steps.push_back(sweep_->SweepStep());
    }
    // The buttons never reach 64: plus stops at 32.
    EXPECT_EQ(steps, (std::vector<int>{2, 4, 8, 16, 32, 32}));
    steps.clear();
    for (int i = 0; i < 6; ++i) {
        sweep_->StepMinus();
        steps.push_back(sweep_->SweepStep());
    }
    EXPECT_EQ(steps, (std::vector<int>{16, 8, 4, 2, 1, 1}));
    // With the B-sweep on, the display and the bar both take the step as their zoom, here 1.
    EXPECT_EQ(display_->Zoom(), 1);
    EXPECT_EQ(bar_->ZoomSeries(), 1);
    // No instrument operation is called by any of these controls.
    EXPECT_TRUE(log_.Calls().empty());
}

TEST_F(TimeTriggerTest, Step64SwitchesTheBSweepOffAndKeepsTheDisplayUnzoomed) {
    Store("SCOPE.INI", "[Sweep]\nB_Sweep=On\nSweep_Step=32\n");
    Build();
    // A stored step of 32 with the B-sweep on zooms the display to 32.
    EXPECT_EQ(display_->Zoom(), 32);
    EXPECT_EQ(sweep_->StepLabel(), " 1:2");
    sweep_->StepMinus(); // 16
    Store("SCOPE.INI", "[Sweep]\nB_Sweep=On\nSweep_Step=64\n");
    sweep_->LoadSettings();
    // A stored step of 64 switches the B-sweep off although the file says On. The display is left
    // at zoom 64, the unzoomed view.
    EXPECT_EQ(sweep_->BSweepState(), 0);
    EXPECT_EQ(sweep_->StepLabel(), "1:1");
    EXPECT_EQ(display_->Zoom(), 64);
    sweep_->ToggleBSweep();
    EXPECT_EQ(sweep_->BSweepState(), 1);
    // Switching the B-sweep on at step 64 zooms by 64, which still shows the whole memory.
    EXPECT_EQ(display_->Zoom(), 64);
    EXPECT_EQ(bar_->ZoomSeries(), 64);
}

TEST_F(TimeTriggerTest, BSweepSwitchZoomsByItsStep) {
    Store("SCOPE.INI", "[Sweep]\nB_Sweep=Off\nSweep_Step=8\n");
    Build();
    // With the B-sweep off the display stays at zoom 64 whatever the stored step. Switched on, the
    // display, the bar and the scroll all take the step, 8.
    EXPECT_EQ(display_->Zoom(), 64);
    sweep_->ToggleBSweep();
    EXPECT_EQ(display_->Zoom(), 8);
    EXPECT_EQ(bar_->ZoomSeries(), 8);
    EXPECT_EQ(sweep_->Scroll().Zoom(), 8);
    sweep_->ToggleBSweep();
    EXPECT_EQ(display_->Zoom(), 64);
}

TEST_F(TimeTriggerTest, StoredSweepStepIsRestoredOrFallsBackTo1) {
    struct Case {
        const char* stored;
        int step;
    } cases[] = {{"8", 8}, {"16", 16}, {"32", 32}, {"64", 64}, {"10", 1}, {"0", 1}};
    // Each case rebuilds from its own file. 10 and 0 are not steps and fall back to 1.
    for (const Case& c : cases) {
        Store("SCOPE.INI", std::string("[Sweep]\nB_Sweep=On\nSweep_Step=") + c.stored + "\n");
        Build();
        EXPECT_EQ(sweep_->SweepStep(), c.step) << c.stored;
    }
    // The last build came from "0", so the step is 1 and stays 1 under minus. The save writes 1,
    // and the B-sweep as 1.
    sweep_->StepMinus();
    sweep_->SaveSettings();
    EXPECT_EQ(ReadSetting(key::SweepStep), 1);
    EXPECT_EQ(ReadSetting(key::BSweep), 1);
}

TEST_F(TimeTriggerTest, RollModeFreezesBSweepStepsAndPeaks) {
    Store("SCOPE.INI", "[Sweep]\nB_Sweep=On\nSweep_Step=8\n");
    Build();
    hooks_.roll = true;
    // While the hooks report roll mode, none of these presses changes anything. The B-sweep stays
    // on, the step stays 8, the maximum switch stays off and the peak mode stays at its default of
    // 1.
    sweep_->ToggleBSweep();
    sweep_->StepPlus();
    sweep_->StepMinus();
    sweep_->TogglePeak(0);
    EXPECT_EQ(sweep_->BSweepState(), 1);
    EXPECT_EQ(sweep_->SweepStep(), 8);
    EXPECT_EQ(sweep_->PeakState(0), 0);
    EXPECT_EQ(display_->PeakMode(), 1);
}

TEST_F(TimeTriggerTest, PeakSwitchesKeepOneModeOn) {
    Build();
    // A fresh build has only the mean switch, index 1, on, which is mode 1.
    EXPECT_EQ(display_->PeakMode(), 1);
    EXPECT_EQ(sweep_->PeakState(1), 1);
    sweep_->TogglePeak(0); // maximum on: mean off
    EXPECT_EQ(display_->PeakMode(), 0);
    EXPECT_EQ(sweep_->PeakState(1), 0);
    sweep_->TogglePeak(2); // maximum and minimum
    EXPECT_EQ(display_->PeakMode(), 5);
    // Turning minimum off leaves maximum alone, mode 0 again.
    sweep_->TogglePeak(2);
    sweep_->TogglePeak(0); // the only one on goes off: mean comes back
    EXPECT_EQ(display_->PeakMode(), 1);
    EXPECT_EQ(sweep_->PeakState(1), 1);
    EXPECT_EQ(sweep_->PeakState(0), 0);
    // Minimum alone is mode 2.
    sweep_->TogglePeak(2);
    EXPECT_EQ(display_->PeakMode(), 2);
    sweep_->TogglePeak(1); // mean clears the others
    EXPECT_EQ(display_->PeakMode(), 1);
    EXPECT_EQ(sweep_->PeakState(2), 0);
}

TEST_F(TimeTriggerTest, ScrollNotificationsMoveByTheZoom) {
    Store("SCOPE.INI", "[Sweep]\nB_Sweep=On\nSweep_Step=4\n");
    Build();
    using N = SweepScroll::Notification;
    struct Case {
        int from;
        N what;
        int thumb;
        int position;
        int view;
    } cases[] = {
        {31000, N::PageDown, 0, 32000, 30000},
        {1000, N::PageUp, 0, 0, 0},
        {1000, N::LineDown, 0, 1004, 1004},
        {2, N::LineUp, 0, 0, 0},
        {5000, N::Top, 0, 0, 0},
        {5000, N::Bottom, 0, 32000, 30000},
        {0, N::ThumbPosition, 40000, 32000, 30000},
        {0, N::ThumbPosition, 1234, 1234, 1234},
    };
    // At zoom 4 the position runs from 0 to 32000, while the view start stops at 30000. A line
    // moves by the zoom, 1000 to 1004, and a thumb of 40000 is cut to 32000. Inside the range, as
    // at 1234, position and view start agree, and the display's offset follows the view start.
    SweepScroll& scroll = sweep_->Scroll();
    for (const Case& c : cases) {
        scroll.SetPosition(c.from);
        scroll.Notify(c.what, c.thumb);
        EXPECT_EQ(scroll.Position(), c.position) << c.from;
        EXPECT_EQ(scroll.ViewStart(), c.view) << c.from;
        EXPECT_EQ(display_->ScrollOffset(), c.view) << c.from;
    }
    // The length reported to the hooks is the samples read, BlocksToRead blocks of 512, divided by
    // the zoom of 4.
    EXPECT_EQ(hooks_.viewLength, display_->BlocksToRead() * 512 / 4);
}

TEST_F(TimeTriggerTest, V1TimeCountsFromTheStartOfMemory) {
    Store("SCOPE.INI", "[Sweep]\nB_Sweep=On\nSweep_Step=4\n");
    Build();
    bar_->MoveTo(0); // 50 ms/div unzoomed: one sample is 1 ms, a column of the 1:16 view 4 ms
    readout_.SetTimeFlags(true, false, false);
    // V1 stands at column 100. Unscrolled, 100 columns of 4 ms give 400 ms. Thumb 4000 is 1000
    // columns, so 1100 × 4 ms = 4.4 s. Thumb 32000 stops the view at 30000, which is 7500 columns,
    // so 7600 × 4 ms = 30.4 s.
    readout_.StoreCursor(kCursorV1, 100);
    const struct {
        int thumb;
        const char* v1;
    } cases[] = {
        {0, "400.0 ms"},
        {4000, "4.400 s"},  // 1000 columns scrolled
        {32000, "30.40 s"}, // the view ends with the memory: 7500 columns scrolled
    };
    for (const auto& c : cases) {
        sweep_->Scroll().Notify(SweepScroll::Notification::ThumbPosition, c.thumb);
        EXPECT_EQ(readout_.Control(kControlTimeTexts + kV1Time)->text, c.v1) << c.thumb;
    }
    // The whole memory in view starts at sample 0 wherever the bar stands.
    sweep_->ToggleBSweep();
    // Unzoomed, a column holds 64 samples of 1 ms, so column 100 reads 64 × 100 ms = 6.4 s.
    EXPECT_EQ(readout_.Control(kControlTimeTexts + kV1Time)->text, "6.400 s");
}

TEST_F(TimeTriggerTest, UnzoomedScrollMarksTheWindowTheStepWouldShow) {
    Store("SCOPE.INI", "[Sweep]\nB_Sweep=Off\nSweep_Step=8\n");
    Build();
    // With the B-sweep off the scroll does not move the display. It only marks the window that a
    // step of 8 would show, starting at sample 10000.
    sweep_->Scroll().Notify(SweepScroll::Notification::ThumbPosition, 10000);
    EXPECT_EQ(display_->ScrollOffset(), 0);
    EXPECT_EQ(TDisplay::CurrentMemoryWindowMark().Start, 10000);
    EXPECT_EQ(TDisplay::CurrentMemoryWindowMark().Zoom, 8);
    // Zooming in shows that window.
    sweep_->ToggleBSweep();
    EXPECT_EQ(display_->ScrollOffset(), 10000);
}

TEST_F(TimeTriggerTest, FullMemoryReadsAllBlocksAndShowsTheLength) {
    Store("SCOPE.INI", "[Sweep]\nB_Sweep=On\nSweep_Step=1\n");
    Build();
    // At step 1 the view needs one block of 512 samples.
    EXPECT_EQ(sweep_->MemoryLengthText(), "512");
    sweep_->ToggleFullMemory();
    EXPECT_TRUE(display_->ReadFullMemory());
    // Full memory is 63 blocks of 512, which is 32256 samples.
    EXPECT_EQ(sweep_->MemoryLengthText(), "32256");
    sweep_->ToggleFullMemory();
    EXPECT_EQ(sweep_->MemoryLengthText(), "512");
    // Without full memory the length follows the samples the view needs.
    struct Case {
        bool plus;
        int scroll;
        const char* length;
    } cases[] = {{true, 0, "1024"}, {true, 0, "2048"}, {false, 5000, "7168"}, {false, 0, "2048"}};
    // Steps 2 and 4 double the length to 1024 and then 2048. Scrolled to 5000 at step 4 it grows
    // to 7168, 14 blocks, and back at 0 it is 2048 again.
    for (const Case& c : cases) {
        if (c.plus) {
            sweep_->StepPlus();
        }
        sweep_->Scroll().Notify(SweepScroll::Notification::ThumbPosition, c.scroll);
        EXPECT_EQ(sweep_->MemoryLengthText(), c.length) << c.scroll;
    }
}

} // namespace
} // namespace k740
