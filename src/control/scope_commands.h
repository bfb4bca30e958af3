// The scope's commands: every group acts on the panel models a click uses, so the front panel
// shows what a script did. AddScopeCommands registers them all; a new group is a file of its own
// with an Add...Commands function, called from AddScopeCommands.
#pragma once
#include <cstdint>
#include <string>

#include "control/command_table.h"
#include "control/common_commands.h"

namespace k740 {

class ChannelSwitches;
class DataFilePanel;
class SettingsCommands;
class SweepPanel;
class TDisplay;
class TimeBaseBar;
class TriggerPanel;
class VerticalPanel;

// The last record of a channel as the acquisition left it: level 0..255 per sample.
struct RecordView {
    const uint8_t* samples = nullptr; // nullptr when there is none
    int count = 0;
};

// What only the window around the panels knows or does.
class ScopeWindow {
public:
    virtual ~ScopeWindow() = default;
    virtual InstrumentIdentity Identity() const = 0;
    // Records the acquisition delivered since the start.
    virtual uint64_t RecordsTaken() const = 0;
    virtual RecordView Record(int channel) const = 0;
    // The converter level of 0 V on the channel (128 at the middle of the screen).
    virtual double ZeroLevel(int channel) const = 0;
    // Moves the time-base bar to the position, applies it as a move by the user does and shows it.
    virtual void MoveTimeBar(int position) = 0;
    virtual bool RollModeActive() const = 0;
    // The roll-mode display switch, as a click sets it.
    virtual void SetRollMode(bool on) = 0;
    // Writes the display picture (.png or .bmp by the name); "" on success, else what failed.
    virtual std::string SaveImage(const std::string& path) = 0;
    // The starting set-up, applied as a settings file is loaded.
    virtual void Reset() = 0;
    // Every view shows its model as it now stands (after a command changed one).
    virtual void ShowPanels() = 0;
};

struct ScopeModels {
    VerticalPanel& vertical;
    ChannelSwitches& channels;
    TimeBaseBar& timeBase;
    SweepPanel& sweep;
    TriggerPanel& trigger;
    TDisplay& display;
    DataFilePanel* dataFile = nullptr; // the data file panel, when the window has one
    const SettingsCommands& settings;
};

// Registers every group. models and window outlive the table.
void AddScopeCommands(CommandTable& table, ScopeModels& models, ScopeWindow& window);

} // namespace k740
