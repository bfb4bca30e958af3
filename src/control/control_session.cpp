// Line assembly, the header path rule and the reply of each line.
#include "control/control_session.h"

namespace k740 {

namespace {

// At most this much of a typed header goes into an error text.
constexpr size_t kDetailLength = 40;

// Each node is prefixed with ':' except a leading common command; for example, {"CHAN2","SCAL"}
// gives ":CHAN2:SCAL" and {"*IDN"} gives "*IDN". Text past kDetailLength is cut and marked "...".
std::string HeaderText(const std::vector<std::string>& nodes) {
    std::string text;
    for (const std::string& node : nodes) {
        if (!text.empty() || node.front() != '*')
            text += ':';
        text += node;
    }
    return text.size() > kDetailLength ? text.substr(0, kDetailLength) + "..." : text;
}

} // namespace

// Splits at LF and keeps an unfinished tail in input_ for the next call. The limit counts that
// tail plus the new piece, so a long line sent over many reads is still caught.
void ControlSession::Receive(std::string_view bytes, Clock::time_point now) {
    if (closed_)
        return;
    size_t start = 0;
    while (start < bytes.size()) {
        const size_t end = bytes.find('\n', start);
        const std::string_view piece =
            bytes.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (input_.size() + piece.size() > kMaxControlLine) {
            // On overflow, queued lines are dropped too, and every later Receive returns at once.
            closed_ = true;
            input_.clear();
            lines_.clear();
            return;
        }
        input_.append(piece);
        if (end == std::string_view::npos)
            break;
        lines_.push_back(std::move(input_));
        input_.clear();
        start = end + 1;
    }
    RunLines(now);
}

void ControlSession::Resume(Clock::time_point now) {
    RunLines(now);
}

std::optional<ControlSession::Clock::time_point> ControlSession::Deadline() const {
    if (!pending_)
        return std::nullopt;
    return pending_->deadline;
}

std::string ControlSession::TakeOutput() {
    std::string out;
    out.swap(output_);
    return out;
}

// First continues a half-run line, then starts queued lines one at a time. It returns while a
// command waits, leaving line_ and the queue for Resume.
void ControlSession::RunLines(Clock::time_point now) {
    while (true) {
        if (line_) {
            if (!RunUnits(now))
                return;
            FinishLine();
        }
        if (lines_.empty())
            return;
        line_ = ParseScpiLine(lines_.front());
        lines_.pop_front();
        next_ = 0;
        // The header path resets with each line, so a relative header never continues a previous
        // line's path.
        path_.clear();
        replies_.clear();
    }
}

bool ControlSession::RunUnits(Clock::time_point now) {
    if (pending_) {
        // Polls the waiting command, with `expired` true once now reaches the deadline. Without a
        // value, the line stays where it is.
        std::optional<std::string> reply = pending_->poll(now >= pending_->deadline);
        if (!reply)
            return false;
        replies_.push_back(std::move(*reply));
        pending_.reset();
    }
    while (next_ < line_->units.size()) {
        const ScpiUnit& unit = line_->units[next_++];
        std::vector<std::string> nodes;
        // A relative unit continues the path; for example, "CHAN1:SCAL 1;OFFS 0" runs the second
        // unit as {"CHAN1","OFFS"}. The path becomes every node but the last.
        if (!unit.absolute)
            nodes = path_;
        nodes.insert(nodes.end(), unit.nodes.begin(), unit.nodes.end());
        // A common command leaves the path as it was.
        if (unit.nodes.front().front() != '*')
            path_.assign(nodes.begin(), nodes.end() - 1);

        const CommandTable::Found found = table_.Find(nodes, unit.query);
        if (found.handler == nullptr) {
            errors_.Push(kScpiUndefinedHeader, HeaderText(nodes) + (unit.query ? "?" : ""));
            // Skipping to the end still lets the line finish, so replies gathered before the error
            // are written.
            next_ = line_->units.size(); // the rest of the line is not run
            return true;
        }
        const ScpiCall call{found.suffixes, unit.arguments, errors_, now};
        ScpiOutcome outcome = (*found.handler)(call);
        if (outcome.error != 0) {
            errors_.Push(outcome.error, HeaderText(nodes));
            next_ = line_->units.size();
            return true;
        }
        if (outcome.pending) {
            pending_ = std::move(outcome.pending);
            // Polls at once with the same time, so a reply that is already ready lets the line go
            // on without waiting.
            return RunUnits(now);
        }
        if (unit.query)
            replies_.push_back(std::move(outcome.reply));
    }
    // A syntax error is reported after the units that did parse have run, and it is cleared so it
    // is pushed only once.
    if (line_->syntaxError) {
        errors_.Push(kScpiSyntaxError, line_->errorDetail);
        line_->syntaxError = false;
    }
    return true;
}

// The replies of one line are joined by ';' and end in a single LF. A line without queries writes
// nothing.
void ControlSession::FinishLine() {
    if (!replies_.empty()) {
        for (size_t i = 0; i < replies_.size(); ++i) {
            if (i > 0)
                output_ += ';';
            output_ += replies_[i];
        }
        output_ += '\n';
    }
    replies_.clear();
    line_.reset();
}

} // namespace k740
