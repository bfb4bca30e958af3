// The line splitter: headers, query marks, and arguments (numbers, mnemonics, quoted strings).
#include "control/scpi_message.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace k740 {

namespace {

// Only blank and tab separate words; any other control character in a header or argument makes the
// line malformed instead of acting as a separator.
bool IsSpace(char c) {
    return c == ' ' || c == '\t';
}

// Letters, digits and underscore may appear in a node, but ReadNode also requires the first one to
// be a letter, so "CHAN1" is a node and "1CHAN" is refused.
bool IsHeaderChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// One cursor, pos_, walks the line once. Each Read step advances it. On a bad input a step records
// the reason in detail_ through Fail and returns false, which ends the whole line.
class LineReader {
public:
    explicit LineReader(std::string_view line) : line_(line) {}

    // Stray semicolons and blanks between units yield nothing, so ";;" or a trailing ';' add no
    // unit. At the first malformed unit the loop stops with syntaxError set. Units already pushed
    // stay in the result, and the bad unit is dropped.
    ScpiLine Read() {
        ScpiLine result;
        while (true) {
            SkipSpace();
            if (AtEnd())
                break;
            if (Peek() == ';') {
                ++pos_;
                continue;
            }
            ScpiUnit unit;
            if (!ReadHeader(unit) || !ReadArguments(unit)) {
                result.syntaxError = true;
                result.errorDetail = detail_;
                break;
            }
            result.units.push_back(std::move(unit));
            // ReadArguments returns true only at the line end or at a ';', so when the line goes
            // on, this step steps over that separator.
            if (!AtEnd())
                ++pos_; // the ';'
        }
        return result;
    }

private:
    bool AtEnd() const { return pos_ >= line_.size(); }
    char Peek() const { return line_[pos_]; }
    void SkipSpace() {
        while (!AtEnd() && IsSpace(Peek()))
            ++pos_;
    }
    bool Fail(const char* what) {
        detail_ = what;
        return false;
    }

    // The longest run of header characters is taken. It fails with "header expected" when the run
    // is empty or starts with a digit or underscore, so ":TRIG:1X" fails at "1X".
    bool ReadNode(std::string& node) {
        const size_t start = pos_;
        while (!AtEnd() && IsHeaderChar(Peek()))
            ++pos_;
        if (pos_ == start || std::isalpha(static_cast<unsigned char>(line_[start])) == 0)
            return Fail("header expected");
        node.assign(line_.substr(start, pos_ - start));
        return true;
    }

    // A '*' header is one node, marked absolute, and cannot continue with ':'. For "*ESE:X" the
    // ':' reaches the check below and fails. Otherwise a leading ':' marks the path absolute and
    // nodes are read while ':' follows. ":TRIG:LEV?" gives nodes {"TRIG","LEV"}, absolute, query.
    bool ReadHeader(ScpiUnit& unit) {
        if (Peek() == '*') {
            ++pos_;
            std::string node;
            if (!ReadNode(node))
                return false;
            unit.nodes.push_back("*" + node);
            unit.absolute = true;
        } else {
            if (Peek() == ':') {
                unit.absolute = true;
                ++pos_;
            }
            while (true) {
                std::string node;
                if (!ReadNode(node))
                    return false;
                unit.nodes.push_back(std::move(node));
                if (AtEnd() || Peek() != ':')
                    break;
                ++pos_;
            }
        }
        if (!AtEnd() && Peek() == '?') {
            unit.query = true;
            ++pos_;
        }
        // The header must end at a blank, a ';' or the line end, so "TRIG,1" fails here.
        if (!AtEnd() && !IsSpace(Peek()) && Peek() != ';')
            return Fail("unexpected character in header");
        return true;
    }

