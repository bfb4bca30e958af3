// Cursor, mode and grid switches: the cursor pairs switch the read-out's readings with them, and
// cross mode keeps both pairs on while it is on.
#include "panels/cursor_switches.h"

namespace k740 {

CursorSwitches::CursorSwitches(TDisplay& display, ReadoutModel& readout,
                               SettingsBroadcast& broadcast, CursorSwitchStore store)
    : display_(display), readout_(readout), store_(std::move(store)),
      grid_([this](int s) { display_.SetGrid(s != 0); }, KeysOf(CursorSwitch::Grid)),
      cursorH_([this](int s) { ApplyH(s); }, KeysOf(CursorSwitch::H)),
      cursorX_([this](int s) { ApplyX(s); }, KeysOf(CursorSwitch::X)),
      cursorRef_([this](int s) { display_.EnableReferenceCursor(s != 0); },
                 KeysOf(CursorSwitch::Ref)),
      cursorV_([this](int s) { ApplyV(s); }, KeysOf(CursorSwitch::V)),
      cursorTrc_([this](int s) { display_.SetTrackCursors(s != 0); }, KeysOf(CursorSwitch::Trc)) {
    for (SwitchModel* control :
         {&grid_, &cursorH_, &cursorX_, &cursorRef_, &cursorV_, &cursorTrc_}) {
        control->LoadState();
        broadcast.Add(*control);
    }
}

ActionSwitch::Keys CursorSwitches::KeysOf(CursorSwitch which) const {
    return {[this, which] { return store_.read ? store_.read(which) : 0; },
            [this, which](int s) {
                if (store_.write) {
                    store_.write(which, s);
                }
            }};
}

void CursorSwitches::ApplyH(int state) {
    const bool on = state != 0;
    display_.EnableHorizontalCursors(on);
    if (!on && cursorX_.State() != 0) {
        cursorX_.SetState(0);
    }
    for (int ch = 0; ch < 2; ++ch) {
        readout_.SetReadingFlags(ch, on, on);
    }
    // The readings follow the flags now, not only when a cursor is drawn next: a pair switched
    // off is erased with the background and not drawn again.
    readout_.StoreCursor(kCursorH1, 255 - display_.CursorPos(CursorH1));
}

void CursorSwitches::ApplyV(int state) {
    const bool on = state != 0;
    display_.EnableVerticalCursors(on);
    if (!on && cursorX_.State() != 0) {
        cursorX_.SetState(0);
    }
    readout_.SetTimeFlags(on, on, on);
    readout_.StoreCursor(kCursorV1, display_.CursorPos(CursorV1));
}

void CursorSwitches::ApplyX(int state) {
    display_.SetLinkCursors(state != 0);
    if (state != 0) {
        if (cursorH_.State() == 0) {
            cursorH_.SetState(1);
        }
        if (cursorV_.State() == 0) {
            cursorV_.SetState(1);
        }
    }
}

} // namespace k740
