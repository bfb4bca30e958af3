// The settings commands: load the default file, load a chosen file, save to a chosen file. Each
// swaps its file in as the current settings file, sends the settings message to every
// persistent control, and swaps the previous name back.
#pragma once
#include <functional>
#include <string>

#include "panels/settings_broadcast.h"

namespace k740 {

inline constexpr const char* kDefaultSettingsFile = "scope.ini";

class SettingsCommands {
public:
    // repaint: the paint message that follows every load and save.
    SettingsCommands(SettingsBroadcast& broadcast, std::function<void()> repaint);

    // Every control reads and applies its keys from the file; a missing or foreign file gives
    // each key its default.
    void Load(const std::string& fileName) const;
    void LoadDefault() const { Load(kDefaultSettingsFile); }

    // Every control writes its keys into the file. The keys are written into a copy beside it
    // that then replaces it, so a failure leaves the previous file whole. Empty on success,
    // else what went wrong in plain words.
    std::string Save(const std::string& fileName) const;

private:
    SettingsBroadcast& broadcast_;
    std::function<void()> repaint_;
};

} // namespace k740
