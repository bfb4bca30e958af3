// The conversion form's decisions: two-point calibration, unit choice, adding and deleting.
#include "viewer/conversion_form_model.h"

#include <gtest/gtest.h>

namespace k740 {
namespace {

// A user unit with all four flags false. Flow differs in two of them.
UnitDefinition Bar() {
    return UnitDefinition{"Pressure", "bar", 1, false, false, false, false};
}
UnitDefinition Flow() {
    return UnitDefinition{"Flow", "l/s", 2, false, true, true, false};
}

TEST(ConversionForm, TwoPointsDefineTheStraightLine) {
    UnitState state;
    state.Units.push_back(Bar());
    ConversionFormModel form(state);
    // Index 1 is Bar, because a fresh UnitState already holds the built-in volt unit at index 0.
    form.SelectUnit(kChannelA, 1);
    EXPECT_TRUE(form.Channel(kChannelA).EditsEnabled);
    EXPECT_EQ(form.Channel(kChannelA).Letter, "bar");
    // Edits are volts 1 and 2, then values 1 and 2. The factor is (0 - 100) / (0 - 10) = 10, and
    // the offset is 100 - 10 * 10 = 0, so 2.5 V reads "25bar".
    form.Channel(kChannelA).Edits = {"0", "10", "0", "100"};
    ASSERT_TRUE(form.Accept());
    EXPECT_EQ(state.Channels[kChannelA].UnitIndex, 1);
    EXPECT_DOUBLE_EQ(state.Channels[kChannelA].Factor, 10.0);
    EXPECT_DOUBLE_EQ(state.Channels[kChannelA].Offset, 0.0);
    EXPECT_EQ(ConvertForChannel(state, kChannelA, 2.5), "25bar");
    EXPECT_EQ(state.Channels[kChannelA].VoltText2, "10");
    // Channel B keeps the built-in unit, so 0.0123 V is shown in volts with a metric prefix.
    EXPECT_EQ(ConvertForChannel(state, kChannelB, 0.0123), "12.3mV");

    // A new form reads the stored texts back, as the next check shows.
    ConversionFormModel again(state);
    EXPECT_EQ(again.Channel(kChannelA).Edits, (std::array<std::string, 4>{"0", "10", "0", "100"}));
    // The entries use the prefixes m and k and a decimal comma: 1m is 0.001, 2,5 is 2.5 and 4k is
    // 4000.
    again.Channel(kChannelA).Edits = {"1m", "2,5", "4k", "-1"};
    ASSERT_TRUE(again.Accept());
    const double factor = (4000.0 - -1.0) / (0.001 - 2.5);
    EXPECT_DOUBLE_EQ(state.Channels[kChannelA].Factor, factor);
    EXPECT_DOUBLE_EQ(state.Channels[kChannelA].Offset, -1.0 - 2.5 * factor);
}

TEST(ConversionForm, InvalidNumbersStoreNothing) {
    // Equal volts would divide by zero in the factor. An empty field or a prefix without a number
    // fails to parse.
    const std::array<std::string, 4> bad[] = {
        {"1", "1", "0", "5"},   // equal volts
        {"1", "2kx", "0", "5"}, // not a number
        {"1", "2", "", "5"},
        {"k1", "2", "0", "5"},
    };
    for (const auto& edits : bad) {
        UnitState state;
        state.Units.push_back(Bar());
        const UnitState before = state;
        ConversionFormModel form(state);
        form.SelectUnit(kChannelA, 1);
        form.SelectUnit(kChannelB, 1);
        form.Channel(kChannelA).Edits = {"0", "10", "0", "100"};
        form.Channel(kChannelB).Edits = edits;
        EXPECT_FALSE(form.Accept()) << edits[0] << " " << edits[1];
        // Accept is all or nothing: valid channel A is not stored when channel B fails.
        EXPECT_EQ(state.Channels, before.Channels) << "channel A is not stored either";
    }
}

TEST(ConversionForm, BuiltInUnitShowsNotApplicableAndResetsTheLine) {
    UnitState state;
    state.Units.push_back(Bar());
    state.Channels[kChannelB] = ChannelConversion{1, 3.0, 2.0, "u1", "u2", "v1", "v2"};
    ConversionFormModel form(state);
    form.SelectUnit(kChannelB, 0);
    EXPECT_FALSE(form.Channel(kChannelB).EditsEnabled);
    EXPECT_EQ(form.Channel(kChannelB).Edits,
              (std::array<std::string, 4>{"N/A", "N/A", "N/A", "N/A"}));
    // The built-in unit shows its letter V, and its edit fields are locked as N/A.
    EXPECT_EQ(form.Channel(kChannelB).Letter, "V");
    ASSERT_TRUE(form.Accept());
    EXPECT_EQ(state.Channels[kChannelB].UnitIndex, 0);
    // Accepting the built-in unit resets the line to factor 1, offset 0.
    EXPECT_EQ(state.Channels[kChannelB].Factor, 1.0);
    EXPECT_EQ(state.Channels[kChannelB].Offset, 0.0);
    EXPECT_EQ(state.Channels[kChannelB].UnitText1, "u1") << "texts stay as they were";
}

TEST(ConversionForm, DeletingRenumbersTheUnitsBehind) {
    UnitState state;
    // With the built-in unit at 0, Flow is at 2 and the second Bar at 3.
    state.Units = {BuiltInUnit(), Bar(), Flow(), Bar()};
    const ChannelConversion usesFlow{2, 1.0, 5.0, "a", "b", "c", "d"};
    const ChannelConversion usesLastBar{3, 2.0, 7.0, "e", "f", "g", "h"};

    struct Case {
        size_t deleted;
        ChannelConversion a;
        ChannelConversion b;
        ChannelConversion expectedA;
        ChannelConversion expectedB;
    };
    ChannelConversion flowLowered = usesFlow;
    flowLowered.UnitIndex = 1; // lowered to 1: keeps its conversion and its texts
    ChannelConversion barLowered = usesLastBar;
    barLowered.UnitIndex = 2;
    // Deleting a unit below a channel's unit lowers that channel's index by one. Deleting the unit
    // a channel uses resets the channel to a default ChannelConversion.
    const Case cases[] = {
        {1, usesLastBar, usesFlow, barLowered, flowLowered},
        {2, usesLastBar, usesFlow, barLowered, ChannelConversion{}},
        {3, usesLastBar, usesFlow, ChannelConversion{}, usesFlow},
    };
    for (const Case& c : cases) {
        UnitState s = state;
        s.Channels = {c.a, c.b};
        ConversionFormModel form(s);
        form.DeleteUnit(c.deleted);
        EXPECT_EQ(s.Units.size(), 3u);
        EXPECT_EQ(s.Channels[kChannelA], c.expectedA) << "deleted " << c.deleted;
        EXPECT_EQ(s.Channels[kChannelB], c.expectedB) << "deleted " << c.deleted;
        EXPECT_EQ(form.Items().size(), 3u);
        EXPECT_EQ(form.Channel(kChannelA).Selected, c.expectedA.UnitIndex);
        EXPECT_EQ(form.Channel(kChannelB).Selected, c.expectedB.UnitIndex);
    }
    UnitState s = state;
    // Index 0 is the built-in unit and cannot be deleted.
    DeleteUnit(s, 0);
    EXPECT_EQ(s.Units.size(), 4u) << "the built-in entry stays";
}

TEST(ConversionForm, AddedAndEditedUnitsAppearInTheLists) {
    UnitState state;
    ConversionFormModel form(state);
    ASSERT_EQ(form.Items(), (std::vector<std::string>{"Voltage (V)"}));
    form.SelectUnit(kChannelA, 0);
    UnitDefinition added = NewUnitDefaults();
    EXPECT_EQ(added, BuiltInUnit());
    added.Name = std::string(35, 'x');
    added.Letter = "mbar";
    form.AddUnit(added);
    ASSERT_EQ(state.Units.size(), 2u);
    // The name is cut to 30 characters and the letter to 3, and the list shows "name (letter)".
    EXPECT_EQ(state.Units[1].Name.size(), 30u);
    EXPECT_EQ(state.Units[1].Letter, "mba");
    EXPECT_EQ(form.Items().back(), std::string(30, 'x') + " (mba)");
    EXPECT_EQ(form.Channel(kChannelA).Selected, 0);

    form.SelectUnit(kChannelB, 1);
    form.EditUnit(1, Flow());
    EXPECT_EQ(form.Items()[1], "Flow (l/s)");
    EXPECT_EQ(form.Channel(kChannelB).Letter, "l/s");
    // Editing index 0 has no effect, so the built-in unit keeps its definition.
    form.EditUnit(0, Flow());
    EXPECT_EQ(state.Units[0], BuiltInUnit());
}

TEST(SelectUnitForm, OffersOnlyStoredUnits) {
    UnitTable units{BuiltInUnit()};
    const SelectUnitModel none(units);
    // With only the built-in unit there is nothing to choose, so OK stays disabled.
    EXPECT_FALSE(none.OkEnabled);
    EXPECT_FALSE(none.Chosen().has_value());

    units.push_back(Bar());
    units.push_back(Flow());
    SelectUnitModel some(units);
    EXPECT_TRUE(some.OkEnabled);
    EXPECT_EQ(some.Items, (std::vector<std::string>{"Pressure (bar)", "Flow (l/s)"}));
    // Items leave out the built-in unit, so Chosen is Selected + 1 (0 gives 1, 1 gives 2).
    EXPECT_EQ(some.Chosen(), 1u);
    some.Selected = 1;
    EXPECT_EQ(some.Chosen(), 2u);
}

} // namespace
} // namespace k740
