// One client of the control port: collects its bytes into lines (LF, CR LF accepted), runs each
// line's commands in order through the command table, and gathers the replies. A command that
// waits (a record to come) holds every later command of this client until it has its answer.
#pragma once
#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "control/command_table.h"
#include "control/scpi_errors.h"

namespace k740 {

// A longer line closes the connection: no command is that long, so it is garbage or an attack.
constexpr size_t kMaxControlLine = 64 * 1024;

class ControlSession {
public:
    using Clock = std::chrono::steady_clock;

    explicit ControlSession(const CommandTable& table) : table_(table) {}

    // Takes bytes from the client and runs every complete line, unless a command waits.
    void Receive(std::string_view bytes, Clock::time_point now);
    // A waiting command looks again (on a new record, or when its time may have run out).
    void Resume(Clock::time_point now);
    bool Waiting() const { return pending_.has_value(); }
    // When the waiting command gives up at the latest.
    std::optional<Clock::time_point> Deadline() const;

    // The replies gathered so far, each line's ending in LF; taken away.
    std::string TakeOutput();
    // The client sent a line longer than kMaxControlLine: drop the connection.
    bool Closed() const { return closed_; }
    ErrorQueue& Errors() { return errors_; }

private:
    void RunLines(Clock::time_point now);
    // Runs the units of the current line from next_; false when one waits.
    bool RunUnits(Clock::time_point now);
    void FinishLine();

    const CommandTable& table_;
    ErrorQueue errors_;
    std::string input_;
    std::deque<std::string> lines_;
    bool closed_ = false;

    // The line being run.
    std::optional<ScpiLine> line_;
    size_t next_ = 0;
    std::vector<std::string> path_; // the nodes a relative header continues
    std::vector<std::string> replies_;
    std::optional<ScpiPending> pending_;
    std::string output_;
};

} // namespace k740
