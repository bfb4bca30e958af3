// Pocket calculator: four operations with a percent key, results rounded to seven decimals and
// shown in at most sixteen characters.
#include "analysis/calculator.h"

#include <charconv>
#include <cmath>

namespace k740 {

namespace {
// Limits the typed entry to 15 characters, counting a decimal point.
constexpr size_t kTypedDigits = 15;
constexpr size_t kShownCharacters = 16;
// A result whose ten-decimal text is this long is 10^15 or more.
constexpr size_t kTooLong = 27;
} // namespace

// Sets pendingOp_ to '=' so that the next operator only stores the entry. accumulator_ keeps its
// old value.
void Calculator::Clear() {
    status_ = kNewNumber;
    entry_.assign(1, '0');
    entryNegative_ = false;
    pendingOp_ = '=';
}

void Calculator::ShowError() {
    status_ = kError;
    entry_ = "Error";
    entryNegative_ = false;
}

// After a result, the first digit, '.' or backspace starts a fresh "0" entry. While typing, it
// does nothing.
void Calculator::StartEntry() {
    if (status_ == kNewNumber) {
        status_ = kTyping;
        entry_.assign(1, '0');
        entryNegative_ = false;
    }
}

void Calculator::AppendChar(char c) {
    if (entry_.size() < kTypedDigits) {
        entry_ += c;
    }
}

// Read without the C library's locale: the program's locale may use a decimal comma.
double Calculator::EntryValue() const {
    double value = 0;
    // "12." parses as 12. A failed parse, for example of "Error", leaves the value at 0.
    std::from_chars(entry_.data(), entry_.data() + entry_.size(), value);
    return entryNegative_ ? -value : value;
}

void Calculator::ShowValue(double x) {
    // Divided rather than multiplied by 10^-7, which has no exact binary form: 15-digit results
    // stay exact instead of losing their last digit.
    const double r = std::floor(x * 10000000.0 + 0.5) / 10000000.0;
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, r, std::chars_format::fixed, 10);
    std::string text(buffer, result.ptr);
    entryNegative_ = !text.empty() && text.front() == '-';
    if (entryNegative_) {
        text.erase(0, 1);
    }
    if (result.ec != std::errc() || text.size() >= kTooLong) {
        ShowError();
        return;
    }
    // With ten fixed decimals, "0.6666667000" trims to "0.6666667", and "5.0000000000" trims to
    // "5".
    while (!text.empty() && text.back() == '0') {
        text.pop_back();
    }
    if (!text.empty() && text.back() == '.') {
        text.pop_back();
    }
    entry_ = text.substr(0, kShownCharacters);
}

// The pending operation is applied only when a number was typed, so two operators in a row just
// replace the pending one. The accumulator then takes the value shown.
void Calculator::Operator(int key) {
    if (status_ == kTyping) {
        status_ = kNewNumber;
        double x = EntryValue();
        if (key == '%') {
            // With * or /, the entry counts as hundredths: 200 * 5 % gives 10. With + or -, it is
            // a percent of the accumulator: 200 + 5 % gives 210.
            if (pendingOp_ == '*' || pendingOp_ == '/') {
                x = x * 0.01;
            } else if (pendingOp_ == '+' || pendingOp_ == '-') {
                x = 0.01 * accumulator_ * x;
            }
        }
        switch (pendingOp_) {
        case '*':
            ShowValue(accumulator_ * x);
            break;
        case '+':
            ShowValue(accumulator_ + x);
            break;
        case '-':
            ShowValue(accumulator_ - x);
            break;
        case '/':
            if (x == 0) {
                ShowError();
            } else {
                ShowValue(accumulator_ / x);
            }
            break;
        default:
            break;
        }
    }
    pendingOp_ = key;
    // After an error the read-out "Error" parses as 0, so the accumulator becomes 0.
    accumulator_ = EntryValue();
}

void Calculator::CalcKey(int key) {
    // Lowercase letters are folded to uppercase, so 'c' also clears.
    if (key >= 'a' && key <= 'z') {
        key = key - 'a' + 'A';
    }
    // An error locks out every key except clear.
    if (status_ == kError && key != 'C') {
        return;
    }
    if (key >= '0' && key <= '9') {
        StartEntry();
        // The lone leading zero is replaced, so typing 0 then 5 gives "5". After '.', "0." stays.
        if (entry_ == "0") {
            entry_.clear();
        }
        AppendChar(static_cast<char>(key));
        return;
    }
    switch (key) {
    case '+':
    case '-':
    case '*':
    case '/':
    case '=':
    case '%':
    case kEnter:
        Operator(key);
        break;
    case kBackspace:
        StartEntry();
        if (entry_.size() <= 1) {
            entry_.assign(1, '0');
        } else {
            entry_.pop_back();
        }
        break;
    case '.':
        StartEntry();
        if (entry_.find('.') == std::string::npos) {
            entry_ += '.';
        }
        break;
    case 'C':
        Clear();
        break;
    case '_':
        // Toggles the sign of whatever is shown, including a result, without starting a new entry.
        entryNegative_ = !entryNegative_;
        break;
    default:
        break;
    }
}

} // namespace k740
