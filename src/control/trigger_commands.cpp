// :TRIGger:SOURce, :SLOPe, :LEVel, :MODE and :STATus? through the trigger panel's switches of the
// first condition and the display's level markers, as the mouse sets them.
#include "control/scope_command_groups.h"

#include <cmath>

#include "display/sample_scale.h"
#include "display/tdisplay.h"
#include "panels/time_base_bar.h"
#include "panels/trigger_panel.h"
#include "panels/vertical_panel.h"

namespace k740 {

namespace {

// Slot 2 is the external input, the third entry of kSourceNames.
constexpr int kSlotExternal = 2;
constexpr int kModeSingle = 2;
constexpr const char* kSourceNames[kTriggerSlots] = {"CHAN1", "CHAN2", "EXT"};
// Indexed directly by ModeInForce(), in the order of the :TRIGger:MODE choices.
constexpr const char* kModeNames[4] = {"AUTO", "NORM", "SING", "MAN"};

// The first source of the first condition that is on; -1 when none is.
int SourceInForce(const TriggerPanel& trigger) {
    // Slots are scanned in order, so when several sources are on the lowest wins: CHAN2 and EXT on
    // gives 1.
    for (int slot = 0; slot < kTriggerSlots; ++slot) {
        if (trigger.SourceState(kFirstCondition, slot) != 0)
            return slot;
    }
    return -1;
}

double VoltsPerLevel(const VerticalPanel& vertical, int channel) {
    // Volts per level come from the channel's range and probe, with time-base position 0 passed to
    // ScaleOf.
    return ScaleOf(vertical.Range(channel), vertical.Probe(channel), 0).voltsPerLevel;
}

} // namespace

// Every command here works on the first trigger condition only, and each setter ends with
// ShowPanels so the panels show the new state.
void AddTriggerCommands(CommandTable& table, ScopeContext& scope) {
    TriggerPanel& trigger = scope.models.trigger;
    TDisplay& display = scope.models.display;
    VerticalPanel& vertical = scope.models.vertical;
    TimeBaseBar& bar = scope.models.timeBase;
    ScopeWindow& window = scope.window;

    table.Add(
        ":TRIGger:SOURce",
        [&trigger, &window](const ScpiCall& call) {
            if (const int e = call.Expect(1))
                return ScpiOutcome::Error(e);
            const int chosen =
                call.Choice(0, {"CHANnel1", "CHAN1", "CHANnel2", "CHAN2", "EXTernal"});
            if (chosen < 0)
                return ScpiOutcome::Error(kScpiIllegalParameterValue);
            // Each source appears in the list as a long and a short form, so the index halved
            // gives the slot: CHANnel1 or CHAN1 gives 0, CHANnel2 or CHAN2 gives 1, and EXTernal,
            // at index 4, gives 2.
            const int slot = chosen / 2;
            // The new source goes on first, so the instrument is never left without one.
            trigger.SetSourceState(kFirstCondition, slot, 1);
            for (int other = 0; other < kTriggerSlots; ++other) {
                if (other != slot)
                    trigger.SetSourceState(kFirstCondition, other, 0);
            }
            window.ShowPanels();
            return ScpiOutcome::Done();
        },
        [&trigger](const ScpiCall& call) {
            if (const int e = call.Expect(0))
                return ScpiOutcome::Error(e);
            const int slot = SourceInForce(trigger);
            // When no source switch is on, which the panel allows, the reply is NONE.
            return ScpiOutcome::Reply(slot < 0 ? "NONE" : kSourceNames[slot]);
        });

    table.Add(
        ":TRIGger:SLOPe",
        [&trigger, &window](const ScpiCall& call) {
            if (const int e = call.Expect(1))
                return ScpiOutcome::Error(e);
            const int slope = call.Choice(0, {"POSitive", "NEGative"});
            if (slope < 0)
                return ScpiOutcome::Error(kScpiIllegalParameterValue);
            // The slope belongs to the source in force; with none on, the command is refused.
            const int slot = SourceInForce(trigger);
            if (slot < 0)
                return ScpiOutcome::Error(kScpiSettingsConflict);
            // State 1 is the rising edge (low to high).
            trigger.Slope(kFirstCondition, slot).SetState(slope == 0 ? 1 : 0);
            window.ShowPanels();
            return ScpiOutcome::Done();
        },
        [&trigger](const ScpiCall& call) {
            if (const int e = call.Expect(0))
                return ScpiOutcome::Error(e);
            const int slot = SourceInForce(trigger);
            if (slot < 0)
                return ScpiOutcome::Error(kScpiSettingsConflict);
            return ScpiOutcome::Reply(trigger.SlopeState(kFirstCondition, slot) != 0 ? "POS"
                                                                                     : "NEG");
        });

    table.Add(
        ":TRIGger:LEVel",
        [&trigger, &display, &vertical, &window](const ScpiCall& call) {
            double volts = 0;
            if (const int e = call.Expect(1))
                return ScpiOutcome::Error(e);
            if (const int e = call.Number(0, volts))
                return ScpiOutcome::Error(e);
            const int slot = SourceInForce(trigger);
            // The external input has a fixed threshold: no level to set.
            if (slot < 0 || slot == kSlotExternal)
                return ScpiOutcome::Error(kScpiSettingsConflict);
            // Volts become a level above the channel's zero level, and rows count down from 255.
            // With zero level 128 and 0.02 V per level, 1 V gives level 178, row 77.
            const double level = window.ZeroLevel(slot) + volts / VoltsPerLevel(vertical, slot);
            const double row = std::round(255 - level);
            // The test is written negated so that a NaN row is refused as well.
            if (!(row >= 0 && row <= 255))
                return ScpiOutcome::Error(kScpiDataOutOfRange);
            display.MoveLevelMark(slot, static_cast<int>(row));
            window.ShowPanels();
            return ScpiOutcome::Done();
        },
        [&trigger, &display, &vertical, &window](const ScpiCall& call) {
            if (const int e = call.Expect(0))
                return ScpiOutcome::Error(e);
            const int slot = SourceInForce(trigger);
            if (slot < 0 || slot == kSlotExternal)
                return ScpiOutcome::Error(kScpiSettingsConflict);
            // The query reverses the conversion: row 77 gives level 178 and (178 - 128) × 0.02 = 1
            // V. Because the setter rounds to whole rows, a read-back can differ from the value
            // set by up to half a level.
            const double level = 255 - display.LevelMark(slot);
            return ScpiOutcome::Reply(
                ReplyNumber((level - window.ZeroLevel(slot)) * VoltsPerLevel(vertical, slot)));
        });

    table.Add(
        ":TRIGger:MODE",
        [&trigger, &bar, &window](const ScpiCall& call) {
            if (const int e = call.Expect(1))
                return ScpiOutcome::Error(e);
            // The indices are the trigger mode numbers: AUTO 0, NORMal 1, SINGle 2, MANual 3.
            const int mode = call.Choice(0, {"AUTO", "NORMal", "SINGle", "MANual"});
            if (mode < 0)
                return ScpiOutcome::Error(kScpiIllegalParameterValue);
            // The equivalent-time range has auto and normal only (the switch would give auto).
            if (mode >= kModeSingle && bar.Position() > kTimeBaseHtLimit &&
                !window.RollModeActive())
                return ScpiOutcome::Error(kScpiSettingsConflict);
            // The mode is staged, then the switch is toggled to apply it, the same pair :SINGle
            // uses.
            trigger.SetNextMode(mode);
            trigger.ToggleMode();
            window.ShowPanels();
            return ScpiOutcome::Done();
        },
        [&trigger](const ScpiCall& call) {
            if (const int e = call.Expect(0))
                return ScpiOutcome::Error(e);
            return ScpiOutcome::Reply(kModeNames[trigger.ModeInForce()]);
        });

    table.Add(":TRIGger:STATus", {}, [&trigger](const ScpiCall& call) {
        if (const int e = call.Expect(0))
            return ScpiOutcome::Error(e);
        // Hold is tested first, so the answer is STOP whenever the trigger is held, in any mode.
        // In single mode the answer is WAIT while the start state is 0 and DONE otherwise; every
        // other case is RUN.
        if (trigger.HoldState() != 0)
            return ScpiOutcome::Reply("STOP");
        if (trigger.ModeInForce() == kModeSingle)
            return ScpiOutcome::Reply(trigger.StartState() == 0 ? "WAIT" : "DONE");
        return ScpiOutcome::Reply("RUN");
    });
}

} // namespace k740
