// Child processes for end-to-end tests: started with an argument vector (no shell), stdin and
// stdout piped, every wait bounded, and always stopped when the object goes.
#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace k740::test {

class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& argv);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    // The next line of standard output, or nothing when none came in time or the child ended.
    std::optional<std::string> ReadLine(std::chrono::milliseconds timeout);
    // Closes the child's standard input (its signal to finish).
    void CloseInput();
    // Waits for the child to end; its exit status, or nothing after the time-out.
    std::optional<int> Wait(std::chrono::milliseconds timeout);
    // SIGTERM, then SIGKILL if it does not end within a second.
    void Stop();
    void Kill();

private:
    int pid_ = -1;
    int in_fd_ = -1;
    int out_fd_ = -1;
    std::string buffer_;
};

// The directory of the test program (the build's bin/), where zulepbd and helpers live.
std::string BinDirectory();

} // namespace k740::test
