// Bytes from a control-port client, in pieces, through a session with the common commands and
// commands shaped like the scope's (numeric suffixes, numbers, mnemonics, strings, a wait): no
// crash, a reply for every finished line ends in LF, the error queue stays bounded, and a value
// is only ever set in range.
#include "control/common_commands.h"
#include "control/control_session.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

using namespace k740;

// The command table, together with the state its handlers change, so the loop can check that state
// after every piece.
struct World {
    CommandTable table;
    // Both scales start at 1. Only a set command that passes all its checks, or the reset
    // callback, changes them.
    double scale[2] = {1, 1};
    int coupling = 0;
    std::string name;
    int waits = 0;

    World() {
        // The first callback supplies the identity reply. The second sets both scales back to 1.
        AddCommonCommands(
            table,
            [] {
                return InstrumentIdentity{"k740", "model", "0", "1"};
            },
            [this] { scale[0] = scale[1] = 1; });
        // The '#' marks a numeric suffix, which the handlers read as call.suffixes[0].
        table.Add(
            ":CHANnel#:SCALe",
            [this](const ScpiCall& call) {
                double v = 0;
                // The checks run in order: argument count, number, suffix, then range. Each
                // returns its own error, and nothing is stored until all of them pass.
                if (const int e = call.Expect(1))
                    return ScpiOutcome::Error(e);
                if (const int e = call.Number(0, v))
                    return ScpiOutcome::Error(e);
                // Suffixes outside 1..2 are rejected, so the index suffix - 1 is always 0 or 1.
                if (call.suffixes[0] < 1 || call.suffixes[0] > 2)
                    return ScpiOutcome::Error(kScpiUndefinedHeader);
                // The test is written negated so that NaN also fails. Every comparison with NaN is
                // false, so a NaN argument gets the out-of-range error.
                if (!(v >= 0.01 && v <= 50))
                    return ScpiOutcome::Error(kScpiDataOutOfRange);
                scale[call.suffixes[0] - 1] = v;
                return ScpiOutcome::Done();
            },
            [this](const ScpiCall& call) {
                if (call.suffixes[0] < 1 || call.suffixes[0] > 2)
                    return ScpiOutcome::Error(kScpiUndefinedHeader);
                return ScpiOutcome::Reply(std::to_string(scale[call.suffixes[0] - 1]));
            });
        table.Add(":CHANnel#:COUPling",
                  [this](const ScpiCall& call) {
                      if (const int e = call.Expect(1))
                          return ScpiOutcome::Error(e);
                      // A negative result means none of the three words matched. Otherwise c is 0,
                      // 1 or 2.
                      const int c = call.Choice(0, {"AC", "DC", "GND"});
                      if (c < 0)
                          return ScpiOutcome::Error(kScpiIllegalParameterValue);
                      coupling = c;
                      return ScpiOutcome::Done();
                  },
                  {});
        table.Add(":SAVE:IMAGe",
                  [this](const ScpiCall& call) {
                      if (const int e = call.Expect(1))
                          return ScpiOutcome::Error(e);
                      name = call.arguments[0].text;
                      return ScpiOutcome::Done();
                  },
                  {});
        // This command has only a query form, and it counts each call.
        table.Add(":ACQuire:WAIT", {}, [this](const ScpiCall&) {
            ++waits;
            // The time point is the clock's epoch, earlier than the one-second time the loop
            // passes to Resume. On odd-numbered waits the callback answers "1" at once. On
            // even-numbered waits it stays pending until it is called with expired set.
            return ScpiOutcome::Wait({ControlSession::Clock::time_point{},
                                      [this](bool expired) -> std::optional<std::string> {
                                          if (waits % 2 == 0 && !expired)
                                              return std::nullopt;
                                          return "1";
                                      }});
        });
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World world;
    ControlSession session(world.table);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // The first byte chooses where the input is cut, as a network would cut it.
    const size_t piece = size > 0 ? 1 + data[0] % 64 : 1;
    for (size_t at = 0; at < bytes.size(); at += piece) {
        // Every piece is received at the epoch and then resumed one second later, so pending waits
        // get a later time at each step.
        session.Receive(bytes.substr(at, piece), ControlSession::Clock::time_point{});
        session.Resume(ControlSession::Clock::time_point{} + std::chrono::seconds(1));
        const std::string out = session.TakeOutput();
        // Output that is not empty must end in LF, so no reply is ever left cut off.
        if (!out.empty() && out.back() != '\n')
            std::abort();
        // The error queue must never hold more than its capacity, however many errors the input
        // causes.
        if (session.Errors().Size() > kErrorQueueCapacity)
            std::abort();
        // Each scale must stay within 0.01..50 after every piece.
        for (double s : world.scale) {
            if (!(s >= 0.01 && s <= 50))
                std::abort();
        }
    }
    return 0;
}
