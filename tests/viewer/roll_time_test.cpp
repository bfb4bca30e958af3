// Times of samples, indexes of times and the time origin with its segment.
#include "roll_test_files.h"
#include "viewer/roll_data_source.h"
#include "viewer/roll_time.h"

#include <gtest/gtest.h>

#include <limits>

namespace k740 {
namespace {

using testing::RecordItem;
using testing::SampleItem;

// The value is 3 h 25 min 7 s 123456 us, negated: (10800 + 1500 + 7) s = 12307 s, so 12307123456
// us. The split keeps the sign in a flag and the magnitude in the fields. The round trip includes
// both int64 extremes. The minimum has no positive counterpart in int64, so the test requires the
// split not to overflow on it.
TEST(RollTimeValue, SplitsAndJoinsExactly) {
    const RollTime t = RollTime::FromMicroseconds(-((3LL * 3600 + 25 * 60 + 7) * 1000000 + 123456));
    EXPECT_TRUE(t.negative);
    EXPECT_EQ(t.hours, 3);
    EXPECT_EQ(t.minutes, 25);
    EXPECT_EQ(t.seconds, 7);
    EXPECT_EQ(t.milliseconds, 123);
    EXPECT_EQ(t.microseconds, 456);
    for (const int64_t us : std::initializer_list<int64_t>{
             0LL, 1LL, -1LL, 999999LL, 3600000000LL * 100 + 5, std::numeric_limits<int64_t>::max(),
             std::numeric_limits<int64_t>::min()}) {
        EXPECT_EQ(RollTime::FromMicroseconds(us).ToMicroseconds(), us);
    }
}

// Periods are looked up by time-base code: 0 gives 200 s, 10 gives 100 ms, 14 gives 4 ms and 21
// gives 20 us. Code 22, past the last entry, gives 0. Volts per step run from 0.3125 mV at code 0
// to 0.15625 V at code 8, and code 9 gives 0.
TEST(RollTables, PeriodsAndVoltsPerStep) {
    EXPECT_EQ(SamplePeriodMicroseconds(0), 200000000);
    EXPECT_EQ(SamplePeriodMicroseconds(10), 100000);
    EXPECT_EQ(SamplePeriodMicroseconds(14), 4000);
    EXPECT_EQ(SamplePeriodMicroseconds(21), 20);
    EXPECT_EQ(SamplePeriodMicroseconds(22), 0);
    EXPECT_DOUBLE_EQ(VoltsPerStep(0), 0.0003125);
    EXPECT_DOUBLE_EQ(VoltsPerStep(8), 0.15625);
    EXPECT_DOUBLE_EQ(VoltsPerStep(9), 0.0);
}

class RollTimeTest : public ::testing::Test {
protected:
    // n samples with the given records placed before the sample of their index.
    void Open(uint64_t n, const std::vector<std::pair<uint64_t, testing::Item>>& records) {
        std::vector<testing::Item> items;
        size_t r = 0;
        for (uint64_t i = 0; i <= n; ++i) {
            for (; r < records.size() && records[r].first == i; ++r) {
                items.push_back(records[r].second);
            }
            if (i < n) {
                // Every sample has the same value, so times depend only on the records.
                items.push_back(SampleItem(0x80));
            }
        }
        testing::WriteRecording(dir_ / "t.dta", items);
        ASSERT_TRUE(source_.Open((dir_ / "t.dta").string(), false, false));
    }

