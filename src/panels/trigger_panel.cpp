// The trigger panel's model.
#include "panels/trigger_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "display/tdisplay.h"
#include "panels/edit_text.h"
#include "panels/sweep_panel.h"
#include "settings/settings_keys.h"

namespace k740 {

namespace {

// The count of characters that typed lengths and step buttons pass to LeadingInt.
constexpr std::size_t kTypedDigits = 5;   // what the length edits and step buttons read
constexpr std::size_t kEnteredChars = 15; // what Enter reads
constexpr int kTypedMaximum = 65535;
// Nanoseconds per unit index: the filter setting is kept in nanoseconds, and unit i scales it by
// 1000 to the power i.
constexpr double kUnitMultiplier[4] = {1, 1e3, 1e6, 1e9};
constexpr int kFilterConstDefault = 3;
// The largest setting the edit takes: 999.999 in its largest unit.
constexpr double kFilterSettingMaximum = 999999000000.0;

bool InRange(int value, int minimum, int maximum) {
    return value >= minimum && value <= maximum;
}

} // namespace

// Fill percentages below 50 give red, 50 to 94 give yellow, and 95 and up give green.
int EtsFillLampCode(int percent) {
    if (percent < 50) {
        return kLampRed;
    }
    return percent < 95 ? kLampYellow : kLampGreen;
}

TriggerPanel::TriggerPanel(PanelInstrument& instrument, TriggerHooks& hooks, TDisplay& display,
                           TimeBaseBar& timeBase, SweepScroll& sweep)
    : instrument_(instrument), hooks_(hooks), display_(display), timeBase_(timeBase),
      sweep_(sweep) {
    for (int condition = 0; condition < 2; ++condition) {
        for (int slot = 0; slot < kTriggerSlots; ++slot) {
            slope_[condition][slot].SetAction(
                [this, condition, slot] { OnSlope(condition, slot); });
            source_[condition][slot].SetAction(
                [this, condition, slot] { OnSource(condition, slot); });
        }
    }
    for (int channel = 0; channel < 2; ++channel) {
        triggerFilter_[channel].SetAction([this, channel] { OnTriggerFilter(channel); });
    }
    mode_.SetAction([this] { OnMode(); });
    start_.SetAction([this] { OnStart(); });
    // The start switch begins on without a click, so the first start click in mode 0 or 2 acts.
    start_.SetRaw(1);
    level_.SetAction([this] { OnLevel(); });
    ht_.SetAction([this] { OnHt(); });
    filter_.SetAction([this] { OnFilter(); });
    counter_.SetAction([this] { OnCounter(); });
    hold_.SetAction([this] { OnHold(); });
}

// ---- settings ----

void TriggerPanel::LoadSwitches() {
    for (int slot = 0; slot < kTriggerSlots; ++slot) {
        slope_[kFirstCondition][slot].SetState(
            ReadSetting(key::TriggerLogic, kTriggerSourceNumber[slot]));
    }
    for (int slot = 0; slot < kTriggerSlots; ++slot) {
        SetSourceState(kFirstCondition, slot,
                       ReadSetting(key::TriggerSource, kTriggerSourceNumber[slot]));
    }
    // The trigger filters keep no key: loading leaves them off.
    triggerFilter_[0].SetState(0);
    triggerFilter_[1].SetState(0);
    // The saved value is the next mode, so one less is applied through the mode action, which then
    // advances: stored 2 sends mode 1 and leaves 2. Stored 0 gives -1, which OnMode turns into 0.
    nextMode_ = ReadSetting(key::TriggerMode) - 1;
    mode_.Toggle();
    mode_.Repaint();
    // The level action centres the level of each shown first-condition source.
    level_.Toggle();
    ht_.SetState(ReadSetting(key::HtMode));
}

void TriggerPanel::SetUp() {
    LoadSwitches();
    const int htLength = ReadSetting(key::HtLength);
    // An out-of-range stored length falls to the minimum. SetHtLength then rounds it down to its
    // step, and the edit shows the rounded value.
    SetHtLength(InRange(htLength, kHtLengthMinimum, kHtLengthMaximum) ? htLength
                                                                      : kHtLengthMinimum);
    htText_ = std::to_string(htLength_);
    for (int slot = 0; slot < kTriggerSlots; ++slot) {
        slope_[kSecondCondition][slot].SetState(
            ReadSetting(key::TriggerLogicSecond, kTriggerSourceNumber[slot]));
    }
    for (int slot = 0; slot < kTriggerSlots; ++slot) {
        SetSourceState(kSecondCondition, slot,
                       ReadSetting(key::TriggerSourceSecond, kTriggerSourceNumber[slot]));
    }
    const int filter = ReadSetting(key::Filter);
    SetFilterState(filter);
    // A stored filter that is on is marked forced off. If equivalent-time sampling held it off,
    // the next real-time time base switches it on.
    forcedOff_ = filter != 0;
    LoadFilterConstant();
    SetCounterState(ReadSetting(key::Counter));
    const int counterConst = ReadSetting(key::CounterConst);
    // A counter constant or roll time length outside 1..65535 falls to 1.
    SetCounterConstant(InRange(counterConst, 1, kTypedMaximum) ? counterConst : 1);
    const int time = ReadSetting(key::Time);
    SetTimeLength(InRange(time, 1, kTypedMaximum) ? time : 1);
    // Hold always starts off after set-up and after a settings load.
    SetHoldState(0);
}

void TriggerPanel::LoadSettings() {
    // Unlike SetUp, this loads no lengths or constants; those keys are written only by SaveAll.
    LoadSwitches();
    for (int slot = 0; slot < kTriggerSlots; ++slot) {
        slope_[kSecondCondition][slot].SetState(
            ReadSetting(key::TriggerLogicSecond, kTriggerSourceNumber[slot]));
        SetSourceState(kSecondCondition, slot,
                       ReadSetting(key::TriggerSourceSecond, kTriggerSourceNumber[slot]));
    }
    SetFilterState(ReadSetting(key::Filter));
    SetCounterState(ReadSetting(key::Counter));
    SetHoldState(0);
}

void TriggerPanel::SaveSettings() {
    for (int slot = 0; slot < kTriggerSlots; ++slot) {
        const int source = kTriggerSourceNumber[slot];
        WriteSetting(key::TriggerLogic, source, slope_[kFirstCondition][slot].State());
        WriteSetting(key::TriggerLogicSecond, source, slope_[kSecondCondition][slot].State());
        WriteSetting(key::TriggerSource, source, source_[kFirstCondition][slot].State());
        WriteSetting(key::TriggerSourceSecond, source, source_[kSecondCondition][slot].State());
    }
    // nextMode_ is the mode the next click would send; the loader turns it back into the mode in
    // force.
    WriteSetting(key::TriggerMode, nextMode_);
    WriteSetting(key::HtMode, ht_.State());
    WriteSetting(key::Filter, filter_.State());
    WriteSetting(key::Counter, counter_.State());
}

void TriggerPanel::SaveAll() {
    SaveSettings();
    WriteSetting(key::HtLength, htLength_);
    // The nanosecond setting is split into a value and a unit, for example 3000000 ns into 3 in
    // unit 2.
    const StoredFilterConstant stored = StoreFilterConstant(filterSetting_);
    WriteSetting(key::FilterConst, stored.value);
    WriteSetting(key::FilterTime, stored.unit);
    WriteSetting(key::CounterConst, counterConstant_);
    WriteSetting(key::Time, timeLength_);
}

// ---- slopes and sources ----

void TriggerPanel::ToggleSlope(int condition, int slot) {
    slope_[condition][slot].Toggle();
}

void TriggerPanel::OnSlope(int condition, int slot) {
    PanelSwitch& slope = slope_[condition][slot];
    // Every click resends the slope, unlike sources, which are sent only when they change.
    slope.Flip();
    instrument_.SetTriggerLogic(kTriggerSourceNumber[slot], static_cast<uint8_t>(condition),
                                static_cast<uint8_t>(slope.State()));
}

void TriggerPanel::ToggleSource(int condition, int slot) {
    source_[condition][slot].Toggle();
}

void TriggerPanel::OnSource(int condition, int slot) {
    PanelSwitch& source = source_[condition][slot];
    source.Flip();
    const int state = source.State();
    // The instrument hears a source only when it differs from the state last sent for that
    // condition and slot.
    if (state != sourceSent_[condition][slot]) {
        instrument_.SetTriggerSource(kTriggerSourceNumber[slot], static_cast<uint8_t>(condition),
                                     static_cast<uint8_t>(state));
        sourceSent_[condition][slot] = state;
    }
    // First-condition slots 0 and 1 also show their level mark and send its level inverted: a mark
    // at 55 sends 200.
    if (condition == kFirstCondition && slot < 2) {
        display_.ShowLevelMark(slot, state != 0);
        instrument_.SetTrigger(slot, static_cast<uint8_t>(255 - display_.LevelMark(slot)));
    }
    // Turning on a second-condition source clicks the filter on. remembered_ is cleared first so
    // that OnFilter restores no older sources. At equivalent-time sampling that click leaves the
    // filter off and clears the second-condition sources again.
    if (condition == kSecondCondition && state != 0 && filter_.State() == 0) {
        remembered_ = false;
        filter_.Toggle();
        filter_.Repaint();
    }
}

void TriggerPanel::SetSourceState(int condition, int slot, int state) {
    // SetState runs the source's click action, so the instrument, the level marks and the filter
    // follow as for a click.
    source_[condition][slot].SetState(state);
}

void TriggerPanel::Reapply() {
    for (int slot = 0; slot < kTriggerSlots; ++slot) {
        // Re-running each first-condition source sends no unchanged source again, but it redraws
        // the level marks and resends the levels of slots 0 and 1.
        SetSourceState(kFirstCondition, slot, source_[kFirstCondition][slot].State());
    }
}

void TriggerPanel::ToggleTriggerFilter(int channel) {
    triggerFilter_[channel].Toggle();
}

// The instrument gets the state from before the flip.
void TriggerPanel::OnTriggerFilter(int channel) {
    instrument_.SetTF(channel, static_cast<uint8_t>(triggerFilter_[channel].State()));
    triggerFilter_[channel].Flip();
}

// ---- mode and start ----

void TriggerPanel::ToggleMode() {
    mode_.Toggle();
}

void TriggerPanel::OnMode() {
    // Modes 2 and 3 are offered only outside equivalent-time sampling or in roll mode; any mode
    // out of reach falls to 0. Example: at equivalent time, nextMode_ 2 sends 0 and leaves 1.
    const bool fullChoice = !EquivalentTime() || hooks_.RollModeActive();
    if (nextMode_ < 0 || nextMode_ > 3 || (nextMode_ >= 2 && !fullChoice)) {
        nextMode_ = 0;
    }
    modeTextId_ = kTriggerModeTextId[nextMode_];
    instrument_.SetTriggerMode(static_cast<uint8_t>(nextMode_));
    // The next click sends the following mode, wrapping 3 to 0, and every mode change turns the
    // start switch on.
    nextMode_ = nextMode_ == 3 ? 0 : nextMode_ + 1;
    SetStartState(1);
}

void TriggerPanel::SetStartState(int state) {
    start_.SetRaw(state);
    start_.Repaint();
}

void TriggerPanel::ToggleStart() {
    start_.Toggle();
}

void TriggerPanel::OnStart() {
    // The action never flips the start switch. Mode 3 starts a manual trigger on every click;
    // modes 0 and 2 act only while start is on and then turn it off; mode 1 does nothing.
    switch (ModeInForce()) {
    case 3:
        instrument_.StartManualTrigger();
        break;
    case 0:
        if (start_.State() == 1) {
            instrument_.AutoCenter();
            hooks_.SetAutoCenterPending();
            start_.SetRaw(0);
        }
        break;
    case 2:
        if (start_.State() == 1) {
            instrument_.StartSingleTrigger();
            start_.SetRaw(0);
        }
        break;
    default:
        break;
    }
}

void TriggerPanel::LevelToMiddle() {
    level_.Toggle();
}

void TriggerPanel::OnLevel() {
    for (int channel = 0; channel < 2; ++channel) {
        // Only channels 0 and 1 with their first-condition source on are centred: a trace from 40
        // to 200 puts the level at 120.
        if (source_[kFirstCondition][channel].State() == 0) {
            continue;
        }
        const TraceStats stats = display_.GetTraceStats(channel);
        // A flat trace (a DC level, or a signal pinned to the screen's edge) has no middle that
        // a trigger could cross: the level stays where it was.
        if (stats.Shown && stats.Maximum > stats.Minimum) {
            display_.MoveLevelMark(channel, stats.Minimum + (stats.Maximum - stats.Minimum) / 2);
        }
    }
}

// ---- HT mode and length ----

void TriggerPanel::ToggleHt() {
    ht_.Toggle();
}

void TriggerPanel::OnHt() {
    ht_.Flip();
    const int state = ht_.State();
    if (hooks_.RollModeActive()) {
        hooks_.EndRollMode();
    }
    if (state != htSent_) {
        instrument_.SetHT(static_cast<uint8_t>(state));
        htSent_ = state;
    }
    // HT caps the time base at 14 and moves a faster position down to it. It also starts the sweep
    // bar at its end and resends the length so the mark and the instrument follow.
    timeBase_.SetHtLimit(state != 0);
    if (state != 0 && timeBase_.Position() > kTimeBaseHtLimit) {
        timeBase_.MoveTo(kTimeBaseHtLimit);
    }
    sweep_.SetStartAtEnd(state != 0);
    display_.Invalidate(false);
    display_.SetHtMode(state != 0);
    SetHtLength(htLength_);
}

void TriggerPanel::SetHtLength(int value) {
    // The length is rounded down to a multiple of kHtLengthStep, and the mark sits at 32000 minus
    // that length.
    htLength_ = value / kHtLengthStep * kHtLengthStep;
    display_.SetHtMarkSample(kSweepEnd - htLength_);
    instrument_.SetHTModeDataLength(static_cast<uint16_t>(htLength_));
}

void TriggerPanel::HtLengthTyped(const std::string& text) {
    const int typed = LeadingInt(text, kTypedDigits);
    // Typed text is clamped only to 0..65535, not to the HT range that the step buttons use.
    const int value = std::clamp(typed, 0, kTypedMaximum);
    // A text that reads as 0 or less ("abc" too) or as more than the maximum shows the number
    // applied; an emptied edit stays empty for the next number.
    const bool rewrite = (typed <= 0 && !text.empty()) || typed > kTypedMaximum;
    htText_ = rewrite ? std::to_string(value) : text;
    SetHtLength(value);
}

void TriggerPanel::HtLengthFinished() {
    htText_ = std::to_string(htLength_);
}

void TriggerPanel::HtLengthStep(bool up) {
    // The step starts from the edit's text and stays within the HT range.
    const int next =
        std::clamp(LeadingInt(htText_, kTypedDigits) + (up ? kHtLengthStep : -kHtLengthStep),
                   kHtLengthMinimum, kHtLengthMaximum);
    htText_ = std::to_string(next);
    SetHtLength(next);
}

// ---- filter and its constant ----

void TriggerPanel::ToggleFilter() {
    filter_.Toggle();
}

void TriggerPanel::OnFilter() {
    if (EquivalentTime()) {
        filter_.SetRaw(1); // the flip below turns it off: no filter at equivalent-time sampling
    } else {
        // A user click that can act clears forcedOff_, so a later real-time time base does not
        // turn the filter back on.
        forcedOff_ = false;
    }
    filter_.Flip();
    instrument_.SetExtendedTriggerMode(0, static_cast<uint8_t>(filter_.State()));
    // Turning the filter off saves and clears the second-condition sources and the counter.
    // remembered_ is set only if any was on, and otherwise keeps its value. Turning the filter on
    // restores them only while remembered_ holds.
    if (filter_.State() == 0) {
        bool any = counter_.State() != 0;
        for (int slot = 0; slot < kTriggerSlots; ++slot) {
            rememberedSources_[slot] = source_[kSecondCondition][slot].State();
            any = any || rememberedSources_[slot] != 0;
        }
        rememberedCounter_ = counter_.State();
        for (int slot = 0; slot < kTriggerSlots; ++slot) {
            SetSourceState(kSecondCondition, slot, 0);
        }
        SetCounterState(0);
        if (any) {
            remembered_ = true;
        }
    } else if (remembered_) {
        for (int slot = 0; slot < kTriggerSlots; ++slot) {
            if (rememberedSources_[slot] != 0) {
                SetSourceState(kSecondCondition, slot, 1);
            }
        }
        SetCounterState(rememberedCounter_);
    }
}

void TriggerPanel::SetFilterState(int state) {
    filter_.SetState(state);
}

void TriggerPanel::LoadFilterConstant() {
    const int stored = ReadSetting(key::FilterConst);
    const int unit = ReadSetting(key::FilterTime);
    // A unit outside 0..3 falls to kFilterUnitUs. A negative value, or one above 999.999 in the
    // largest unit, falls to 3 in the chosen unit. Example: stored 5 in unit 2 gives 5000000 ns.
    filterUnit_ = InRange(unit, 0, 3) ? unit : kFilterUnitUs;
    const double setting = stored * kUnitMultiplier[filterUnit_];
    filterSetting_ = stored >= 0 && setting <= kFilterSettingMaximum
                         ? setting
                         : kFilterConstDefault * kUnitMultiplier[filterUnit_];
    ApplyFilterConstant();
    RefreshFilterConstant();
}

void TriggerPanel::ApplyFilterConstant() {
    // A small allowance keeps decimal inputs such as 0.3 ms from reading one nanosecond short.
    const double whole = std::floor(filterSetting_ + 1e-6) + 1;
    // One nanosecond is added past the whole part, and the result saturates at the 32-bit maximum:
    // a setting of 1000 sends 1001.
    filterConstantSent_ = whole >= 4294967295.0 ? 4294967295u : static_cast<uint32_t>(whole);
    instrument_.SetTimeTriggerConstant(filterConstantSent_);
}

void TriggerPanel::FilterConstantEntered(const std::string& text) {
    // Enter reads up to 15 characters, clamps the number to 0..kFilterValueMaximum and takes it in
    // the unit now selected.
    const double value = std::clamp(LeadingDouble(text, kEnteredChars), 0.0, kFilterValueMaximum);
    filterSetting_ = value * kUnitMultiplier[filterUnit_];
    ApplyFilterConstant();
    RefreshFilterConstant();
}

void TriggerPanel::FilterConstantTyped(const std::string& text) {
    // Typing only keeps the text and marks it pending; nothing reaches the instrument until Enter
    // or a step.
    filterConstant_.text = text;
    filterTyped_ = true;
}

void TriggerPanel::RefreshFilterConstant() {
    // At equivalent-time sampling the constant is not resent here. Either way the shown value is
    // the instrument's reported time, and a report of 0 makes the code ask for constant 1 and read
    // again.
    if (!EquivalentTime()) {
        ApplyFilterConstant();
    }
    uint32_t constant = instrument_.GetScopeStatus().ExtendedTime;
    if (constant == 0) {
        instrument_.SetExtendedTriggerConstant(0, 1);
        constant = instrument_.GetScopeStatus().ExtendedTime;
    }
    ShowFilterConstant(constant);
}

// Only the edit and the unit list change: what the user set stays what is sent.
void TriggerPanel::ShowFilterConstant(uint32_t constant) {
    // The unit is picked by size: 500 shows "500" in unit 0, and 1500 shows "1.500" in unit 1.
    if (constant < 1000u) {
        filterUnit_ = 0;
        filterConstant_.value = constant;
    } else if (constant < 1000000u) {
        filterUnit_ = 1;
        filterConstant_.value = constant * 0.001;
    } else if (constant < 1000000000u) {
        filterUnit_ = 2;
        filterConstant_.value = constant * 0.000001;
    } else {
        filterUnit_ = 3;
        filterConstant_.value = constant * 0.000000001;
    }
    char text[32];
    if (filterConstant_.value == std::floor(filterConstant_.value)) {
        std::snprintf(text, sizeof text, "%i", static_cast<int>(filterConstant_.value));
    } else {
        std::snprintf(text, sizeof text, "%.3f", filterConstant_.value);
    }
    filterConstant_.text = text;
    filterTyped_ = false;
}

// The number shown is taken in the chosen unit.
void TriggerPanel::SelectFilterUnit(int unit) {
    const int selected = std::clamp(unit, 0, 3);
    // The unit already shown keeps the setting: the number shown is only what the instrument
    // makes of it at this time base, and taking it would bring that rounding in for good.
    if (selected != filterUnit_) {
        filterUnit_ = selected;
        filterSetting_ = filterConstant_.value * kUnitMultiplier[filterUnit_];
    }
    ApplyFilterConstant();
    RefreshFilterConstant();
}

// A number typed but not entered is entered first: the step starts from what the edit shows.
void TriggerPanel::FilterConstantStep(bool up) {
    if (filterTyped_) {
        FilterConstantEntered(filterConstant_.text);
    }
    const int next =
        std::clamp(instrument_.GetScopeStatus().ExtendedConstant + (up ? 1 : -1), 1, kTypedMaximum);
    instrument_.SetExtendedTriggerConstant(0, static_cast<uint16_t>(next));
    const uint32_t constant = instrument_.GetScopeStatus().ExtendedTime;
    filterSetting_ = constant;
    ShowFilterConstant(constant);
}

StoredFilterConstant StoreFilterConstant(double nanoseconds) {
    // Units are tried from largest down; the first whole value within 0.001 ns that fits an int
    // wins. Example: 1500 ns fails units 3, 2 and 1 (rounded to 2000), so it is stored as 1500 in
    // unit 0.
    for (int unit = 3; unit > 0; --unit) {
        const double value = std::round(nanoseconds / kUnitMultiplier[unit]);
        if (std::abs(value * kUnitMultiplier[unit] - nanoseconds) < 1e-3 && value < 2147483647.0) {
            return {static_cast<int>(value), unit};
        }
    }
    // Below a microsecond's precision only whole nanoseconds reach the instrument.
    return {static_cast<int>(std::min(std::floor(nanoseconds + 1e-6), 2147483647.0)), 0};
}

// ---- counter ----

void TriggerPanel::ToggleCounter() {
    counter_.Toggle();
}

void TriggerPanel::OnCounter() {
    // At equivalent-time sampling the counter is forced off, as the filter is. Mode index 1 is the
    // counter and index 0 the filter.
    if (EquivalentTime()) {
        counter_.SetRaw(1);
    }
    counter_.Flip();
    instrument_.SetExtendedTriggerMode(1, static_cast<uint8_t>(counter_.State()));
}

void TriggerPanel::SetCounterState(int state) {
    counter_.SetState(state);
}

void TriggerPanel::SetCounterConstant(int value) {
    // 0 counts as 1, and the instrument gets the constant minus one: 10 sends 9.
    counterConstant_ = value == 0 ? 1 : value;
    instrument_.SetExtendedTriggerConstant(1, static_cast<uint16_t>(counterConstant_ - 1));
    counterText_ = std::to_string(counterConstant_);
}

void TriggerPanel::CounterConstantEntered(const std::string& text) {
    SetCounterConstant(ClampTyped(LeadingInt(text, kEnteredChars), 0, kTypedMaximum).value);
}

void TriggerPanel::CounterConstantTyped(const std::string& text) {
    // Only the text is kept; the count changes on Enter or a step.
    counterText_ = text;
}

// The step starts from what the edit shows, entered or not.
void TriggerPanel::CounterConstantStep(bool up) {
    SetCounterConstant(
        std::clamp(LeadingInt(counterText_, kTypedDigits) + (up ? 1 : -1), 1, kTypedMaximum));
}

// ---- roll time length ----

void TriggerPanel::SetTimeLength(int value) {
    timeLength_ = value <= 0 ? 1 : value;
    timeText_ = std::to_string(timeLength_);
    instrument_.SetRollModeTimeLength(static_cast<uint16_t>(timeLength_));
}

void TriggerPanel::TimeLengthTyped(const std::string& text) {
    // Unlike the counter, a typed roll time length reaches the instrument at once, clamped to
    // 1..65535.
    const ClampedValue typed = ClampTyped(LeadingInt(text, kEnteredChars), 1, kTypedMaximum);
    timeText_ = typed.rewrite ? std::to_string(typed.value) : text;
    timeLength_ = typed.value;
    instrument_.SetRollModeTimeLength(static_cast<uint16_t>(timeLength_));
}

void TriggerPanel::TimeLengthStep(bool up) {
    SetTimeLength(
        std::clamp(LeadingInt(timeText_, kTypedDigits) + (up ? 1 : -1), 1, kTypedMaximum));
}

// ---- hold and lamps ----

void TriggerPanel::ToggleHold() {
    hold_.Toggle();
}

void TriggerPanel::OnHold() {
    hold_.Flip();
    // Hold on stops acquisition; hold off enables it.
    hooks_.SetAcquisitionEnabled(hold_.State() == 0);
    hooks_.SetHoldActive(hold_.State() != 0);
    display_.Invalidate(false);
}

void TriggerPanel::SetHoldState(int state) {
    hold_.SetState(state);
}

void TriggerPanel::RefreshTriggerLamp(const ScopeStatusBlock& status) {
    // Lamps change only at equivalent-time sampling. With one channel shown, only its lamp is set
    // and the second is 0; otherwise both show. Example: fills of 60 and 97 on two shown channels
    // give yellow and green.
    if (!EquivalentTime()) {
        return;
    }
    const int a = EtsFillLampCode(status.EtsFill[0]);
    const int b = EtsFillLampCode(status.EtsFill[1]);
    const bool shownA = display_.ChannelShown(0);
    const bool shownB = display_.ChannelShown(1);
    if (shownA && !shownB) {
        lampCode_ = a;
        lampSecondCode_ = 0;
    } else if (shownB && !shownA) {
        lampCode_ = b;
        lampSecondCode_ = 0;
    } else {
        lampCode_ = a;
        lampSecondCode_ = b;
    }
}

// ---- time-base reactions ----

void TriggerPanel::TimeBaseChanged(int position) {
    const bool roll = hooks_.RollModeActive();
    // Positions up to 14 are real time: a filter that a faster base forced off comes back on, and
    // the equivalent-time items are hidden.
    if (position <= kTimeBaseHtLimit) {
        if (forcedOff_ && filter_.State() == 0) {
            SetFilterState(1);
        }
        forcedOff_ = false;
        hooks_.ShowEquivalentTimeItems(false);
        return;
    }
    // Faster positions show the equivalent-time items outside roll mode, force the filter off and
    // remember that, and resend the constant.
    hooks_.ShowEquivalentTimeItems(!roll);
    if (filter_.State() != 0) {
        SetFilterState(0);
        forcedOff_ = true;
    }
    ApplyFilterConstant();
    // Outside roll mode, a next mode of 3 or 0 (which follows modes 2 and 3) is replaced: the mode
    // action sends 0 and leaves 1.
    if (!roll && (nextMode_ == 3 || nextMode_ == 0)) {
        nextMode_ = 0;
        mode_.Toggle();
        mode_.Repaint();
    }
}

void TriggerPanel::RefreshTimeDependent() {
    // The shown constant is read back because the instrument's time for it follows the time base.
    RefreshFilterConstant();
}

} // namespace k740
