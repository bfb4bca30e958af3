// The error queue of a control connection: standard SCPI error codes with their texts, oldest
// first, at most kErrorQueueCapacity entries (the last one becomes "Queue overflow" when full).
#pragma once
#include <deque>
#include <string>

namespace k740 {

constexpr int kScpiCommandError = -100;
constexpr int kScpiSyntaxError = -102;
constexpr int kScpiDataTypeError = -104;
constexpr int kScpiParameterNotAllowed = -108;
constexpr int kScpiMissingParameter = -109;
constexpr int kScpiUndefinedHeader = -113;
constexpr int kScpiExecutionError = -200;
constexpr int kScpiSettingsConflict = -221;
constexpr int kScpiDataOutOfRange = -222;
constexpr int kScpiIllegalParameterValue = -224;
constexpr int kScpiQueueOverflow = -350;

constexpr size_t kErrorQueueCapacity = 10;

// The standard text of a code ("Undefined header"); "Error" for a code this program never uses.
const char* ScpiErrorText(int code);

class ErrorQueue {
public:
    // Appends an entry; a full queue keeps its oldest entries and its last becomes -350.
    void Push(int code, const std::string& detail = "");
    // The oldest entry as `code,"text"`; `0,"No error"` when empty.
    std::string Pop();
    void Clear() { entries_.clear(); }
    size_t Size() const { return entries_.size(); }

private:
    std::deque<std::string> entries_;
};

} // namespace k740
