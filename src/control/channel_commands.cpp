// :CHANnel<n>:DISPlay, :SCALe, :COUPling, :PROBe, :POSition, through the vertical panel and the
// channel display switches.
#include "control/scope_command_groups.h"

#include "display/format.h"
#include "display/sample_scale.h"
#include "panels/channel_switches.h"
#include "panels/vertical_panel.h"

namespace k740 {

namespace {

// Indexed by the probe switch's position: position 0 is 1x, 1 is 10x and 2 is 100x. The same table
// matches the PROBe argument and builds its reply.
constexpr int kProbeRatio[kProbeSeriesCount] = {1, 10, 100};
// POSition takes whole numbers from 0 to 255.
constexpr int kPositionMaximum = 255;
// Volts per division are volts per level times 32; for example, 1/32 V per level is 1 V per
// division.
constexpr int kLevelsPerDivision = 32;

// Volts per division of the ranges 0..8 with the probe, ascending.
std::array<double, kRangeCount> ScalesWithProbe(int probe) {
    // Entry r is range r's scale with the given probe, so the same volts map to different ranges
    // under different probes.
    std::array<double, kRangeCount> scales{};
    for (int r = 0; r < kRangeCount; ++r)
        scales[r] = ScaleOf(r, probe, 0).voltsPerLevel * kLevelsPerDivision;
    return scales;
}

// A handler for CHANnel<n>: the channel is checked first, and only an existing one is acted on.
template <typename Body> ScpiHandler ForChannel(ScopeContext& scope, Body body) {
    // scope is captured by reference and must outlive the table. A suffix that names no channel
    // fails before body runs, with no panel refresh. Otherwise the panels are shown again after
    // body, even when body returns an error.
    return [&scope, body](const ScpiCall& call) {
        const int channel = ChannelOfSuffix(call);
        if (channel < 0)
            return ScpiOutcome::Error(kScpiUndefinedHeader);
        ScpiOutcome outcome = body(call, channel);
        scope.window.ShowPanels();
        return outcome;
    };
}

} // namespace

// Each Add pairs a set handler with a query handler, both wrapped by ForChannel.
void AddChannelCommands(CommandTable& table, ScopeContext& scope) {
    VerticalPanel& vertical = scope.models.vertical;
    ChannelSwitches& channels = scope.models.channels;

    table.Add(":CHANnel#:DISPlay",
              ForChannel(scope,
                         [&channels](const ScpiCall& call, int ch) {
                             if (const int e = call.Expect(1))
                                 return ScpiOutcome::Error(e);
                             const int on = OnOffArgument(call);
                             if (on < 0)
                                 return ScpiOutcome::Error(kScpiIllegalParameterValue);
                             // The display switch's state is set directly from 0 or 1, not
                             // toggled.
                             channels.Channel(ch).SetState(on);
                             return ScpiOutcome::Done();
                         }),
              ForChannel(scope, [&channels](const ScpiCall& call, int ch) {
                  if (const int e = call.Expect(0))
                      return ScpiOutcome::Error(e);
                  return ScpiOutcome::Reply(channels.Channel(ch).State() != 0 ? "1" : "0");
              }));

    table.Add(":CHANnel#:SCALe",
              ForChannel(scope,
                         [&vertical](const ScpiCall& call, int ch) {
                             double volts = 0;
                             if (const int e = call.Expect(1))
                                 return ScpiOutcome::Error(e);
                             if (const int e = call.Number(0, volts))
                                 return ScpiOutcome::Error(e);
                             // NearestStep is negative when volts is outside what the ranges
                             // allow; the range is selected only when it differs from the current
                             // one.
                             const auto scales = ScalesWithProbe(vertical.Probe(ch));
                             const int range = NearestStep(volts, scales.data(), kRangeCount);
                             if (range < 0)
                                 return ScpiOutcome::Error(kScpiDataOutOfRange);
                             if (range != vertical.Range(ch))
                                 vertical.SelectRange(ch, range);
                             return ScpiOutcome::Done();
                         }),
              ForChannel(scope, [&vertical](const ScpiCall& call, int ch) {
                  if (const int e = call.Expect(0))
                      return ScpiOutcome::Error(e);
                  // The reply is the current range's volts per division under the channel's
                  // current probe.
                  return ScpiOutcome::Reply(
                      ReplyNumber(ScalesWithProbe(vertical.Probe(ch))[vertical.Range(ch)]));
              }));

    table.Add(":CHANnel#:COUPling",
              ForChannel(scope,
                         [&vertical](const ScpiCall& call, int ch) {
                             if (const int e = call.Expect(1))
                                 return ScpiOutcome::Error(e);
                             const int coupling = call.Choice(0, {"AC", "DC", "GND"});
                             if (coupling < 0)
                                 return ScpiOutcome::Error(kScpiIllegalParameterValue);
                             VerticalPanel::Channel& c = vertical.Controls(ch);
                             // GND sets only the ground switch and leaves AC/DC as it was. AC or
                             // DC clears ground and sets the AC/DC switch to 1 for DC and 0 for
                             // AC.
                             if (coupling == 2) {
                                 c.ground->SetState(1);
                             } else {
                                 c.ground->SetState(0);
                                 c.acdc->SetState(coupling == 1 ? 1 : 0);
                             }
                             return ScpiOutcome::Done();
                         }),
              ForChannel(scope, [&vertical](const ScpiCall& call, int ch) {
                  if (const int e = call.Expect(0))
                      return ScpiOutcome::Error(e);
                  VerticalPanel::Channel& c = vertical.Controls(ch);
                  // Ground is checked first, so the reply is GND whatever the AC/DC switch holds.
                  return ScpiOutcome::Reply(c.ground->State() != 0 ? "GND"
                                            : c.acdc->State() != 0 ? "DC"
                                                                   : "AC");
              }));

    table.Add(":CHANnel#:PROBe",
              ForChannel(scope,
                         [&vertical](const ScpiCall& call, int ch) {
                             double ratio = 0;
                             if (const int e = call.Expect(1))
                                 return ScpiOutcome::Error(e);
                             if (const int e = call.Number(0, ratio))
                                 return ScpiOutcome::Error(e);
                             for (int p = 0; p < kProbeSeriesCount; ++p) {
                                 // The double is compared exactly: 10 selects position 1, while 5
                                 // or 10.5 match nothing and end in the illegal-value error.
                                 if (ratio == kProbeRatio[p]) {
                                     vertical.Controls(ch).probe->SetPosition(p);
                                     return ScpiOutcome::Done();
                                 }
                             }
                             return ScpiOutcome::Error(kScpiIllegalParameterValue);
                         }),
              ForChannel(scope, [&vertical](const ScpiCall& call, int ch) {
                  if (const int e = call.Expect(0))
                      return ScpiOutcome::Error(e);
                  // The reply is the ratio at the probe's current position as an integer.
                  return ScpiOutcome::Reply(std::to_string(kProbeRatio[vertical.Probe(ch)]));
              }));

    table.Add(":CHANnel#:POSition",
              ForChannel(scope,
                         [&vertical](const ScpiCall& call, int ch) {
                             double value = 0;
                             if (const int e = call.Expect(1))
                                 return ScpiOutcome::Error(e);
                             if (const int e = call.Number(0, value))
                                 return ScpiOutcome::Error(e);
                             // Negative numbers, numbers over 255 and fractions such as 12.5 are
                             // all out of range.
                             if (value < 0 || value > kPositionMaximum ||
                                 value != static_cast<int>(value))
                                 return ScpiOutcome::Error(kScpiDataOutOfRange);
                             // The fine position control takes the new value as an int.
                             vertical.Controls(ch).fine->SetValue(static_cast<int>(value));
                             return ScpiOutcome::Done();
                         }),
              ForChannel(scope, [&vertical](const ScpiCall& call, int ch) {
                  if (const int e = call.Expect(0))
                      return ScpiOutcome::Error(e);
                  // The reply is the fine control's current value.
                  return ScpiOutcome::Reply(std::to_string(vertical.Controls(ch).fine->Value()));
              }));
}

} // namespace k740
