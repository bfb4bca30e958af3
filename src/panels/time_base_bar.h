// The time-base bar's model: the time per division (or the roll sample rate) by a position that
// runs from slow (left) to fast (right), the instrument's code running the other way.
#pragma once

#include "panels/panel_instrument.h"
#include "panels/panel_links.h"
#include "panels/settings_broadcast.h"

namespace k740 {

class ReadoutModel;
class TDisplay;

constexpr int kTimeBaseHtLimit = 14;       // last real-time position; HT mode stops here
constexpr int kTimeBaseMaximumNormal = 20; // bar range outside roll mode
constexpr int kTimeBaseMaximumRoll = 21;   // bar range in roll mode and after construction

// What a time-base change sets off beyond the instrument, the read-out and the display.
class TimeBaseHooks {
public:
    virtual ~TimeBaseHooks() = default;
    // The position now in force (the process-wide time-base index).
    virtual void TimeBaseIndexSet(int position) = 0;
    virtual bool RollModeActive() const = 0;
    virtual void CloseHelpBubble() = 0;
    // Roll mode: the roll-speed control follows a time base below its own index.
    virtual void FollowRollSpeed(int position) = 0;
};

// The trigger panel's reactions to a new position (see TriggerPanel).
class TimeBaseReactions {
public:
    virtual ~TimeBaseReactions() = default;
    virtual void TimeBaseChanged(int position) = 0;
    virtual void RefreshTimeDependent() = 0;
};

class TimeBaseBar final : public SettingsReceiver {
public:
    // `readout` and `display` may be null (not built yet).
    // `roll` takes a time-base record for each open recording.
    TimeBaseBar(PanelInstrument& instrument, TimeBaseHooks& hooks, RollEvents& roll,
                ReadoutModel* readout, TDisplay* display);

    void SetReactions(TimeBaseReactions* reactions) { reactions_ = reactions; }

    // The user moved the bar, or a program set it: clamped to the range, then applied.
    void MoveTo(int position);
    // Applies the position in force (the bar's change notification).
    void Change();
    // 0..21 in roll mode, 0..20 otherwise, then applies the change.
    void SetRangeForMode(bool roll);
    void SetHtLimit(bool on) { htLimit_ = on; }
    // The B-sweep's zoom: the read-out's time texts follow it.
    void SetZoomSeries(int zoom);

    // Key TimeBase: the stored position is applied like a move.
    void Load();
    void Save() const;
    void LoadSettings() override { Load(); }
    void SaveSettings() override { Save(); }

    int Position() const { return position_; }
    int RangeMaximum() const { return rangeMaximum_; }
    int ZoomSeries() const { return zoomSeries_; }
    bool HtLimit() const { return htLimit_; }

private:
    PanelInstrument& instrument_;
    TimeBaseHooks& hooks_;
    RollEvents& roll_;
    ReadoutModel* readout_;
    TDisplay* display_;
    TimeBaseReactions* reactions_ = nullptr;
    int zoomSeries_ = 1;
    int position_ = kTimeBaseHtLimit;
    int rangeMaximum_ = kTimeBaseMaximumRoll;
    bool htLimit_ = false;
    int previous_ = -1;
};

} // namespace k740
