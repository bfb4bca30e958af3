// :TIMebase:SCALe and :POSition through the time-base bar and the sweep scroll bar, and the
// acquisition commands: :ACQuire:MODE, :COUNt?, :WAIT?, :RUN, :STOP, :SINGle.
#include "control/scope_command_groups.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "display/format.h"
#include "panels/sweep_panel.h"
#include "panels/time_base_bar.h"
#include "panels/trigger_panel.h"

namespace k740 {

namespace {

// Table entries are steps per pixel, and 50 pixels make a division, so seconds per division is the
// step times 50.
constexpr int kPixelsPerDivision = 50;
// The largest timeout :ACQuire:WAIT accepts, in seconds.
constexpr double kLongestWaitSeconds = 3600;
// The trigger mode index for single, in the AUTO, NORM, SING, MAN order that :TRIGger:MODE uses.
constexpr int kModeSingle = 2;

// The table's step per pixel, in seconds.
double SecondsOf(const ScaleEntry& entry) {
    // The exponent counts from nanoseconds. Factor 2 with exponent 3 gives 2 × 10^-6 s, that is 2
    // µs per pixel and 100 µs per division.
    return entry.factor * std::pow(10.0, entry.exponent - 9);
}

// Seconds per division the screen shows at each bar position, for the zoom in force.
double ShownSecondsPerDivision(const TimeBaseBar& bar, int position) {
    // A negative series from ZoomSeries falls back to row 0 of the table. The position selects the
    // column, and callers keep it within 0..HighestPosition.
    const int series = ZoomSeries(bar.ZoomSeries());
    return SecondsOf(TimePerDivTable[series < 0 ? 0 : series][position]) * kPixelsPerDivision;
}

// With the HT limit set the bar ends at kTimeBaseHtLimit; otherwise it ends at the smaller of its
// range maximum and the normal maximum. :TIMebase:SCALe therefore only picks positions the bar can
// reach.
int HighestPosition(const TimeBaseBar& bar) {
    return bar.HtLimit() ? kTimeBaseHtLimit : std::min(bar.RangeMaximum(), kTimeBaseMaximumNormal);
}

// An argument-count error wins over the reply. The reply text is already built by the caller, so
// its getter runs even when the query is refused.
ScpiOutcome NoArgumentsReply(const ScpiCall& call, std::string reply) {
    if (const int e = call.Expect(0))
        return ScpiOutcome::Error(e);
    return ScpiOutcome::Reply(std::move(reply));
}

} // namespace

// Each Add gets the header pattern, then the setting handler, then the query handler; {} leaves a
// form without a handler. The handlers hold references to the models and window in scope, so the
// table must not outlive scope.
void AddTimebaseCommands(CommandTable& table, ScopeContext& scope) {
    TimeBaseBar& bar = scope.models.timeBase;
    SweepPanel& sweep = scope.models.sweep;
    ScopeWindow& window = scope.window;

    table.Add(
        ":TIMebase:SCALe",
        [&bar, &window](const ScpiCall& call) {
            double seconds = 0;
            if (const int e = call.Expect(1))
                return ScpiOutcome::Error(e);
            if (const int e = call.Number(0, seconds))
                return ScpiOutcome::Error(e);
            // While roll mode is active the scale is refused with a settings conflict and the bar
            // stays where it is.
            if (window.RollModeActive())
                return ScpiOutcome::Error(kScpiSettingsConflict);
            // Positions run from slow to fast; the steps are searched fastest first.
            const int highest = HighestPosition(bar);
            // The steps are filled from the highest position down to 0, so index i in steps stands
            // for bar position highest - i.
            std::vector<double> steps;
            for (int p = highest; p >= 0; --p)
                steps.push_back(ShownSecondsPerDivision(bar, p));
            const int nearest = NearestStep(seconds, steps.data(), static_cast<int>(steps.size()));
            // NearestStep signals no usable step with a negative index, which is reported as data
            // out of range.
            if (nearest < 0)
                return ScpiOutcome::Error(kScpiDataOutOfRange);
            // The step index maps back to a bar position: with highest 20, index 0 is position 20
            // and index 3 is position 17.
            window.MoveTimeBar(highest - nearest);
            return ScpiOutcome::Done();
        },
        [&bar](const ScpiCall& call) {
            // The query reports the seconds per division shown at the current position, with the
            // zoom series applied.
            return NoArgumentsReply(call,
                                    ReplyNumber(ShownSecondsPerDivision(bar, bar.Position())));
        });

    table.Add(
        ":TIMebase:POSition",
        [&sweep, &window](const ScpiCall& call) {
            double position = 0;
            if (const int e = call.Expect(1))
                return ScpiOutcome::Error(e);
            if (const int e = call.Number(0, position))
                return ScpiOutcome::Error(e);
            // Only a whole number from 0 to kSweepEnd is taken; 12.5 or -1 is out of range. The
            // range test comes before the int cast, so a huge value never reaches it.
            if (position < 0 || position > kSweepEnd || position != static_cast<int>(position))
                return ScpiOutcome::Error(kScpiDataOutOfRange);
            // The position is passed as a thumb-position notification to the scroll bar instead of
            // being assigned, and ShowPanels then redraws.
            sweep.Scroll().Notify(SweepScroll::Notification::ThumbPosition,
                                  static_cast<int>(position));
            window.ShowPanels();
            return ScpiOutcome::Done();
        },
        [&sweep](const ScpiCall& call) {
            return NoArgumentsReply(call, std::to_string(sweep.Scroll().Position()));
        });
}

void AddAcquisitionCommands(CommandTable& table, ScopeContext& scope) {
    TriggerPanel& trigger = scope.models.trigger;
    TimeBaseBar& bar = scope.models.timeBase;
    ScopeWindow& window = scope.window;

    table.Add(
        ":ACQuire:MODE",
        [&trigger, &window](const ScpiCall& call) {
            if (const int e = call.Expect(1))
                return ScpiOutcome::Error(e);
            // Choice gives the index in the list, or -1: NORMal 0, HT 1, ROLL 2. Turning roll on
            // leaves the HT switch as it was. Leaving roll through NORM or HT sets HT to 0 or 1.
            const int mode = call.Choice(0, {"NORMal", "HT", "ROLL"});
            if (mode < 0)
                return ScpiOutcome::Error(kScpiIllegalParameterValue);
            if (mode == 2) {
                window.SetRollMode(true);
            } else {
                window.SetRollMode(false);
                trigger.Ht().SetState(mode == 1 ? 1 : 0);
            }
            window.ShowPanels();
            return ScpiOutcome::Done();
        },
        [&trigger, &bar, &window](const ScpiCall& call) {
            // The checks run in this order: roll, then HT on, then a position beyond the HT limit,
            // which answers ETS. So the query can answer ETS although the setter offers no such
            // mode.
            const char* mode = window.RollModeActive()             ? "ROLL"
                               : trigger.HtState() != 0            ? "HT"
                               : bar.Position() > kTimeBaseHtLimit ? "ETS"
                                                                   : "NORM";
            return NoArgumentsReply(call, mode);
        });

    table.Add(":ACQuire:COUNt", {}, [&window](const ScpiCall& call) {
        // The reply is the window's count of records taken, as an integer.
        return NoArgumentsReply(call, std::to_string(window.RecordsTaken()));
    });

    // The timeout may be 0 to 3600 s; the deadline is call.now plus that span in steady_clock
    // ticks, so 0.5 gives now + 500 ms.
    table.Add(":ACQuire:WAIT", {}, [&window](const ScpiCall& call) {
        double seconds = 0;
        if (const int e = call.Expect(1))
            return ScpiOutcome::Error(e);
        if (const int e = call.Number(0, seconds))
            return ScpiOutcome::Error(e);
        if (seconds < 0 || seconds > kLongestWaitSeconds)
            return ScpiOutcome::Error(kScpiDataOutOfRange);
        const uint64_t before = window.RecordsTaken();
        const auto deadline =
            call.now + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                           std::chrono::duration<double>(seconds));
        return ScpiOutcome::Wait(
            {deadline, [&window, before](bool expired) -> std::optional<std::string> {
                 if (window.RecordsTaken() > before)
                     return "1";
                 if (expired)
                     return "0";
                 return std::nullopt;
             }});
    });

