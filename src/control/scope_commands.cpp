// Registration of the scope's command groups and the helpers they share.
#include "control/scope_commands.h"

#include <charconv>
#include <cmath>
#include <memory>

#include "control/scope_command_groups.h"

namespace k740 {

void AddScopeCommands(CommandTable& table, ScopeModels& models, ScopeWindow& window) {
    // The context lives as long as the handlers that hold it.
    auto scope = std::make_shared<ScopeContext>(ScopeContext{models, window, {}});
    table.Keep(scope);
    AddCommonCommands(
        table, [&window] { return window.Identity(); }, [&window] { window.Reset(); });
    AddChannelCommands(table, *scope);
    AddTimebaseCommands(table, *scope);
    AddTriggerCommands(table, *scope);
    AddAcquisitionCommands(table, *scope);
    AddWaveformCommands(table, *scope);
    AddFileCommands(table, *scope);
    AddMeasureCommands(table, *scope);
}

std::string ReplyNumber(double value) {
    char text[32];
    // Twelve digits: enough for every step of the tables, and no rounding noise of their
    // products ("4e-07", not "4.0000000000000003e-07").
    const auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, 12);
    return std::string(text, result.ptr);
}

int NearestStep(double wanted, const double* values, int count) {
    if (!(wanted > 0) || count <= 0 || wanted < values[0] / 2 || wanted > values[count - 1] * 2)
        return -1;
    int best = 0;
    for (int i = 1; i < count; ++i) {
        if (std::abs(std::log(wanted / values[i])) < std::abs(std::log(wanted / values[best])))
            best = i;
    }
    return best;
}

int OnOffArgument(const ScpiCall& call) {
    const int choice = call.Choice(0, {"ON", "OFF", "1", "0"});
    return choice < 0 ? -1 : (choice == 0 || choice == 2) ? 1 : 0;
}

int ChannelOfSuffix(const ScpiCall& call) {
    const int n = call.suffixes.empty() ? 1 : call.suffixes[0];
    return n == 1 || n == 2 ? n - 1 : -1;
}

} // namespace k740
