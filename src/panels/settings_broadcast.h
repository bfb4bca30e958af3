// The settings messages of the main window: one list of every persistent control, in the order
// the controls were made, told to read (load) or write (save) its keys of the current settings
// file. A receiver leaves the list when it is destroyed.
#pragma once
#include <vector>

namespace k740 {

class SettingsBroadcast;

class SettingsReceiver {
public:
    virtual ~SettingsReceiver();
    virtual void LoadSettings() = 0;
    virtual void SaveSettings() = 0;

private:
    friend class SettingsBroadcast;
    SettingsBroadcast* broadcast_ = nullptr;
};

class SettingsBroadcast {
public:
    SettingsBroadcast() = default;
    SettingsBroadcast(const SettingsBroadcast&) = delete;
    SettingsBroadcast& operator=(const SettingsBroadcast&) = delete;
    ~SettingsBroadcast();

    // Appends a receiver; one already in a list moves to the end of this one.
    void Add(SettingsReceiver& receiver);
    void Remove(SettingsReceiver& receiver);

    void Load() const;
    void Save() const;
    std::size_t Size() const { return receivers_.size(); }

private:
    std::vector<SettingsReceiver*> receivers_;
};

} // namespace k740
