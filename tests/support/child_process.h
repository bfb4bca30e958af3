// Child processes for tests and benchmarks: started from an argument vector (no shell), with
// standard input and output piped to the test, every wait bounded, and always stopped when the
// object goes.
#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace k740::test {

struct ChildOptions {
    // Variables set in the child's environment on top of the test's own.
    std::vector<std::pair<std::string, std::string>> environment;
    // Standard error piped to the test (read with Finish) instead of shared with it.
    bool captureErrors = false;
};

// What a finished child wrote and how it ended.
struct ChildResult {
    std::string output;
    std::string errors;
    // The exit status; 128 + the signal for a child killed by one; nothing when it did not end.
    std::optional<int> status;
};

class ChildProcess {
public:
    // argv[0] is the program's path.
    explicit ChildProcess(const std::vector<std::string>& argv, const ChildOptions& options = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }
    // True while the child has not ended.
    bool Running();
    // Writes to the child's standard input; false when it could not.
    bool Write(const std::string& text);
    // The next line of standard output, or nothing when none came in time or the child ended.
    std::optional<std::string> ReadLine(std::chrono::milliseconds timeout);
    // Closes the child's standard input (its signal to finish).
    void CloseInput();
    // Closes standard input, reads standard output (and standard error when captured) to the end
    // and waits for the child; kills it when it has not ended by then.
    ChildResult Finish(std::chrono::milliseconds timeout);
    // Waits for the child to end; its status as in ChildResult, or nothing after the time-out.
    std::optional<int> Wait(std::chrono::milliseconds timeout);
    // SIGTERM, then SIGKILL when it does not end within two seconds; the status it ended with.
    std::optional<int> Stop();
    std::optional<int> Kill();

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
    int in_fd_ = -1;
    int out_fd_ = -1;
    int err_fd_ = -1;
    std::string buffer_;
};

// The directory of the running program (the build's bin/), where the programs under test live;
// ends with '/'.
std::string BinDirectory();

} // namespace k740::test
