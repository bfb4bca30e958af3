// The time-base bar: instrument code, HT limit, read-out texts, loaded traces and records.
#include <array>

#include "platform/profile.h"
#include "settings/settings_keys.h"
#include "time_trigger_fixture.h"

namespace k740 {
namespace {

// Outside roll mode the code is 20 minus the position, and a position of 21 is held at 20. In roll
// mode the code is 21 minus the position, so 14 gives 7. In every case the hooks hear the position
// the bar ends at.
TEST_F(TimeTriggerTest, TimeBaseCodeRunsOppositeToTheBarForEachRange) {
    Build();
    struct Case {
        bool roll;
        int position;
        int code;
    } cases[] = {{false, 0, 20}, {false, 14, 6}, {false, 20, 0}, {false, 21, 0},
                 {true, 0, 21},  {true, 21, 0},  {true, 14, 7}};
    for (const Case& c : cases) {
        hooks_.roll = c.roll;
        bar_->SetRangeForMode(c.roll);
        log_.Clear();
        bar_->MoveTo(c.position);
        EXPECT_EQ(log_.Only("SetTimeBase"), std::vector<std::string>{Call("SetTimeBase", {c.code})})
            << c.roll << " " << c.position;
        EXPECT_EQ(hooks_.timeBaseIndex, bar_->Position());
    }
}

TEST_F(TimeTriggerTest, ConstructedBarReachesIndex21UntilTheModeSetsItsRange) {
    display_ = std::make_unique<TDisplay>(displayHost_.Links(), colours_, DisplayPositions{});
    TimeBaseBar bar(instrument_, hooks_, roll_, &readout_, display_.get());
    // Before SetRangeForMode the bar accepts 21 and sends 0. Narrowing the range to 20 moves the
    // bar to 20, which also sends 0.
    bar.MoveTo(21);
    EXPECT_EQ(bar.Position(), 21);
    EXPECT_EQ(log_.Only("SetTimeBase").back(), "SetTimeBase(0)");
    bar.SetRangeForMode(false);
    EXPECT_EQ(bar.Position(), 20);
    EXPECT_EQ(log_.Only("SetTimeBase").back(), "SetTimeBase(0)");
}

TEST_F(TimeTriggerTest, HtLimitHoldsTheBarAt14) {
    Build();
    bar_->SetHtLimit(true);
    // With the limit on, a move to 18 is held at 14, which sends code 20 - 14 = 6.
    bar_->MoveTo(18);
    EXPECT_EQ(bar_->Position(), 14);
    EXPECT_EQ(log_.Only("SetTimeBase").back(), "SetTimeBase(6)");
    bar_->SetHtLimit(false);
    bar_->MoveTo(18);
    EXPECT_EQ(bar_->Position(), 18);
}

TEST_F(TimeTriggerTest, RecordsAreAppendedBeforeTheInstrumentChanges) {
    Build();
    // There is one record per channel, 0 and 1, each with kind 2 and the new position 9. Both come
    // before SetTimeBase(11), which is 20 - 9.
    bar_->MoveTo(9);
    const auto& calls = log_.Calls();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0], "Append(0,2,9)");
    EXPECT_EQ(calls[1], "Append(1,2,9)");
    EXPECT_EQ(calls[2], "SetTimeBase(11)");
}

TEST_F(TimeTriggerTest, ReadoutShowsTheTimePerDivisionOfTheNewPosition) {
    Build();
    bar_->MoveTo(14);
    const std::string at14 = readout_.String(kTimeGroup, kTimePerDiv);
    bar_->MoveTo(13);
    const std::string at13 = readout_.String(kTimeGroup, kTimePerDiv);
    EXPECT_FALSE(at14.empty());
    EXPECT_NE(at14, at13);
    // The B-sweep's zoom changes the texts without moving the bar.
    bar_->SetZoomSeries(8);
    EXPECT_NE(readout_.String(kTimeGroup, kTimePerDiv), at13);
}

TEST_F(TimeTriggerTest, OnlyARealStepRemovesLoadedTraces) {
    Build();
    std::array<uint8_t, kBufferBytes> trace{};
    display_->LoadTrace(0, trace.data());
    // Moving to the position already held is no step and keeps the loaded trace. One position down
    // removes it.
    bar_->MoveTo(bar_->Position());
    EXPECT_TRUE(display_->LoadedPresent(0));
    bar_->MoveTo(bar_->Position() - 1);
    EXPECT_FALSE(display_->LoadedPresent(0));
}

TEST_F(TimeTriggerTest, RollModeLetsTheRollSpeedFollow) {
    Build();
    hooks_.roll = true;
    bar_->SetRangeForMode(true);
    log_.Clear();
    bar_->MoveTo(5);
    // Moves reach FollowRollSpeed only in roll mode.
    EXPECT_EQ(log_.Only("FollowRollSpeed"), std::vector<std::string>{"FollowRollSpeed(5)"});
    hooks_.roll = false;
    bar_->SetRangeForMode(false);
    log_.Clear();
    bar_->MoveTo(6);
    EXPECT_TRUE(log_.Only("FollowRollSpeed").empty());
}

TEST_F(TimeTriggerTest, TimeBaseKeyIsRestoredWithItsFallback) {
    struct Case {
        const char* stored;
        int applied;
    } cases[] = {{nullptr, 14}, {"3", 3}, {"20", 20}, {"21", 14}, {"-1", 14}, {"x", 0}};
    // A missing key and the out-of-range values 21 and -1 all give 14. "x" reads as 0, which is in
    // range and is kept.
    for (const Case& c : cases) {
        Store("SCOPE.INI", c.stored ? std::string("[TimeBase]\nTimeBase=") + c.stored + "\n" : "");
        Build();
        // Each case rebuilds the panels from the file just stored.
        EXPECT_EQ(bar_->Position(), c.applied) << (c.stored ? c.stored : "missing");
    }
    bar_->MoveTo(7);
    bar_->Save();
    // The save writes the bar's current position.
    EXPECT_EQ(ReadSetting(key::TimeBase), 7);
}

} // namespace
} // namespace k740
