// Unit formatting, the parser for typed numbers and the Units.dat file.
#include "roll_test_files.h"
#include "viewer/units.h"

#include <gtest/gtest.h>

#include <cmath>

namespace k740 {
namespace {

// Braced fields in order: name, letter, decimals, then the mega, kilo, milli and micro flags. The
// name is always "Test".
UnitDefinition Unit(const char* letter, uint8_t decimals, bool mega, bool kilo, bool milli,
                    bool micro) {
    return UnitDefinition{"Test", letter, decimals, mega, kilo, milli, micro};
}

TEST(FormatInUnit, PicksAllowedPrefixesAndRounds) {
    struct Case {
        UnitDefinition unit;
        double x;
        const char* text;
    };
    const UnitDefinition volts = BuiltInUnit();
    // The built-in volts show 1500 as "1500V", so it has no kilo. Trailing zeros are dropped
    // ("2.5V"). 0.00001234 V becomes 0.01234 mV, rounded to three decimals. 0.25 is exactly
    // representable, so "0.2" is a true tie going to even. With micro alone, 0.5 A cannot step
    // down two prefixes, so it stays in amperes and the tie at zero decimals rounds to "0A". An
    // empty letter leaves a bare number.
    const Case cases[] = {
        {volts, 0.0123, "12.3mV"},
        {volts, 2.5, "2.5V"},
        {volts, 1500, "1500V"},
        {volts, 0.00001234, "0.012mV"},
        {volts, -0.0123, "-12.3mV"},
        {volts, 0, "0mV"},
        {Unit("bar", 1, false, false, false, false), 25, "25bar"},
        {Unit("bar", 1, false, false, false, false), 0.25, "0.2bar"}, // half to even
        {Unit("bar", 1, false, false, false, false), 0.75, "0.8bar"},
        {Unit("Pa", 0, true, true, false, false), 2000000, "2MPa"},
        {Unit("Pa", 0, true, false, false, false), 1500, "1500Pa"},
        {Unit("Pa", 2, true, false, false, false), 1500000, "1.5MPa"},
        {Unit("Pa", 3, false, true, false, false), 1234.5678, "1.235kPa"},
        {Unit("A", 3, false, false, true, true), 0.00001234, "12.34uA"},
        {Unit("A", 0, false, false, false, true), 0.5, "0A"}, // micro needs two steps down
        {Unit("A", 2, false, false, false, false), 2.5, "2.5A"},
        {Unit("", 3, false, false, false, false), 1.0 / 3, "0.333"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatInUnit(c.unit, c.x), c.text) << c.x << " " << c.unit.Letter;
    }
}

TEST(ParseWithPrefix, AcceptsBothSeparatorsAndOneLastPrefix) {
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    // Both "," and "." are decimal separators. A single prefix (M, k, m, u, case sensitive) may
    // follow the number, even after spaces. Rejected: trailing junk, a leading prefix, a prefix
    // alone, two separators, hex, inf, nan, and 1e400, which overflows a double.
    const Case cases[] = {
        {"1,5", 1.5},
        {"1.5", 1.5},
        {"2k", 2000},
        {"-3m", -0.003},
        {"4u", 0.000004},
        {"1.5M", 1500000},
        {" 7 ", 7},
        {"0", 0},
        {"2kx", std::nullopt},
        {"k2", std::nullopt},
        {"", std::nullopt},
        {"k", std::nullopt},
        {"abc", std::nullopt},
        {"1.2.3", std::nullopt},
        {"0x10", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"2 k", 2000},
        {"1e400", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto v = ParseWithPrefix(c.text);
        // Acceptance is compared first, and ASSERT stops the test, so a wrong accept or reject is
        // reported before any value is compared.
        ASSERT_EQ(v.has_value(), c.value.has_value()) << '"' << c.text << '"';
        if (v) {
            EXPECT_DOUBLE_EQ(*v, *c.value) << c.text;
        }
    }
}

// Layout of the 40 bytes: byte 0 is the name length, bytes 1 to 30 the name, byte 31 the letter
// length, bytes 32 to 34 the letter, byte 35 the decimals, and bytes 36 to 39 the mega, kilo,
// milli and micro flags as 0 or 1.
TEST(UnitRecord, FortyBytesFieldByField) {
    const UnitDefinition u{"Pressure", "bar", 1, true, false, true, false};
    const auto r = EncodeUnit(u);
    EXPECT_EQ(r[0], 8);
    EXPECT_EQ(std::string(r.begin() + 1, r.begin() + 9), "Pressure");
    EXPECT_EQ(r[31], 3);
    EXPECT_EQ(std::string(r.begin() + 32, r.begin() + 35), "bar");
    EXPECT_EQ(r[35], 1);
    EXPECT_EQ((std::vector<uint8_t>(r.begin() + 36, r.end())), (std::vector<uint8_t>{1, 0, 1, 0}));
    EXPECT_EQ(DecodeUnit(r.data()), u);

    // Over-long strings are cut on the way out; lengths beyond a field are limited on the way in.
    const UnitDefinition longer{std::string(40, 'n'), "abcd", 9, false, false, false, true};
    // The 40-character name is cut to 30, "abcd" to 3, and decimals 9 are capped at 3.
    const auto cut = EncodeUnit(longer);
    EXPECT_EQ(cut[0], 30);
    EXPECT_EQ(cut[31], 3);
    EXPECT_EQ(cut[35], 3);
    std::array<uint8_t, 40> hostile{};
    hostile.fill(0xFF);
    // With every byte 0xFF, lengths of 255 are limited to the field sizes 30 and 3, and decimals
    // to 3.
    const UnitDefinition read = DecodeUnit(hostile.data());
    EXPECT_EQ(read.Name.size(), 30u);
    EXPECT_EQ(read.Letter.size(), 3u);
    EXPECT_EQ(read.Decimals, 3);
}

class UnitsFileTest : public ::testing::Test {
protected:
    std::string Path() const { return (dir_ / "Units.dat").string(); }
    test::TempDir temp_{"viewer"};
    std::filesystem::path dir_ = temp_.Path();
};

// A new UnitState already holds one entry, the built-in unit. The saved file is 80 bytes, two
// 40-byte records, so the built-in entry is not written. Loading puts it back in front.
TEST_F(UnitsFileTest, SavedUnitsLoadAgainAfterTheBuiltInEntry) {
    UnitState state;
    state.Units.push_back(UnitDefinition{"Pressure", "bar", 1, false, false, false, false});
    state.Units.push_back(UnitDefinition{"Flow", "l/s", 2, true, true, true, true});
    const std::string path = (dir_ / "settings" / "Units.dat").string(); // directory made on demand
    ASSERT_TRUE(SaveUnits(state, path));
    EXPECT_EQ(std::filesystem::file_size(path), 80u);

    UnitState loaded;
    // A unit index set before the load is reset: loading returns every conversion to its default.
    loaded.Channels[kChannelA].UnitIndex = 2;
    LoadUnits(loaded, path);
    EXPECT_EQ(loaded.Units, state.Units);
    EXPECT_EQ(loaded.Channels[kChannelA], ChannelConversion{}) << "conversions start in volts";
}

TEST_F(UnitsFileTest, MissingFileAndShortLastRecord) {
    UnitState state;
    LoadUnits(state, Path());
    ASSERT_EQ(state.Units.size(), 1u);
    EXPECT_EQ(state.Units[0], BuiltInUnit());

    const auto record = EncodeUnit(UnitDefinition{"P", "b", 0, false, false, false, false});
    std::vector<uint8_t> bytes(record.begin(), record.end());
    // One whole record plus 39 bytes: the incomplete second record is ignored.
    bytes.resize(40 + 39, 0);
    testing::WriteBytes(Path(), bytes);
    LoadUnits(state, Path());
    ASSERT_EQ(state.Units.size(), 2u);
    EXPECT_EQ(state.Units[1].Name, "P");
}

TEST_F(UnitsFileTest, FailedSaveKeepsTheUnitsStoredBefore) {
    UnitState state;
    state.Units.push_back(UnitDefinition{"Pressure", "bar", 1, false, false, false, false});
    ASSERT_TRUE(SaveUnits(state, Path()));
    const auto before = testing::ReadAll(Path());
    // The save goes through a file named path + ".new". A directory of that name makes it fail,
    // and the old file stays byte for byte. The in-memory list keeps all three entries.
    std::filesystem::create_directory(Path() + ".new"); // the new file cannot be written
    state.Units.push_back(BuiltInUnit());
    EXPECT_FALSE(SaveUnits(state, Path()));
    EXPECT_EQ(testing::ReadAll(Path()), before);
    EXPECT_EQ(state.Units.size(), 3u);
}

// The order of precedence is K740_HOME, then XDG_CONFIG_HOME/k740, then HOME/.config/k740. Both
// variables are saved first and restored at the end, so later tests see the original environment.
TEST(UnitsFilePath, FollowsTheSettingsDirectoryVariables) {
    const auto keep = [](const char* name) {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    const auto home = keep("K740_HOME");
    const auto xdg = keep("XDG_CONFIG_HOME");
    ::setenv("K740_HOME", "/k/home", 1);
    ::setenv("XDG_CONFIG_HOME", "/x/config", 1);
    EXPECT_EQ(UnitsFilePath(), "/k/home/Units.dat");
    ::unsetenv("K740_HOME");
    EXPECT_EQ(UnitsFilePath(), "/x/config/k740/Units.dat");
    ::unsetenv("XDG_CONFIG_HOME");
    // With HOME unset, the path starts at "/.config".
    EXPECT_EQ(UnitsFilePath(), std::string(std::getenv("HOME") ? std::getenv("HOME") : "") +
                                   "/.config/k740/Units.dat");
    home ? ::setenv("K740_HOME", home->c_str(), 1) : ::unsetenv("K740_HOME");
    xdg ? ::setenv("XDG_CONFIG_HOME", xdg->c_str(), 1) : ::unsetenv("XDG_CONFIG_HOME");
}

// The limit counts bytes. The last two bytes form one two-byte UTF-8 character, so a limit of 3
// drops both of them.
TEST(CutText, NeverSplitsACharacter) {
    EXPECT_EQ(CutText("abcdef", 3), "abc");
    EXPECT_EQ(CutText("ab\xC3\xA4", 3), "ab");
    EXPECT_EQ(CutText("ab\xC3\xA4", 4), "ab\xC3\xA4");
}

} // namespace
} // namespace k740
