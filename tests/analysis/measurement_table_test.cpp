// The measurements window's model: value texts in the read-outs' units, the choice as kept in
// the settings, and at most one table change per 100 ms.
#include "analysis/measurement_table.h"

#include <gtest/gtest.h>

namespace k740 {
namespace {

TEST(MeasurementTable, ValueTexts) {
    struct Case {
        Measure measure;
        std::optional<double> value;
        bool clipped;
        const char* text;
    };
    const Case cases[] = {
        {Measure::PeakToPeak, 0.625, false, "625 mV"},
        {Measure::Mean, -0.0123, false, "-12.3 mV"},
        {Measure::Maximum, 1.2345, true, "1.234 V clipped"},
        {Measure::Frequency, 25000, false, "25.00 kHz"},
        {Measure::Frequency, 0.5, false, "500.0 mHz"},
        {Measure::Frequency, 1.25e6, false, "1.250 MHz"},
        {Measure::Period, 40e-6, false, "40.00 us"},
        {Measure::RiseTime, 160e-9, false, "160.0 ns"},
        {Measure::Period, 2.5, false, "2.500 s"},
        {Measure::DutyCycle, 25, false, "25.0 %"},
        // Beyond what the voltage read-out shows: still a number with its unit.
        {Measure::Maximum, 6000.0, false, "6000 V"},
        {Measure::Frequency, std::nullopt, false, "---"},
        {Measure::Mean, std::nullopt, true, "---"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ValueText(c.measure, c.value, c.clipped), c.text) << InfoOf(c.measure).name;
    }
}

TEST(MeasurementTable, ChoiceRoundTripsThroughItsText) {
    EXPECT_EQ(ParseChoice(""), DefaultChoice());
    EXPECT_EQ(ParseChoice("none"), MeasureChoice{});
    EXPECT_EQ(ChoiceText({}), "none");
    // Measure order whatever the text's order; unknown keys and repeats are dropped.
    const MeasureChoice parsed = ParseChoice(" Freq,Vpp ,Bogus,Vpp,Fall");
    EXPECT_EQ(parsed, (MeasureChoice{Measure::PeakToPeak, Measure::Frequency, Measure::FallTime}));
    EXPECT_EQ(ChoiceText(parsed), "Vpp,Freq,Fall");
    EXPECT_EQ(ParseChoice(ChoiceText(DefaultChoice())), DefaultChoice());
    const MeasureChoice more = Toggled(parsed, Measure::Mean);
    EXPECT_EQ(ChoiceText(more), "Vpp,Mean,Freq,Fall");
    EXPECT_EQ(Toggled(more, Measure::Mean), parsed);
}

TEST(MeasurementTable, AtMostTenUpdatesASecond) {
    UpdateLimiter limiter;
    EXPECT_EQ(limiter.WaitBefore(1000), 0);
    limiter.Updated(1000);
    EXPECT_EQ(limiter.WaitBefore(1000), 100);
    EXPECT_EQ(limiter.WaitBefore(1030), 70);
    EXPECT_EQ(limiter.WaitBefore(1100), 0);
    // A stream of records every 7 ms changes the table ten times in a second.
    UpdateLimiter stream;
    int updates = 0;
    for (int64_t t = 0; t < 1000; t += 7) {
        if (stream.WaitBefore(t) == 0) {
            stream.Updated(t);
            ++updates;
        }
    }
    EXPECT_EQ(updates, 10);
}

} // namespace
} // namespace k740
