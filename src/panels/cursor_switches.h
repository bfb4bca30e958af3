// The six switches beside the display: grid, horizontal and vertical cursor pairs, cross mode,
// reference cursor and tracking; what each does to the display and the read-out panel.
#pragma once
#include <functional>

#include "display/readout.h"
#include "display/tdisplay.h"
#include "panels/settings_broadcast.h"
#include "panels/switch_model.h"
#include "settings/settings_keys.h"

namespace k740 {

// Where the switch states are kept; by default section Cursor of the settings file.
struct CursorSwitchStore {
    std::function<int(CursorSwitch)> read = [](CursorSwitch w) {
        return ReadSetting(CursorSwitchKey(w));
    };
    std::function<void(CursorSwitch, int)> write = [](CursorSwitch w, int state) {
        WriteSetting(CursorSwitchKey(w), state);
    };
};

class CursorSwitches {
public:
    // Builds the six switches in the order of their ids; each applies its stored state at once
    // and joins the settings messages.
    CursorSwitches(TDisplay& display, ReadoutModel& readout, SettingsBroadcast& broadcast,
                   CursorSwitchStore store = CursorSwitchStore{});

    SwitchModel& Grid() { return grid_; }
    SwitchModel& CursorH() { return cursorH_; }
    SwitchModel& CursorX() { return cursorX_; }
    SwitchModel& CursorRef() { return cursorRef_; }
    SwitchModel& CursorV() { return cursorV_; }
    SwitchModel& CursorTrc() { return cursorTrc_; }

private:
    ActionSwitch::Keys KeysOf(CursorSwitch which) const;
    void ApplyH(int state);
    void ApplyV(int state);
    void ApplyX(int state);

    TDisplay& display_;
    ReadoutModel& readout_;
    CursorSwitchStore store_;
    ActionSwitch grid_;
    ActionSwitch cursorH_;
    ActionSwitch cursorX_;
    ActionSwitch cursorRef_;
    ActionSwitch cursorV_;
    ActionSwitch cursorTrc_;
};

} // namespace k740
