// Texts of the error codes and the bounded error queue.
#include "control/scpi_errors.h"

namespace k740 {

// Any code not listed gives the text "Error".
const char* ScpiErrorText(int code) {
    switch (code) {
    case 0:
        return "No error";
    case kScpiCommandError:
        return "Command error";
    case kScpiSyntaxError:
        return "Syntax error";
    case kScpiDataTypeError:
        return "Data type error";
    case kScpiParameterNotAllowed:
        return "Parameter not allowed";
    case kScpiMissingParameter:
        return "Missing parameter";
    case kScpiUndefinedHeader:
        return "Undefined header";
    case kScpiExecutionError:
        return "Execution error";
    case kScpiSettingsConflict:
        return "Settings conflict";
    case kScpiDataOutOfRange:
        return "Data out of range";
    case kScpiIllegalParameterValue:
        return "Illegal parameter value";
    case kScpiQueueOverflow:
        return "Queue overflow";
    default:
        return "Error";
    }
}

namespace {

// Builds code,"text" with the detail after "; ". Each '"' in the text is doubled so the reply
// stays one SCPI string.
std::string Entry(int code, const std::string& detail) {
    std::string text = ScpiErrorText(code);
    if (!detail.empty())
        text += "; " + detail;
    // A quote inside the text is doubled, as in any SCPI string.
    std::string quoted;
    for (char c : text) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    return std::to_string(code) + ",\"" + quoted + "\"";
}

} // namespace

void ErrorQueue::Push(int code, const std::string& detail) {
    // When the queue is full, the newest slot is overwritten with queue overflow. Older entries
    // survive, and further errors keep overwriting that same last slot.
    if (entries_.size() >= kErrorQueueCapacity) {
        entries_.back() = Entry(kScpiQueueOverflow, "");
        return;
    }
    entries_.push_back(Entry(code, detail));
}

// Returns the oldest entry first. An empty queue answers 0,"No error" without changing state.
std::string ErrorQueue::Pop() {
    if (entries_.empty())
        return Entry(0, "");
    std::string first = std::move(entries_.front());
    entries_.pop_front();
    return first;
}

} // namespace k740