    // Builds a handler that takes no arguments and sets the hold switch: :RUN gives 0 and :STOP
    // gives 1. Neither has a query form.
    auto setHold = [&trigger, &window](int hold) {
        return [&trigger, &window, hold](const ScpiCall& call) {
            if (const int e = call.Expect(0))
                return ScpiOutcome::Error(e);
            trigger.Hold().SetState(hold);
            window.ShowPanels();
            return ScpiOutcome::Done();
        };
    };
    table.Add(":RUN", setHold(0), {});
    table.Add(":STOP", setHold(1), {});

    table.Add(":SINGle",
              [&trigger, &bar, &window](const ScpiCall& call) {
                  if (const int e = call.Expect(0))
                      return ScpiOutcome::Error(e);
                  // The equivalent-time range has no single mode (the mode switch would give auto).
                  if (bar.Position() > kTimeBaseHtLimit && !window.RollModeActive())
                      return ScpiOutcome::Error(kScpiSettingsConflict);
                  if (trigger.ModeInForce() != kModeSingle) {
                      trigger.SetNextMode(kModeSingle);
                      trigger.ToggleMode();
                  }
                  trigger.Hold().SetState(0);
                  if (trigger.StartState() != 0)
                      trigger.ToggleStart();
                  window.ShowPanels();
                  return ScpiOutcome::Done();
              },
              {});
}

} // namespace k740
