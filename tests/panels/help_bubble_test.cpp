// The help bubble's idle check and placement.
#include <gtest/gtest.h>

#include "panels/help_bubble.h"

namespace k740 {
namespace {

TEST(HelpBubble, ShowsAfterThePointerRestedMoreThanASecond) {
    HelpBubbleIdle idle;
    const BubblePoint at{300, 200};
    // Idle checks every 400 ms with the pointer still on control 5050.
    std::vector<int> shown;
    // Checks fall at 1001, 1401 and so on up to 3801. A show restarts the wait, so 3401, 1200 ms
    // after the show at 2201, shows again while 2601 and 3001 do not.
    for (std::int64_t now = 1001; now <= 4000; now += 400) {
        shown.push_back(idle.Check(now, at, false, 5050));
    }
    // 1001: the pointer is remembered; 1401: not a second yet; 2201: rested, shown.
    EXPECT_EQ(shown, (std::vector<int>{0, 0, 0, 5050, 0, 0, 5050, 0}));
    EXPECT_EQ(idle.Check(9000, at, true, 5050), 0) << "not while the bubble is shown";
}

TEST(HelpBubble, NothingOverOtherControlsOrNoWindowAndAMovedPointerRestartsTheWait) {
    struct {
        int control;
        int expected;
    } cases[] = {{6000, 0}, {-1, 0}, {4999, 0}, {5999, 5999}, {5000, 5000}, {5905, 5905}};
    for (const auto& c : cases) {
        HelpBubbleIdle idle;
        idle.Check(2000, {5, 5}, false, c.control);
        EXPECT_EQ(idle.Check(3100, {5, 5}, false, c.control), c.expected) << c.control;
    }
    HelpBubbleIdle idle;
    idle.Check(2000, {5, 5}, false, 5011);
    EXPECT_EQ(idle.Check(3100, {6, 5}, false, 5011), 0) << "moved";
    EXPECT_EQ(idle.Check(3500, {6, 5}, false, 5011), 0) << "rested 400 ms";
    EXPECT_EQ(idle.Check(4200, {6, 5}, false, 5011), 5011);
    // Forget drops the remembered pointer, so the check at 5300 only remembers it again and the
    // bubble waits until 6400, 1100 ms later.
    idle.Forget();
    EXPECT_EQ(idle.Check(5300, {6, 5}, false, 5011), 0) << "after a hide the rest starts anew";
    EXPECT_EQ(idle.Check(6400, {6, 5}, false, 5011), 5011);
}

// The cases show the rules. A bubble that would end past 638 is moved left to end there (600 with
// width 100 becomes 538). One starting left of 120 that would cross it is moved to end at 120 (100
// with width 60 becomes 60). x never goes below 2.
TEST(HelpBubble, PlacementKeepsTheBubbleInsideThePanel) {
    struct {
        BubblePoint origin;
        int width;
        BubblePoint expected;
    } cases[] = {
        {{600, 50}, 100, {538, 50}},                          // ends at 638
        {{300, 50}, 100, {300, 50}}, {{100, 7}, 60, {60, 7}}, // would reach across 120
        {{0, 0}, 60, {2, 0}},        {{119, 9}, 200, {2, 9}}, {{120, 9}, 50, {120, 9}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PlaceBubble(c.origin, c.width), c.expected) << c.origin.x << " " << c.width;
    }
}

} // namespace
} // namespace k740
