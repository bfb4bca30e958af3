// The starting set-up, written through the settings keys.
#include "settings/starting_setup.h"

#include "settings/settings_keys.h"
#include "settings/settings_location.h"

#include <sys/stat.h>

namespace k740 {

bool WriteStartingSetupIfNew() {
    struct stat info {};
    // The path is resolved as the accessors resolve it. Any stat success, including a directory,
    // counts as existing.
    if (stat(ResolveSettingsPath(ProfileFileName()).c_str(), &info) == 0) {
        return false;
    }
    WriteStartingSetup();
    return true;
}

void WriteStartingSetup() {
    constexpr int kOn = 1;
    // Indexes 0 and 1 are channels A and B.
    constexpr int kChannels[] = {0, 1};
    for (const int channel : kChannels) {
        WriteSetting(key::ChannelShown, channel, kOn);
        WriteSetting(key::AcDc, channel, kOn);
    }
    WriteSetting(key::Grid, kOn);
    WriteSetting(key::LineMode, kOn);
    WriteSetting(key::BSweep, kOn);
    // 1 is a power of two inside SweepStep's range of 1 to 64, so it reads back unchanged.
    WriteSetting(key::SweepStep, 1);
    WriteSetting(key::TriggerSource, 0, kOn);
    WriteSetting(key::TipixHelp, kOn);
}

} // namespace k740
