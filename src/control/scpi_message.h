// One line of a control connection split into its commands: "CHAN1:SCAL 0.5;:TRIG:LEV?" gives
// two units, each with its header nodes, query mark and arguments.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace k740 {

struct ScpiArgument {
    std::string text;    // without the quotes of a string
    bool quoted = false; // given as "..." or '...'
};

struct ScpiUnit {
    // Header nodes as typed, e.g. {"CHAN1", "SCAL"}; a common command is one node "*IDN".
    std::vector<std::string> nodes;
    // The header began with ':' (from the root) or is a common command; otherwise it continues
    // the path of the unit before it on the same line.
    bool absolute = false;
    bool query = false;
    std::vector<ScpiArgument> arguments;
};

struct ScpiLine {
    std::vector<ScpiUnit> units;
    // Set when the line is malformed; the units before the fault are still given.
    bool syntaxError = false;
    std::string errorDetail;
};

// Splits a line (without its LF; a trailing CR is dropped) at the semicolons outside strings.
// Empty units (";;", a trailing ';', a blank line) are skipped.
ScpiLine ParseScpiLine(std::string_view line);

// A numeric argument (decimal, optional sign, fraction and exponent); false for anything else,
// including infinities and NaN.
bool ParseScpiNumber(const std::string& text, double& value);

// True when `typed` names the mnemonic `pattern` in its short form (its capitals, "POS" of
// "POSitive") or its long form ("POSITIVE"), without regard to case.
bool MnemonicMatches(std::string_view pattern, std::string_view typed);

} // namespace k740
