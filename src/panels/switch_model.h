// What one control of the switch family does, without a screen: its state, its click action and
// its settings keys. The Qt switch widgets draw a model and forward clicks and keys to it.
#pragma once
#include <functional>

#include "panels/settings_broadcast.h"

namespace k740 {

class SwitchModel : public SettingsReceiver {
public:
    SwitchModel() = default;
    SwitchModel(const SwitchModel&) = delete;
    SwitchModel& operator=(const SwitchModel&) = delete;

    // 0 = off, anything else = on; 0 after construction unless a class says otherwise.
    int State() const { return state_; }
    // The face of a three-position switch (0, 1, 2); 0 for every other switch.
    int Position() const { return position_; }

    // The click action. The default flips State between 0 and 1; a class runs its effect after
    // the flip, or replaces the flip (a switch that refuses to turn on).
    virtual void Toggle() { Flip(); }
    // Sets State to the opposite of x and toggles, so the class's action runs exactly as a click
    // and State normally ends equal to x. The view is told to repaint afterwards.
    void SetState(int x);
    // Reads and applies the control's keys; the default switches it off.
    virtual void LoadState() { SetState(0); }
    // Writes the control's keys; the default has none. A concrete class with keys also calls its
    // own SaveState from its destructor, so its keys reach the settings file at shut-down.
    virtual void SaveState() {}

    void LoadSettings() override { LoadState(); }
    void SaveSettings() override { SaveState(); }

    // The view's repaint, called after SetState and after a click; may be empty.
    void SetRepaint(std::function<void()> repaint) { repaint_ = std::move(repaint); }
    void Repaint() const;

protected:
    void Flip() { state_ = state_ == 0 ? 1 : 0; }
    void SetPositionValue(int position) { position_ = position; }
    void SetStateValue(int state) { state_ = state; }

private:
    int state_ = 0;
    int position_ = 0;
    std::function<void()> repaint_;
};

// A switch whose click first advances Position 0, 1, 2, 0 and then flips State.
class ThreePositionSwitch : public SwitchModel {
public:
    void Toggle() override;
    // Reaches position p and applies it through the click action (p - 1, then one toggle).
    void SetPosition(int p);
};

// A switch with a plain action and optional keys, for controls whose effect is one call:
// the action runs after the flip with the new State.
class ActionSwitch : public SwitchModel {
public:
    struct Keys {
        std::function<int()> read;      // the stored state; none: the default off
        std::function<void(int)> write; // none: nothing is stored
    };
    explicit ActionSwitch(std::function<void(int state)> action = {}, Keys keys = {});
    ~ActionSwitch() override;

    void Toggle() override;
    void LoadState() override;
    void SaveState() override;

private:
    std::function<void(int)> action_;
    Keys keys_;
};

// The up/down button of a numeric edit: the edit's text (at most 5 characters read, a text that
// is no number counts as 0) plus step, clamped to min..max.
int UpDownStep(const char* text, int step, int min, int max);

} // namespace k740
