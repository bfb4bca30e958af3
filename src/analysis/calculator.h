// The pocket calculator's logic: one call per key, the read-out as text. Its window only
// forwards keys and shows ReadOut().
#pragma once
#include <string>

namespace k740 {

class Calculator {
public:
    static constexpr int kBackspace = 8;
    static constexpr int kEnter = 13;
    // CalcStatus values.
    static constexpr int kNewNumber = 0;
    static constexpr int kTyping = 1;
    static constexpr int kError = 2;

    Calculator() { Clear(); }

    // A key as its character code: digits, ".", "+", "-", "*", "/", "=", "%", Enter, "C"
    // (clear), "_" (change sign), backspace. Any other key changes nothing.
    void CalcKey(int key);

    // The text of the read-out: the entry with its sign.
    std::string ReadOut() const { return entryNegative_ ? "-" + entry_ : entry_; }
    int CalcStatus() const { return status_; }
    int PendingOp() const { return pendingOp_; }
    double Accumulator() const { return accumulator_; }

private:
    void Clear();
    void ShowError();
    void StartEntry();
    void AppendChar(char c);
    double EntryValue() const;
    void ShowValue(double x);
    void Operator(int key);

    int status_ = kNewNumber;
    int pendingOp_ = '=';
    std::string entry_;
    bool entryNegative_ = false;
    double accumulator_ = 0;
};

} // namespace k740
