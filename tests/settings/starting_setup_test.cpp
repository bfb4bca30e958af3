// The starting set-up of a new user's first start, and that it never replaces a settings file.
#include "settings/settings_keys.h"
#include "settings/starting_setup.h"
#include "settings_fixture.h"

#include <sys/stat.h>

namespace k740 {
namespace {

// Counts a path as present when stat succeeds on it; any stat failure reads as absent.
bool Exists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

TEST_F(SettingsTest, AFirstStartShowsBothChannelsTriggeredOnTheGrid) {
    // A true return means the starting set-up was written because no settings file was there yet.
    ASSERT_TRUE(WriteStartingSetupIfNew());
    for (const int channel : {0, 1}) {
        EXPECT_EQ(ReadSetting(key::ChannelShown, channel), 1) << channel;
        EXPECT_EQ(ReadSetting(key::AcDc, channel), 1) << channel;
    }
    EXPECT_EQ(ReadSetting(key::ChannelShown, 2), 0);
    EXPECT_EQ(ReadSetting(key::Grid), 1);
    EXPECT_EQ(ReadSetting(key::LineMode), 1);
    EXPECT_EQ(ReadSetting(key::BSweep), 1);
    EXPECT_EQ(ReadSetting(key::TriggerSource, 0), 1);
    EXPECT_EQ(ReadSetting(key::TipixHelp), 1);
    EXPECT_EQ(ReadSetting(key::TimeBase), 14) << "a key left out keeps its default";

    WriteSetting(key::ChannelShown, 1, 0);
    // The file written above now exists, so this call must return false and leave the user's
    // change in place.
    EXPECT_FALSE(WriteStartingSetupIfNew());
    EXPECT_EQ(ReadSetting(key::ChannelShown, 1), 0) << "the user's own set-up stays";
}

TEST_F(SettingsTest, AnExistingSettingsFileOfAnyCaseIsLeftAsItIs) {
    // An empty file under a lower-case name must still count as an existing settings file.
    Store("scope.ini", "");
    EXPECT_FALSE(WriteStartingSetupIfNew());
    EXPECT_EQ(Load("scope.ini"), "");
    // No second file may be created under the upper-case name beside the existing one.
    EXPECT_FALSE(Exists(PathOf("SCOPE.INI")));
}

} // namespace
} // namespace k740
