// A zulepbd process started for one test with its own runtime directory; every wait is bounded
// and the process is always stopped.
#pragma once
#include "private_directory.h"
#include "zulepbd/service_client.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace k740::test {

// Runs zulepbd with the given arguments and XDG_RUNTIME_DIR; returns its pid, or -1.
inline pid_t Spawn(const std::string& runtime, const std::vector<std::string>& args) {
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    std::vector<char*> argv;
    std::string program = ZULEPBD_PATH;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& a : copies)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(ZULEPBD_PATH, argv.data());
    _exit(127);
}

// Exit status of a process, waiting at most timeout; -1 when it did not end in time.
inline int WaitExit(pid_t pid, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (std::chrono::steady_clock::now() > end)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

class ServiceProcess {
public:
    explicit ServiceProcess(std::vector<std::string> args = {})
        : runtime_(PrivateDirectory()), pid_(Spawn(runtime_, args)) {}
    ~ServiceProcess() { Stop(); }

    std::string SocketPath() const { return runtime_ + "/k740/zulepb.sock"; }
    const std::string& Runtime() const { return runtime_; }

    // True once the socket accepts connections (bounded wait).
    bool WaitListening() {
        for (int i = 0; i < 500; ++i) {
            ServiceConnection probe;
            if (probe.Connect(SocketPath(), 1000))
                return true;
            if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    bool Running() const { return pid_ > 0 && kill(pid_, 0) == 0; }
    // SIGTERM, then SIGKILL when it does not end within two seconds; returns the exit status.
    int Stop() {
        if (pid_ <= 0)
            return -1;
        kill(pid_, SIGTERM);
        int status = WaitExit(pid_, std::chrono::seconds(2));
        if (status < 0) {
            kill(pid_, SIGKILL);
            status = WaitExit(pid_, std::chrono::seconds(2));
        }
        pid_ = -1;
        return status;
    }

private:
    std::string runtime_;
    pid_t pid_;
};

} // namespace k740::test
