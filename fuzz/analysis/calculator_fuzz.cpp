// Arbitrary key sequences into the calculator, checked after every key against a small model
// of its rules (printf and strtod in the C locale instead of the calculator's own conversions)
// and against what a read-out may ever look like.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "analysis/calculator.h"

namespace {

// The rules, written as directly as they are stated.
struct Model {
    // Status 0 means the next digit starts a new entry, 1 means an entry is being typed, and 2
    // means error, where only C is taken.
    int status = 0;
    // The pending operator. '=' means no arithmetic is pending.
    int op = '=';
    std::string entry = "0";
    bool negative = false;
    // The left operand, taken from the read-out when an operator key is pressed.
    double acc = 0;

    // The sign is kept apart from entry, so strtod always reads an unsigned number.
    double Value() const {
        const double v = std::strtod(entry.c_str(), nullptr);
        return negative ? -v : v;
    }
    void Error() {
        status = 2;
        entry = "Error";
        negative = false;
    }
    void Start() {
        if (status == 0) {
            status = 1;
            entry = "0";
            negative = false;
        }
    }
    // Rounds to seven decimals, prints with ten and strips the result. For example, 2/3 gives
    // 6666667 / 1e7, which prints as "0.6666667000" and is shown as "0.6666667".
    void Show(double x) {
        char text[400];
        std::snprintf(text, sizeof text, "%0.10f", std::floor(x * 1e7 + 0.5) / 1e7);
        std::string t = text;
        negative = t[0] == '-';
        if (negative) {
            t = t.substr(1);
        }
        // Measured without the sign. A value of 1e15 or more has at least 16 integer digits, which
        // with the point and ten decimals makes 27 characters and so an error.
        if (t.size() >= 27) {
            Error();
            return;
        }
        // "%0.10f" always prints a point, so only decimal zeros are stripped. "12.5000000000"
        // becomes "12.5", and "100.0000000000" becomes "100." and then "100".
        t.erase(t.find_last_not_of('0') + 1);
        if (t.back() == '.') {
            t.pop_back();
        }
        // At most 16 characters are kept. Together with the sign, this is the 17-character bound
        // the fuzz loop checks.
        entry = t.substr(0, 16);
    }
    void Key(int k) {
        // Lowercase letters are folded to uppercase, so 'c' clears just as 'C' does.
        if (k >= 'a' && k <= 'z') {
            k -= 32;
        }
        if (status == 2 && k != 'C') {
            return;
        }
        const std::string ops = "+-*/=%\r";
        if (k >= '0' && k <= '9') {
            Start();
            if (entry == "0") {
                entry = "";
            }
            // The leading "0" is dropped first, so an entry holds at most 15 typed digits. A point
            // can still make it 16 characters.
            if (entry.size() < 15) {
                entry += static_cast<char>(k);
            }
        } else if (k != 0 && ops.find(static_cast<char>(k)) != std::string::npos) {
            // Only an operator that follows an entry computes anything. In "5+*3=", the '*' just
            // replaces '+', so the result is 15.
            if (status == 1) {
                status = 0;
                double x = Value();
                // With '*' or '/', the operand is taken as a percentage. With '+' or '-', it
                // becomes that percentage of the accumulator: "200+10%" gives 0.01 * 200 * 10 = 20
                // and shows 220.
                if (k == '%' && (op == '*' || op == '/')) {
                    x *= 0.01;
                } else if (k == '%' && (op == '+' || op == '-')) {
                    x = 0.01 * acc * x;
                }
                if (op == '*') {
                    Show(acc * x);
                } else if (op == '+') {
                    Show(acc + x);
                } else if (op == '-') {
                    Show(acc - x);
                } else if (op == '/') {
                    // Division by zero goes to the error state instead of showing a value.
                    x == 0 ? Error() : Show(acc / x);
                }
            }
            op = k;
            // The accumulator is read after Show, so "2+3+" leaves acc at 5, ready for the next
            // operand.
            acc = Value();
        } else if (k == 8) {
            Start();
            // Backspace on a single character leaves "0", never an empty entry.
            entry = entry.size() == 1 ? "0" : entry.substr(0, entry.size() - 1);
        } else if (k == '.') {
            Start();
            if (entry.find('.') == std::string::npos) {
                entry += '.';
            }
        } else if (k == 'C') {
            status = 0;
            entry = "0";
            negative = false;
            op = '=';
        } else if (k == '_') {
            // The sign toggles without calling Start, so it applies to the shown value as well as
            // to a typed entry.
            negative = !negative;
        }
    }
    std::string ReadOut() const { return negative ? "-" + entry : entry; }
};

// There are 21 keys. The sizeof minus one below leaves out the terminating NUL.
constexpr char kKeys[] = "0123456789.+-*/=%C_\b\r";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    k740::Calculator calculator;
    Model model;
    for (size_t i = 0; i < size; ++i) {
        // Mostly the calculator's own keys, sometimes any byte.
        const int key = data[i] < 200 ? kKeys[data[i] % (sizeof kKeys - 1)] : data[i];
        calculator.CalcKey(key);
        model.Key(key);
        const std::string shown = calculator.ReadOut();
        // Read-out and status must both match the model after every key, not only at the end.
        if (shown != model.ReadOut() || calculator.CalcStatus() != model.status) {
            std::fprintf(stderr, "key %d: shown \"%s\" status %d, model \"%s\" status %d\n", key,
                         shown.c_str(), calculator.CalcStatus(), model.ReadOut().c_str(),
                         model.status);
            std::abort();
        }
        // The read-out may be at most 17 characters, the sign plus 16. Status 2 must coincide
        // exactly with the read-out "Error".
        if (shown.size() > 17 || ((calculator.CalcStatus() == 2) != (shown == "Error"))) {
            std::abort();
        }
    }
    return 0;
}
