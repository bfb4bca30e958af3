// The scope's command groups and what they share: each group's file registers its commands.
#pragma once
#include <string>

#include "control/scope_commands.h"

namespace k740 {

// State of the waveform commands that lasts between commands, as an instrument keeps it.
struct WaveformChoice {
    int source = 0;     // channel 0 or 1
    bool ascii = false; // BYTE or ASCii
};

struct ScopeContext {
    ScopeModels& models;
    ScopeWindow& window;
    WaveformChoice waveform;
};

void AddChannelCommands(CommandTable& table, ScopeContext& scope);
void AddTimebaseCommands(CommandTable& table, ScopeContext& scope);
void AddTriggerCommands(CommandTable& table, ScopeContext& scope);
void AddAcquisitionCommands(CommandTable& table, ScopeContext& scope);
void AddWaveformCommands(CommandTable& table, ScopeContext& scope);
void AddFileCommands(CommandTable& table, ScopeContext& scope);
void AddMeasureCommands(CommandTable& table, ScopeContext& scope);

// A number as a reply, twelve significant digits at most, whatever the locale.
std::string ReplyNumber(double value);
// Index of the value in `values` (count entries) nearest to `wanted` on a logarithmic scale;
// -1 when wanted is not positive or lies more than a factor of 2 beyond the ends.
int NearestStep(double wanted, const double* values, int count);
// Argument 0 as ON|OFF|1|0: 1, 0, or -1 for anything else.
int OnOffArgument(const ScpiCall& call);
// The channel of a CHANnel<n> suffix: 0 or 1, -1 for any other n.
int ChannelOfSuffix(const ScpiCall& call);

} // namespace k740
