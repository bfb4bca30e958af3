// The rests between acquisition steps: growing while nothing comes, none while records stream.
#include "app/cycle/step_pacing.h"

#include <gtest/gtest.h>

#include <vector>

namespace k740 {
namespace {

using std::chrono::milliseconds;

struct Step {
    int atMs;
    bool fresh;
    int rest;
};

// Runs the steps through one pacing and compares every rest.
void ExpectRests(StepPacing& pacing, const std::vector<Step>& steps) {
    const StepPacing::Clock::time_point origin{milliseconds(1000)};
    for (const Step& step : steps) {
        EXPECT_EQ(pacing.RestAfter(step.fresh, origin + milliseconds(step.atMs)), step.rest)
            << "step at " << step.atMs << " ms, fresh " << step.fresh;
    }
}

TEST(StepPacing, RestsGrowWhileNothingIsNewAndEndWithSomethingNewOrAWake) {
    StepPacing pacing;
    // Records 20 ms apart are no stream.
    ExpectRests(pacing, {{0, true, 0},
                         {0, false, 1},
                         {1, false, 2},
                         {3, false, 4},
                         {7, false, 4},
                         {20, true, 0},
                         {20, false, 1}});
    pacing.RestAfter(false, StepPacing::Clock::time_point{milliseconds(1025)});
    pacing.Wake();
    EXPECT_EQ(pacing.RestAfter(false, StepPacing::Clock::time_point{milliseconds(1026)}), 1)
        << "after a wake the rests start short again";
}

TEST(StepPacing, ARecordFoundAtTheFirstLookAfterARestStartsAStreamPolledWithoutRest) {
    StepPacing pacing;
    ExpectRests(pacing, {{0, true, 0},
                         // The step that starts the next record finds nothing yet.
                         {0, false, 1},
                         // The record came at the first look after the rest: a stream.
                         {1, true, 0},
                         {1, false, 0},
                         {2, false, 0},
                         {3, true, 0},
                         {3, false, 0},
                         {5, false, 0},
                         // 3 ms without a record end it: the rests grow as ever.
                         {6, false, 1},
                         {7, false, 2},
                         // This record needed several looks: no stream.
                         {9, true, 0},
                         {9, false, 1},
                         {10, false, 2}});
}

// A stream whose program did not run for longer than the window (a loaded machine): the first look
// after the last record still comes without rest, and finding the next record there keeps the
// stream; a second look that finds nothing after the window ends it.
TEST(StepPacing, AStreamSurvivesOneLateLook) {
    StepPacing pacing;
    ExpectRests(pacing, {{0, true, 0},
                         {0, false, 1},
                         {1, true, 0},
                         {1, false, 0},
                         {2, true, 0},
                         {8, false, 0},
                         {8, true, 0},
                         {9, false, 0},
                         {12, false, 1}});
}

TEST(StepPacing, ARecordThatNeededSeveralLooksStartsNoStream) {
    StepPacing pacing;
    // One screen at 1 ms/div: every record takes more than 10 ms.
    ExpectRests(pacing, {{0, false, 1},
                         {1, false, 2},
                         {3, true, 0},
                         {3, false, 1},
                         {4, false, 2},
                         {6, false, 4},
                         {10, false, 4},
                         {14, true, 0},
                         {14, false, 1}});
}

} // namespace
} // namespace k740
