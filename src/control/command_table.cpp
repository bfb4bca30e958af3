// Header matching (short and long forms, numeric suffixes) and the argument helpers.
#include "control/command_table.h"

#include <cctype>
#include <stdexcept>

namespace k740 {

// Exactly `count` arguments pass; for example, Expect(0) with one argument gives
// kScpiParameterNotAllowed, and Expect(2) with one gives kScpiMissingParameter.
int ScpiCall::Expect(size_t count) const {
    if (arguments.size() < count)
        return kScpiMissingParameter;
    if (arguments.size() > count)
        return kScpiParameterNotAllowed;
    return 0;
}

// A quoted argument is a data type error even when its text reads as a number, and so is an index
// past the last argument.
int ScpiCall::Number(size_t i, double& value) const {
    if (i >= arguments.size() || arguments[i].quoted || !ParseScpiNumber(arguments[i].text, value))
        return kScpiDataTypeError;
    return 0;
}

// The first matching choice wins, so the order of `choices` matters; for example, with {"ON",
// "OFF", "1", "0"}, typed "OFF" gives 1. A quoted string never matches.
int ScpiCall::Choice(size_t i, const std::vector<std::string_view>& choices) const {
    if (i >= arguments.size() || arguments[i].quoted)
        return -1;
    for (size_t c = 0; c < choices.size(); ++c) {
        if (MnemonicMatches(choices[c], arguments[i].text))
            return static_cast<int>(c);
    }
    return -1;
}

// Splits the pattern at each ':' into nodes but stores the full text for Patterns; for example,
// ":CHANnel#:SCALe" gives the nodes CHANnel (with suffix) and SCALe.
void CommandTable::Add(std::string_view pattern, ScpiHandler set, ScpiHandler query) {
    Entry entry;
    entry.pattern = std::string(pattern);
    if (!pattern.empty() && pattern.front() == ':')
        pattern.remove_prefix(1);
    while (!pattern.empty()) {
        const size_t colon = pattern.find(':');
        std::string_view text = pattern.substr(0, colon);
        Node node;
        if (!text.empty() && text.back() == '#') {
            node.suffix = true;
            text.remove_suffix(1);
        }
        node.mnemonic = std::string(text);
        entry.nodes.push_back(std::move(node));
        pattern = colon == std::string_view::npos ? std::string_view() : pattern.substr(colon + 1);
    }
    // A pattern of "" or ":" leaves no nodes.
    if (entry.nodes.empty())
        throw std::invalid_argument("empty command pattern");
    entry.set = std::move(set);
    entry.query = std::move(query);
    entries_.push_back(std::move(entry));
}

// Only a '#' node strips trailing digits before the mnemonic test; for example, "CHAN2" gives
// suffix 2 and is matched as "CHAN". On a plain node the digits stay part of the name, and the
// suffix stays 1.
bool CommandTable::NodeMatches(const Node& node, const std::string& typed, int& suffix) {
    std::string_view name = typed;
    suffix = 1;
    if (node.suffix) {
        size_t digits = 0;
        while (digits < name.size() &&
               std::isdigit(static_cast<unsigned char>(name[name.size() - 1 - digits])) != 0)
            ++digits;
        if (digits > 0) {
            // Suffixes are small numbers; more than four digits is no channel of any instrument.
            if (digits > 4)
                return false;
            suffix = std::stoi(std::string(name.substr(name.size() - digits)));
            name.remove_suffix(digits);
        }
    }
    return MnemonicMatches(node.mnemonic, name);
}

// Scans in registration order and compares only entries with the same node count. The first entry
// whose nodes all match and which has a handler for the asked form wins. A match without that form
// does not stop the search.
CommandTable::Found CommandTable::Find(const std::vector<std::string>& nodes, bool query) const {
    Found found;
    for (const Entry& entry : entries_) {
        if (entry.nodes.size() != nodes.size())
            continue;
        std::vector<int> suffixes;
        bool match = true;
        // Stops at the first node that does not match.
        for (size_t i = 0; i < nodes.size() && match; ++i) {
            int suffix = 1;
            match = NodeMatches(entry.nodes[i], nodes[i], suffix);
            // Suffixes are collected in node order, one per '#' node, with 1 where none was typed.
            if (entry.nodes[i].suffix)
                suffixes.push_back(suffix);
        }
        if (!match)
            continue;
        const ScpiHandler& handler = query ? entry.query : entry.set;
        if (handler) {
            // The pointer points into entries_, so a later Add, which can reallocate the vector,
            // leaves it dangling.
            found.handler = &handler;
            found.suffixes = std::move(suffixes);
            return found;
        }
    }
    return found;
}

// An entry with both forms yields two lines: the pattern itself and the pattern with "?".
std::vector<std::string> CommandTable::Patterns() const {
    std::vector<std::string> patterns;
    for (const Entry& entry : entries_) {
        if (entry.set)
            patterns.push_back(entry.pattern);
        if (entry.query)
            patterns.push_back(entry.pattern + "?");
    }
    return patterns;
}

} // namespace k740
