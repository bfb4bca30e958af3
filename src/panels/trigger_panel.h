// The trigger panel's model: sources and slopes of both trigger conditions, trigger filters, the
// mode cycle with its start button, level to middle, HT mode and length, the filter and counter
// extended modes with their constants, the roll time length, hold and the trigger lamp.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "panels/panel_instrument.h"
#include "panels/panel_links.h"
#include "panels/panel_switch.h"
#include "panels/settings_broadcast.h"
#include "panels/time_base_bar.h"

namespace k740 {

class TDisplay;
class SweepScroll;

// Source slots of a condition: A, B and the external input E, and the instrument's numbers.
constexpr int kTriggerSlots = 3;
constexpr uint8_t kTriggerSourceNumber[kTriggerSlots] = {0, 1, 4};
constexpr int kFirstCondition = 0;
constexpr int kSecondCondition = 1;

// Text ids of the mode switch's caption by mode 0..3.
constexpr int kTriggerModeTextId[4] = {1003, 1004, 1002, 1005};

constexpr int kHtLengthStep = 512;
constexpr int kHtLengthMinimum = 512;
constexpr int kHtLengthMaximum = 32256;
constexpr double kFilterValueMaximum = 999.999;
constexpr int kFilterUnitUs = 1;

// The keys Filter_const and FilterTime for a filter setting in nanoseconds: the largest unit in
// which it is a whole number, so that the next start sends the same constant.
struct StoredFilterConstant {
    int value;
    int unit;
};
StoredFilterConstant StoreFilterConstant(double nanoseconds);

// Lamp colour codes.
constexpr int kLampGreen = 6;
constexpr int kLampRed = 8;
constexpr int kLampYellow = 9;
// The trigger lamp's colour for an equivalent-time fill in percent.
int EtsFillLampCode(int percent);

// What the panel asks of the windows around it.
class TriggerHooks {
public:
    virtual ~TriggerHooks() = default;
    virtual bool RollModeActive() const = 0;
    // The roll-mode display switch goes off (roll mode ends).
    virtual void EndRollMode() = 0;
    // The main window's ETS label and the trigger lamp: shown in the equivalent-time range.
    virtual void ShowEquivalentTimeItems(bool on) = 0;
    // Hold: the main window's acquisition-enabled flag (its state reset) and HoldActive.
    virtual void SetAcquisitionEnabled(bool on) = 0;
    virtual void SetHoldActive(bool on) = 0;
    virtual void SetAutoCenterPending() = 0;
};

struct EditState {
    double value = 0;
    std::string text;
};

class TriggerPanel final : public TimeBaseReactions,
                           public SettingsReceiver,
                           public TriggerSources {
public:
    TriggerPanel(PanelInstrument& instrument, TriggerHooks& hooks, TDisplay& display,
                 TimeBaseBar& timeBase, SweepScroll& sweep);

    // Set-up in construction order: every control applies its stored setting.
    void SetUp();
    // The settings messages: only the switches take part.
    void LoadSettings() override;
    void SaveSettings() override;
    // At destruction: the switches, the edits and the unit list.
    void SaveAll();

    // ---- switches (Toggle is a click, SetState a load) ----
    void ToggleSlope(int condition, int slot);
    void ToggleSource(int condition, int slot);
    void SetSourceState(int condition, int slot, int state);
    // The range step buttons bring the first-condition sources to their own state again: no
    // source is re-sent, but A and B send their trigger level for the new range.
    void Reapply() override;
    void ToggleTriggerFilter(int channel);
    void ToggleMode();
    // The mode the next click applies (the instrument test sets it before it clicks).
    void SetNextMode(int mode) { nextMode_ = mode; }
    void ToggleStart();
    void LevelToMiddle();
    void ToggleHt();
    void ToggleFilter();
    void SetFilterState(int state);
    void ToggleCounter();
    void SetCounterState(int state);
    void ToggleHold();
    // Entering roll mode switches hold off.
    void SetHoldState(int state);

    // ---- HT data length ----
    void SetHtLength(int value);
    void HtLengthTyped(const std::string& text);
    // Focus leaves the edit: it shows the length in force.
    void HtLengthFinished();
    void HtLengthStep(bool up);

    // ---- filter constant ----
    // What the user sets (a number entered in the unit shown, a unit chosen for the number shown,
    // a step) is kept and sent at every time base; the edit shows what the instrument makes of
    // it there.
    void FilterConstantEntered(const std::string& text);
    // The edit's text changed without Enter.
    void FilterConstantTyped(const std::string& text);
    void SelectFilterUnit(int unit);
    void FilterConstantStep(bool up);
    // Sends the setting.
    void ApplyFilterConstant();
    // Sends the setting (in real time) and shows what the instrument made of it.
    void RefreshFilterConstant();

    // ---- counter constant ----
    void SetCounterConstant(int value);
    void CounterConstantEntered(const std::string& text);
    // The edit's text changed without Enter.
    void CounterConstantTyped(const std::string& text);
    void CounterConstantStep(bool up);

    // ---- roll time length ----
    void SetTimeLength(int value);
    void TimeLengthTyped(const std::string& text);
    void TimeLengthStep(bool up);

    // ---- lamps, once per acquisition cycle ----
    void RefreshTriggerLamp(const ScopeStatusBlock& status);

    // TimeBaseReactions
    void TimeBaseChanged(int position) override;
    void RefreshTimeDependent() override;

    int SlopeState(int condition, int slot) const { return slope_[condition][slot].State(); }
    int SourceState(int condition, int slot) const { return source_[condition][slot].State(); }
    int TriggerFilterState(int channel) const { return triggerFilter_[channel].State(); }
    int NextMode() const { return nextMode_; }
    // The mode the last click applied.
    int ModeInForce() const { return (nextMode_ + 3) % 4; }
    int ModeTextId() const { return modeTextId_; }
    int StartState() const { return start_.State(); }
    // The acquisition cycle re-arms the start button.
    void SetStartState(int state);
    int HtState() const { return ht_.State(); }
    int HtLength() const { return htLength_; }
    const std::string& HtLengthText() const { return htText_; }
    int FilterState() const { return filter_.State(); }
    // What the edit and the unit list show: the instrument's constant, or a number being typed.
    const EditState& FilterConstant() const { return filterConstant_; }
    int FilterUnit() const { return filterUnit_; }
    // The user's setting in nanoseconds.
    double FilterSetting() const { return filterSetting_; }
    uint32_t FilterConstantSent() const { return filterConstantSent_; }
    int CounterState() const { return counter_.State(); }
    int CounterConstant() const { return counterConstant_; }
    const std::string& CounterText() const { return counterText_; }
    int TimeLength() const { return timeLength_; }
    const std::string& TimeLengthText() const { return timeText_; }
    int HoldState() const { return hold_.State(); }
    int TriggerLampCode() const { return lampCode_; }
    int TriggerLampSecondCode() const { return lampSecondCode_; }

    // The switches, for their views: slope and source switches by condition and slot.
    PanelSwitch& Slope(int condition, int slot) { return slope_[condition][slot]; }
    PanelSwitch& Source(int condition, int slot) { return source_[condition][slot]; }
    PanelSwitch& TriggerFilter(int channel) { return triggerFilter_[channel]; }
    PanelSwitch& Start() { return start_; }
    PanelSwitch& Mode() { return mode_; }
    PanelSwitch& Level() { return level_; }
    PanelSwitch& Ht() { return ht_; }
    PanelSwitch& Filter() { return filter_; }
    PanelSwitch& Counter() { return counter_; }
    PanelSwitch& Hold() { return hold_; }

private:
    bool EquivalentTime() const { return timeBase_.Position() > kTimeBaseHtLimit; }
    void LoadFilterConstant();
    void ShowFilterConstant(uint32_t constant);
    void OnSlope(int condition, int slot);
    void OnSource(int condition, int slot);
    void OnTriggerFilter(int channel);
    void OnMode();
    void OnStart();
    void OnLevel();
    void OnHt();
    void OnFilter();
    void OnCounter();
    void OnHold();
    void LoadSwitches();
    void LoadEdits();

    PanelInstrument& instrument_;
    TriggerHooks& hooks_;
    TDisplay& display_;
    TimeBaseBar& timeBase_;
    SweepScroll& sweep_;

    std::array<std::array<PanelSwitch, kTriggerSlots>, 2> slope_;
    std::array<std::array<PanelSwitch, kTriggerSlots>, 2> source_;
    std::array<std::array<int, kTriggerSlots>, 2> sourceSent_{{{-1, -1, -1}, {-1, -1, -1}}};
    std::array<PanelSwitch, 2> triggerFilter_;
    PanelSwitch mode_;
    PanelSwitch level_;
    int nextMode_ = 0;
    int modeTextId_ = kTriggerModeTextId[0];
    PanelSwitch start_;
    PanelSwitch ht_;
    int htSent_ = -1;
    int htLength_ = kHtLengthMinimum;
    std::string htText_ = "512";
    PanelSwitch filter_;
    std::array<int, kTriggerSlots> rememberedSources_{};
    int rememberedCounter_ = 0;
    bool remembered_ = false;
    // The filter was on when the equivalent-time range switched it off.
    bool forcedOff_ = false;
    EditState filterConstant_;
    int filterUnit_ = kFilterUnitUs;
    double filterSetting_ = 3000;
    // The edit's text was typed and not yet entered.
    bool filterTyped_ = false;
    uint32_t filterConstantSent_ = 0;
    PanelSwitch counter_;
    int counterConstant_ = 1;
    std::string counterText_ = "1";
    int timeLength_ = 1;
    std::string timeText_ = "1";
    PanelSwitch hold_;
    int lampCode_ = kLampRed;
    int lampSecondCode_ = 0;
};

} // namespace k740