    // A header followed only by blanks has no arguments. Otherwise arguments are separated by
    // commas, with blanks allowed around them. An empty slot as in "1,,2", or a trailing comma,
    // gives "argument expected".
    bool ReadArguments(ScpiUnit& unit) {
        SkipSpace();
        if (AtEnd() || Peek() == ';')
            return true;
        while (true) {
            SkipSpace();
            ScpiArgument argument;
            if (AtEnd())
                return Fail("argument expected");
            if (Peek() == '"' || Peek() == '\'') {
                if (!ReadString(argument.text))
                    return false;
                argument.quoted = true;
            } else {
                const size_t start = pos_;
                // Unquoted text runs up to a comma, ';' or blank and is kept as typed. A number
                // and a mnemonic are told apart only later, by ParseScpiNumber or MnemonicMatches.
                while (!AtEnd() && Peek() != ',' && Peek() != ';' && !IsSpace(Peek())) {
                    const auto c = static_cast<unsigned char>(Peek());
                    // Control characters, bytes above 0x7E and quotes inside a bare word are
                    // refused, so a quote cannot open a string in the middle of a word.
                    if (c < 0x21 || c > 0x7E || c == '"' || c == '\'')
                        return Fail("unexpected character in argument");
                    ++pos_;
                }
                if (pos_ == start)
                    return Fail("argument expected");
                argument.text.assign(line_.substr(start, pos_ - start));
            }
            unit.arguments.push_back(std::move(argument));
            SkipSpace();
            if (AtEnd() || Peek() == ';')
                return true;
            // After an argument only ',' ';' or the end may follow, so "1 2" is refused.
            if (Peek() != ',')
                return Fail("',' expected between arguments");
            ++pos_;
        }
    }

    // A string in quotes; the quote itself is written twice inside it.
    bool ReadString(std::string& text) {
        // The opening quote decides which quote closes the string; the other kind is plain text.
        // Bytes above 0x7F are kept, while characters below 0x20 and DEL are refused.
        const char quote = Peek();
        ++pos_;
        while (true) {
            if (AtEnd())
                return Fail("string not closed");
            const char c = Peek();
            ++pos_;
            if (c == quote) {
                // A doubled quote stands for one quote character, so 'it''s' gives it's and the
                // string goes on.
                if (!AtEnd() && Peek() == quote) {
                    text += quote;
                    ++pos_;
                    continue;
                }
                return true;
            }
            const auto u = static_cast<unsigned char>(c);
            if (u < 0x20 || u == 0x7F)
                return Fail("control character in string");
            text += c;
        }
    }

    std::string_view line_;
    size_t pos_ = 0;
    std::string detail_;
};

} // namespace

ScpiLine ParseScpiLine(std::string_view line) {
    // Only one trailing CR is removed; a CR anywhere else makes the line malformed.
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return LineReader(line).Read();
}

// On any failure value is left untouched.
bool ParseScpiNumber(const std::string& text, double& value) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // A single leading '+' is stripped because from_chars takes '-' but not '+'.
    if (first != last && *first == '+')
        ++first;
    // Only digits, a point, a sign and an exponent: from_chars alone would take "inf" and "nan".
    for (const char* p = first; p != last; ++p) {
        const char c = *p;
        if (std::isdigit(static_cast<unsigned char>(c)) == 0 && c != '.' && c != '-' && c != '+' &&
            c != 'e' && c != 'E')
            return false;
    }
    double parsed = 0;
    // The filter lets mixes such as "1-2" or "e5" through, but from_chars must then use the whole
    // text, so these fail. An exponent too large for a double, such as "1e999", fails with an
    // out-of-range error.
    const auto [end, error] = std::from_chars(first, last, parsed);
    if (error != std::errc() || end != last || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

// The short form is the capitals and digits of the pattern in order, so "CHANnel1" gives "CHAN1".
// The typed word must equal that form or the whole pattern, letter for letter and without regard
// to case. A partial long form such as "CHANN" matches neither. A pattern without lower-case
// letters, such as "HT", has only one form.
bool MnemonicMatches(std::string_view pattern, std::string_view typed) {
    std::string shortForm;
    for (char c : pattern) {
        if (std::isupper(static_cast<unsigned char>(c)) != 0 || std::isdigit(static_cast<unsigned char>(c)) != 0)
            shortForm += c;
    }
    auto same = [typed](std::string_view form) {
        if (form.size() != typed.size())
            return false;
        for (size_t i = 0; i < form.size(); ++i) {
            if (std::toupper(static_cast<unsigned char>(form[i])) !=
                std::toupper(static_cast<unsigned char>(typed[i])))
                return false;
        }
        return true;
    };
    return same(shortForm) || same(pattern);
}

} // namespace k740
