// The commands a control connection understands: header patterns with what their set form and
// their query form do. Each group of commands registers itself in its own file
// (scope_commands.h lists them); the table only finds the handler of a typed header.
#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "control/scpi_errors.h"
#include "control/scpi_message.h"

namespace k740 {

// What a handler sees of one typed command.
struct ScpiCall {
    // The numeric suffix of each '#' node of the pattern, 1 when none was typed ("CHAN" = CHAN1).
    std::vector<int> suffixes;
    const std::vector<ScpiArgument>& arguments;
    ErrorQueue& errors;
    // When the command runs (a waiting command's deadline counts from here).
    std::chrono::steady_clock::time_point now;

    // Checks the count of arguments: kScpiMissingParameter or kScpiParameterNotAllowed, else 0.
    int Expect(size_t count) const;
    // Argument i as a number; 0 or kScpiDataTypeError.
    int Number(size_t i, double& value) const;
    // Argument i as one of the mnemonics (e.g. {"POSitive", "NEGative"}): its index in `choices`;
    // -1 when it is none of them.
    int Choice(size_t i, const std::vector<std::string_view>& choices) const;
};

// A reply that is not ready yet: the connection holds its later commands and asks again.
struct ScpiPending {
    std::chrono::steady_clock::time_point deadline;
    // Called at each look; `expired` once the deadline has passed. A value is the reply.
    std::function<std::optional<std::string>(bool expired)> poll;
};

struct ScpiOutcome {
    int error = 0;     // a negative SCPI code: the command did nothing
    std::string reply; // a query's answer (without the line end)
    std::optional<ScpiPending> pending;

    static ScpiOutcome Done() { return {}; }
    static ScpiOutcome Reply(std::string text) { return {0, std::move(text), std::nullopt}; }
    static ScpiOutcome Error(int code) { return {code, {}, std::nullopt}; }
    static ScpiOutcome Wait(ScpiPending pending) { return {0, {}, std::move(pending)}; }
};

using ScpiHandler = std::function<ScpiOutcome(const ScpiCall&)>;

class CommandTable {
public:
    // pattern: nodes separated by ':' in mnemonic case ("CHANnel#:SCALe"; a leading ':' is
    // allowed; '#' after a node takes a numeric suffix; "*IDN" for a common command). An empty
    // handler means the form does not exist (a query-only or set-only command).
    void Add(std::string_view pattern, ScpiHandler set, ScpiHandler query);

    struct Found {
        const ScpiHandler* handler = nullptr; // nullptr: no such command (or not in this form)
        std::vector<int> suffixes;
    };
    // The handler of the typed nodes (e.g. {"CHAN2", "SCAL"}) in set or query form.
    Found Find(const std::vector<std::string>& nodes, bool query) const;

    // Every pattern in registration order, with "?" forms, for the help book's table.
    std::vector<std::string> Patterns() const;

    // Keeps an object the handlers refer to for as long as the table lives.
    void Keep(std::shared_ptr<void> object) { kept_.push_back(std::move(object)); }

private:
    struct Node {
        std::string mnemonic; // "CHANnel"
        bool suffix = false;
    };
    struct Entry {
        std::vector<Node> nodes;
        ScpiHandler set;
        ScpiHandler query;
        std::string pattern;
    };
    static bool NodeMatches(const Node& node, const std::string& typed, int& suffix);

    std::vector<Entry> entries_;
    std::vector<std::shared_ptr<void>> kept_;
};

} // namespace k740
