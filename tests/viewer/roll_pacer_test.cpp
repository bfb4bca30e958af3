// Pacing of the viewer's reads against a growing recording, in virtual time.
#include "viewer/roll_pacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace k740 {
namespace {

TEST(RollPacer, PacingValueFollowsTheGrowth) {
    struct Case {
        int64_t growth;
        int64_t pacing;
    };
    const Case cases[] = {{-5, 0}, {0, 0}, {2500, 50}, {5500, 275}, {9000, 275}};
    for (const Case& c : cases) {
        EXPECT_EQ(RollPacer::PacingForGrowth(c.growth), c.pacing) << c.growth;
    }
}

TEST(RollPacer, SleepsAfterEachHundredMillisecondsAndRemeasuresAtMostEvery200) {
    int64_t now = 0;
    std::vector<int64_t> sleeps;
    int64_t fileSize = 1000;
    int sizeProbes = 0;
    RollPacer pacer;
    pacer.SetTime([&] { return now; },
                  [&](int64_t ms) {
                      sleeps.push_back(ms);
                      now += ms;
                  });
    const auto size = [&] {
        ++sizeProbes;
        return fileSize;
    };

    fileSize = 1000;
    pacer.MeasureGrowth([&] {
        const int64_t s = size();
        fileSize = 3500; // the recorder appends 2500 bytes during the 100 ms wait
        return s;
    });
    EXPECT_EQ(pacer.PacingMs(), 50);
    EXPECT_EQ(sleeps, (std::vector<int64_t>{100}));

    now = 150;
    pacer.Step(size);
    EXPECT_EQ(sleeps.size(), 1u) << "less than 100 ms since the last step";
    now = 201;
    pacer.Step(size);
    EXPECT_EQ(sleeps, (std::vector<int64_t>{100, 50}));
    EXPECT_EQ(sizeProbes, 2) << "151 ms since the measurement: not yet again";
    now = 352;
    pacer.Step(size);
    EXPECT_EQ(sleeps, (std::vector<int64_t>{100, 50, 50}));
    EXPECT_EQ(sizeProbes, 3);
    EXPECT_EQ(pacer.PacingMs(), 0) << "the file stopped growing";
    now = 600;
    pacer.Step(size);
    EXPECT_EQ(sleeps.size(), 3u) << "nothing to wait for";
}

TEST(RollPacer, AFileOpenedWithoutMeasuringIsNotTakenForGrowingByItsLength) {
    // A reload (and the viewer's drawing) pace without the 100 ms measurement: the first
    // re-measurement only learns the size, the next one sees the real growth.
    int64_t now = 0;
    std::vector<int64_t> sleeps;
    int64_t fileSize = 500000000;
    RollPacer pacer;
    pacer.SetTime([&] { return now; },
                  [&](int64_t ms) {
                      sleeps.push_back(ms);
                      now += ms;
                  });
    const auto size = [&] { return fileSize; };
    for (now = 101; now < 2000; now += 101) {
        pacer.Step(size);
    }
    EXPECT_EQ(pacer.PacingMs(), 0);
    EXPECT_TRUE(sleeps.empty());
    fileSize += 5000; // the recorder appends 5000 bytes in the next 202 ms
    now += 101;
    pacer.Step(size);
    now += 101;
    pacer.Step(size);
    EXPECT_GT(pacer.PacingMs(), 0);
}

} // namespace
} // namespace k740