    test::TempDir temp_{"viewer"};
    std::filesystem::path dir_ = temp_.Path();
    TRollDataSource source_;
};

// The record at index 0 sets only a range, so the default 100 ms period applies: sample 10 is at 1
// s. A time maps down to the sample at or before it, so 1099999 us still gives 10.
TEST_F(RollTimeTest, DefaultPeriodAppliesBeforeTheFirstTimeBaseRecord) {
    Open(200, {{0, RecordItem(RollMarkRange, 3)}});
    EXPECT_EQ(source_.TimeOfMicroseconds(10), 1000000);
    EXPECT_EQ(source_.IndexOfMicroseconds(1000000), 10);
    EXPECT_EQ(source_.IndexOfMicroseconds(1099999), 10);
}

// Samples 0 to 99 run at 100 ms, 100 to 299 at 4 ms and from 300 at 20 ms (code 12). The range
// record at 100 changes no time. Example: sample 300 is at 10 s + 200 x 4 ms = 10.8 s.
TEST_F(RollTimeTest, TimeBaseChangesAddUpTheirSegments) {
    Open(400, {{0, RecordItem(RollMarkTimeBase, 10)},
               {100, RecordItem(RollMarkTimeBase, 14)},
               {100, RecordItem(RollMarkRange, 5)},
               {300, RecordItem(RollMarkTimeBase, 12)}});
    struct Case {
        int64_t index;
        int64_t us;
    };
    const Case cases[] = {
        {0, 0},          {99, 9900000},   {100, 10000000}, {150, 10200000}, // 10 s + 50 x 4 ms
        {300, 10800000}, {310, 11000000}, // 10 x 20 ms after the second change
    };
    for (const Case& c : cases) {
        EXPECT_EQ(source_.TimeOfMicroseconds(c.index), c.us) << c.index;
        EXPECT_EQ(source_.IndexOfMicroseconds(c.us), c.index) << c.us;
        // The round trip also runs through the split form that TimeOf returns.
        EXPECT_EQ(source_.IndexOf(source_.TimeOf(c.index)), c.index) << c.index;
    }
    // Sample 151 would start at 10204000 us, so 1 us earlier still belongs to 150.
    EXPECT_EQ(source_.IndexOfMicroseconds(10203999), 150);
}

// Code 21 replaces code 16 at index 50. Samples 0 to 49 give 5 s at 100 ms, then 10 samples at 20
// us add 200 us.
TEST_F(RollTimeTest, SeveralTimeBaseRecordsAtOneIndexTheLastWins) {
    Open(100, {{50, RecordItem(RollMarkTimeBase, 16)}, {50, RecordItem(RollMarkTimeBase, 21)}});
    EXPECT_EQ(source_.TimeOfMicroseconds(60), 5000000 + 10 * 20);
    EXPECT_EQ(source_.IndexOfMicroseconds(5000000 + 10 * 20), 60);
}

// Code 99 gives a zero period, so every sample from 20 on sits at 2 s. A search for a later time
// lands on 20, the start of that flat run.
TEST_F(RollTimeTest, UnknownTimeBaseGivesNoTimeButNoFault) {
    Open(100, {{20, RecordItem(RollMarkTimeBase, 99)}});
    EXPECT_EQ(source_.TimeOfMicroseconds(80), 2000000);
    EXPECT_EQ(source_.IndexOfMicroseconds(5000000), 20);
}

// Gap records at 200 and 800 and the time-base record at 600 bound segments, even though that
// record repeats code 10. The range record at 400 does not.
TEST_F(RollTimeTest, OriginShiftsTimesAndFindsItsSegment) {
    Open(1000, {{0, RecordItem(RollMarkTimeBase, 10)},
                {200, RecordItem(RollMarkGap, 0)},
                {400, RecordItem(RollMarkRange, 4)},
                {600, RecordItem(RollMarkTimeBase, 10)},
                {800, RecordItem(RollMarkGap, 0)}});
    EXPECT_EQ(source_.Segment().first, 0);
    EXPECT_EQ(source_.Segment().last, 199);

    // At 100 ms per sample, 50 s is sample 500. Times then count from there, so sample 490 is 1 s
    // before it.
    source_.SetOrigin(50000000); // sample 500
    EXPECT_EQ(source_.TimeOfMicroseconds(500), 0);
    EXPECT_EQ(source_.TimeOfMicroseconds(490), -1000000);
    EXPECT_TRUE(source_.TimeOf(490).negative);
    EXPECT_EQ(source_.IndexOfMicroseconds(-1000000), 490);
    EXPECT_EQ(source_.Segment().first, 200);
    EXPECT_EQ(source_.Segment().last, 599) << "the range record does not end the segment";

    source_.SetOrigin(60000000); // sample 600, just behind a time-base record
    EXPECT_EQ(source_.Segment().first, 600);
    EXPECT_EQ(source_.Segment().last, 799);

    // 90 s is sample 900, in the last segment, which ends at the last sample, 999.
    source_.SetOrigin(90000000);
    EXPECT_EQ(source_.Segment().first, 800);
    EXPECT_EQ(source_.Segment().last, 999);
}

} // namespace
} // namespace k740
