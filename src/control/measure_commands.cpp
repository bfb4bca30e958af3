// :MEASure:VPP?, :FREQuency?, ... [CHANnel1|CHANnel2]: the automatic measurements of the last
// record of a channel (channel 1 when none is named), in volts, seconds, hertz and percent;
// 9.9E37, the SCPI convention, for a value the record does not allow.
#include "analysis/measurement_engine.h"
#include "control/scope_command_groups.h"
#include "panels/time_base_bar.h"
#include "panels/vertical_panel.h"

namespace k740 {

namespace {

constexpr const char* kNoValue = "9.9E37";

struct MeasureCommand {
    const char* pattern;
    Measure measure;
};

constexpr MeasureCommand kCommands[] = {
    {":MEASure:VPP", Measure::PeakToPeak},       {":MEASure:VMAX", Measure::Maximum},
    {":MEASure:VMIN", Measure::Minimum},         {":MEASure:VAVerage", Measure::Mean},
    {":MEASure:VRMS", Measure::RmsDc},           {":MEASure:FREQuency", Measure::Frequency},
    {":MEASure:PERiod", Measure::Period},        {":MEASure:DUTYcycle", Measure::DutyCycle},
    {":MEASure:RISetime", Measure::RiseTime},    {":MEASure:FALLtime", Measure::FallTime},
    {":MEASure:PWIDth", Measure::PositiveWidth}, {":MEASure:NWIDth", Measure::NegativeWidth},
};

} // namespace

void AddMeasureCommands(CommandTable& table, ScopeContext& scope) {
    for (const MeasureCommand& command : kCommands) {
        table.Add(command.pattern, {}, [&scope, measure = command.measure](const ScpiCall& call) {
            if (call.arguments.size() > 1) {
                return ScpiOutcome::Error(kScpiParameterNotAllowed);
            }
            int channel = 0;
            if (call.arguments.size() == 1) {
                const int choice = call.Choice(0, {"CHANnel1", "CHAN1", "CHANnel2", "CHAN2"});
                if (choice < 0) {
                    return ScpiOutcome::Error(kScpiIllegalParameterValue);
                }
                channel = choice / 2;
            }
            // Roll mode streams samples to the recordings: there is no record to measure.
            if (scope.window.RollModeActive()) {
                return ScpiOutcome::Error(kScpiSettingsConflict);
            }
            const RecordView record = scope.window.Record(channel);
            if (record.samples == nullptr || record.count <= 0) {
                return ScpiOutcome::Reply(kNoValue);
            }
            const VerticalPanel& vertical = scope.models.vertical;
            SampleScale scale = ScaleOf(vertical.Range(channel), vertical.Probe(channel),
                                        scope.models.timeBase.Position());
            scale.zeroLevel = scope.window.ZeroLevel(channel);
            const Measurements m =
                MeasureRecord(record.samples, static_cast<size_t>(record.count), scale);
            const std::optional<double>& value = m.Value(measure);
            return ScpiOutcome::Reply(value ? ReplyNumber(*value) : kNoValue);
        });
    }
}

} // namespace k740
