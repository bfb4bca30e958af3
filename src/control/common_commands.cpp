// Common commands: every command of a connection runs in order and has finished when the next
// starts, so *OPC? answers 1 at once and *WAI has nothing to wait for.
#include "control/common_commands.h"

namespace k740 {

namespace {

ScpiOutcome NoArguments(const ScpiCall& call, ScpiOutcome outcome) {
    if (const int error = call.Expect(0))
        return ScpiOutcome::Error(error);
    return outcome;
}

// A comma or line end inside a field would split the *IDN? reply.
std::string Field(std::string text) {
    for (char& c : text) {
        if (c == ',' || c == ';' || c == '\n' || c == '\r')
            c = ' ';
    }
    return text;
}

} // namespace

void AddCommonCommands(CommandTable& table, std::function<InstrumentIdentity()> identity,
                       std::function<void()> reset) {
    table.Add("*IDN", {}, [identity](const ScpiCall& call) {
        const InstrumentIdentity id = identity();
        return NoArguments(call, ScpiOutcome::Reply(Field(id.maker) + "," + Field(id.model) +
                                                    "," + Field(id.serial) + "," +
                                                    Field(id.version)));
    });
    table.Add(
        "*RST",
        [reset](const ScpiCall& call) {
            if (const int error = call.Expect(0))
                return ScpiOutcome::Error(error);
            reset();
            return ScpiOutcome::Done();
        },
        {});
    table.Add(
        "*CLS",
        [](const ScpiCall& call) {
            if (const int error = call.Expect(0))
                return ScpiOutcome::Error(error);
            call.errors.Clear();
            return ScpiOutcome::Done();
        },
        {});
    table.Add("*OPC", {}, [](const ScpiCall& call) {
        return NoArguments(call, ScpiOutcome::Reply("1"));
    });
    table.Add(
        "*WAI", [](const ScpiCall& call) { return NoArguments(call, ScpiOutcome::Done()); }, {});
    table.Add(":SYSTem:ERRor", {}, [](const ScpiCall& call) {
        if (const int error = call.Expect(0))
            return ScpiOutcome::Error(error);
        return ScpiOutcome::Reply(call.errors.Pop());
    });
}

} // namespace k740
