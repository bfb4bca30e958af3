// The time-base bar's model.
#include "panels/time_base_bar.h"

#include <algorithm>

#include "display/readout.h"
#include "display/tdisplay.h"
#include "files/roll_format.h"
#include "settings/settings_keys.h"

namespace k740 {

TimeBaseBar::TimeBaseBar(PanelInstrument& instrument, TimeBaseHooks& hooks, RollEvents& roll,
                         ReadoutModel* readout, TDisplay* display)
    : instrument_(instrument), hooks_(hooks), roll_(roll), readout_(readout), display_(display) {}

void TimeBaseBar::MoveTo(int position) {
    position_ = std::clamp(position, 0, rangeMaximum_);
    Change();
}

void TimeBaseBar::Change() {
    // With the HT limit on, positions past 14 are pulled back to 14 before anything is applied.
    if (position_ > kTimeBaseHtLimit && htLimit_) {
        position_ = kTimeBaseHtLimit;
    }
    const int position = position_;
    // Roll mode is read once, so every step below sees the same mode.
    const bool roll = hooks_.RollModeActive();
    hooks_.TimeBaseIndexSet(position);
    roll_.Append(0, RollMarkTimeBase, position);
    roll_.Append(1, RollMarkTimeBase, position);
    // The instrument's code runs the other way: position 14 in a range of 20 sends 6.
    instrument_.SetTimeBase(rangeMaximum_ - position);
    if (readout_ != nullptr) {
        readout_->SetTimeBase(position, zoomSeries_, roll);
    }
    if (reactions_ != nullptr) {
        reactions_->TimeBaseChanged(position);
    }
    // previous_ starts at -1, so the first change always drops the loaded traces; repeating the
    // same position keeps them.
    if (position != previous_ && display_ != nullptr) {
        for (int channel = 0; channel < kChannels; ++channel) {
            display_->DropLoadedTrace(channel);
        }
    }
    hooks_.CloseHelpBubble();
    previous_ = position;
    if (reactions_ != nullptr) {
        reactions_->RefreshTimeDependent();
    }
    if (roll) {
        hooks_.FollowRollSpeed(position);
    }
}

void TimeBaseBar::SetRangeForMode(bool roll) {
    rangeMaximum_ = roll ? kTimeBaseMaximumRoll : kTimeBaseMaximumNormal;
    // A position past the new maximum is pulled down to it, for example 21 to 20 on leaving roll
    // mode.
    position_ = std::min(position_, rangeMaximum_);
    Change();
}

void TimeBaseBar::SetZoomSeries(int zoom) {
    zoomSeries_ = zoom;
    if (readout_ != nullptr) {
        readout_->SetTimeBase(position_, zoomSeries_, hooks_.RollModeActive());
    }
}

void TimeBaseBar::Load() {
    // Goes through MoveTo, so a stored value outside the range is clamped.
    MoveTo(ReadSetting(key::TimeBase));
}

void TimeBaseBar::Save() const {
    WriteSetting(key::TimeBase, position_);
}

} // namespace k740
